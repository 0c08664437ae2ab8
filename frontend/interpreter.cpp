#include "frontend/interpreter.h"

// Placeholder until the command table exists: no line is a command.
int InterpretCommand(SearchBlock*) { return kCommandNotCommand; }
