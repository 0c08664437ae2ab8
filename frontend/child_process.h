// Programs the front end starts and waits for: the shell of "!" lines and
// the speech program.
#pragma once

// Runs the program at `path` with `arguments` (its own name first, then a
// null) and waits until it ends. It starts with the file-size signal at its
// default, which the program itself ignores, as any program started from a
// terminal would. False when no process could be started.
bool RunAndWait(const char* path, const char* const arguments[]);
