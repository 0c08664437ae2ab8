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
int CommandAdaptive(SearchBlock*) { return NotAvailableYet(); }
int CommandAlarm(SearchBlock*) { return NotAvailableYet(); }
int CommandBatch(SearchBlock*) { return NotAvailableYet(); }
int CommandBookw(SearchBlock*) { return NotAvailableYet(); }
int CommandCache(SearchBlock*) { return NotAvailableYet(); }
int CommandDisplay(SearchBlock*) { return NotAvailableYet(); }
int CommandEgtb(SearchBlock*) { return NotAvailableYet(); }
int CommandHash(SearchBlock*) { return NotAvailableYet(); }
int CommandHashp(SearchBlock*) { return NotAvailableYet(); }
int CommandHelp(SearchBlock*) { return NotAvailableYet(); }
int CommandInfo(SearchBlock*) { return NotAvailableYet(); }
int CommandLearn(SearchBlock*) { return NotAvailableYet(); }
int CommandLinelength(SearchBlock*) { return NotAvailableYet(); }
int CommandLog(SearchBlock*) { return NotAvailableYet(); }
int CommandMode(SearchBlock*) { return NotAvailableYet(); }
int CommandNoise(SearchBlock*) { return NotAvailableYet(); }
int CommandOutput(SearchBlock*) { return NotAvailableYet(); }
int CommandPath(SearchBlock*) { return NotAvailableYet(); }
int CommandPerf(SearchBlock*) { return NotAvailableYet(); }
int CommandPersonality(SearchBlock*) { return NotAvailableYet(); }
int CommandPhash(SearchBlock*) { return NotAvailableYet(); }
int CommandPonder(SearchBlock*) { return NotAvailableYet(); }
int CommandShow(SearchBlock*) { return NotAvailableYet(); }
int CommandSkill(SearchBlock*) { return NotAvailableYet(); }
int CommandSmpgroup(SearchBlock*) { return NotAvailableYet(); }
int CommandSmpnice(SearchBlock*) { return NotAvailableYet(); }
int CommandSmproot(SearchBlock*) { return NotAvailableYet(); }
int CommandSmpsn(SearchBlock*) { return NotAvailableYet(); }
int CommandSpeech(SearchBlock*) { return NotAvailableYet(); }
int CommandSwindle(SearchBlock*) { return NotAvailableYet(); }
int CommandTrace(SearchBlock*) { return NotAvailableYet(); }
