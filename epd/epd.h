// The commands whose words begin with "epd".
#pragma once

// Starts the EPD command layer.
void GlueStartUp();

// 1 when the first token of the line is one of the layer's command words.
int GlueIsCommand(const char* line);
// Runs an EPD-layer command line; 1 success, 0 failure.
int GlueDispatch(const char* line);
