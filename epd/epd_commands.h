// Inside the EPD command layer: the output helpers, the command table
// look-up, and the handler of referee slave mode.
#pragma once

void GlueWriteLine(const char* text);
void GlueWrite(const char* text);
// The command's index in the table, -1 when it is none.
int GlueCommandIndex(const char* word);

// "epdcomm <pipe base name>": referee slave mode (the parameter count is
// already checked).
int CommandEpdcomm();
