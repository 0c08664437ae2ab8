// The detailed help texts of the EPD commands ("epdmore").
#pragma once

// The text for the command of table index `index` (0..25): a heading line,
// an empty line and a paragraph, each line ending in a newline.
const char* GlueCommandHelp(int index);
