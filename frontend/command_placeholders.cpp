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
void CommandBook(SearchBlock*, int, char**) { NotAvailableYet(); }
int GlueIsCommand(const char*) { return 0; }
int GlueDispatch(const char*) { return 0; }

// Words whose result does not depend on the handler's work alone.
// "smpmt", "mt", "cores".
int CommandSmpmt(SearchBlock*) {
  if (input.token_count < 2) {
    printf("usage:  smpmt=<threads>\n");
    return kCommandDone;
  }
  if (SearchIsBusy()) return kCommandDropPonder;
  return NotAvailableYet();
}

// Words whose handlers do nothing yet.
int CommandBookw(SearchBlock*) { return NotAvailableYet(); }
int CommandLearn(SearchBlock*) { return NotAvailableYet(); }
int CommandMode(SearchBlock*) { return NotAvailableYet(); }
int CommandPonder(SearchBlock*) { return NotAvailableYet(); }
int CommandSmpgroup(SearchBlock*) { return NotAvailableYet(); }
int CommandSmpnice(SearchBlock*) { return NotAvailableYet(); }
int CommandSmproot(SearchBlock*) { return NotAvailableYet(); }
int CommandSmpsn(SearchBlock*) { return NotAvailableYet(); }
