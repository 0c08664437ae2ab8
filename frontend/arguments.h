// Numbers in command arguments. A command reads an argument only when the
// whole text is a number of the kind it wants, inside its range; anything
// else is refused with a message and the command changes nothing.
#pragma once

#include <cstdint>

// A whole decimal integer (optional sign) from `low` to `high`.
bool ReadWholeInteger(const char* text, int64_t low, int64_t high, int64_t* value);
// A finite decimal number (fractions allowed) from `low` to `high`.
bool ReadDecimal(const char* text, double low, double high, double* value);
// Clock text: digit groups joined by ':' ("5", "1:30", "2:00:00").
bool IsClockText(const char* text);
// Reports a refused argument: "ERROR, <what> must be <rule>, not \"<text>\";
// nothing changed.\n", shown in every mode.
void RefuseArgument(const char* what, const char* rule, const char* text);
