// Placeholders for the handlers that later work builds. Each is reachable
// through the interpreter's chain, so that matching and the busy results
// are already right; each says at the console that it does nothing yet.
// The owner of a handler deletes its placeholder here.
#include <cstdio>
#include <cstring>

#include "epd/epd.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/logfiles.h"
#include "frontend/settings.h"

namespace {

int NotAvailableYet() {
  if (!settings.xboard_mode) printf("\"%s\" is not available yet\n", input.tokens[0]);
  return kCommandDone;
}

}  // namespace

// Handlers of other subsystems.
void CommandAnnotate() { NotAvailableYet(); }

