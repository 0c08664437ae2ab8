// The thread commands: how many threads search, and the rules by which
// nodes are split among them.
#include <cstdio>

#include "engine/print.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"

namespace {

// The number argument, or the usage text when it is missing.
bool TakeNumber(const char* usage, int* value) {
  if (input.token_count < 2) {
    printf("%s", usage);
    return false;
  }
  *value = TextToInt(input.tokens[1]);
  return true;
}

}  // namespace

// "smpmt", "mt", "cores": the number of threads, the main thread included.
int CommandSmpmt(SearchBlock*) {
  if (input.token_count < 2) {
    printf("usage:  smpmt=<threads>\n");
    return kCommandDone;
  }
  if (SearchIsBusy()) return kCommandDropPonder;
  settings.feature_smp = 0;
  LevelPrint(kPrintAlways, "Warning--  xboard 'cores' option disabled\n");
  int threads = TextToInt(input.tokens[1]);
  if (threads < 0) threads = 0;
  if (threads > kThreadMax) {
    LevelPrint(kPrintAlways, "ERROR - Zabrel was compiled with CPUS=%d.", kThreadMax);
    LevelPrint(kPrintAlways, "  mt can not exceed this value.\n");
    threads = kThreadMax;
  }
  settings.smpmt_threads = threads;
  if (threads)
    LevelPrint(kPrintGeneral, "max threads set to %d.\n", threads);
  else
    LevelPrint(kPrintGeneral, "parallel threads disabled.\n");
  // Helpers beyond the new count end now.
  OrderHelpersToEnd(threads > 1 ? threads : 1);
  return kCommandDone;
}

int CommandSmpgroup(SearchBlock*) {
  if (!TakeNumber("usage:  smpgroup <threads>\n", &settings.smpgroup_limit)) return kCommandDone;
  LevelPrint(kPrintGeneral, "maximum thread group size set to %d.\n", settings.smpgroup_limit);
  return kCommandDone;
}

int CommandSmproot(SearchBlock*) {
  if (!TakeNumber("usage:  smproot 0|1\n", &settings.smproot_enabled)) return kCommandDone;
  LevelPrint(kPrintGeneral,
             settings.smproot_enabled ? "SMP search split at ply >= 1.\n" : "SMP search split at ply > 1.\n");
  return kCommandDone;
}

int CommandSmpnice(SearchBlock*) {
  if (!TakeNumber("usage:  smpnice 0|1\n", &settings.smpnice_enabled)) return kCommandDone;
  LevelPrint(kPrintGeneral, settings.smpnice_enabled ? "SMP terminate extra threads when idle.\n"
                                                     : "SMP keep extra threads spinning when idle.\n");
  return kCommandDone;
}

int CommandSmpsn(SearchBlock*) {
  if (!TakeNumber("usage:  smpsn <nodes>\n", &settings.smpsn_nodes)) return kCommandDone;
  LevelPrint(kPrintGeneral, "minimum nodes before a split %d.\n", settings.smpsn_nodes);
  return kCommandDone;
}
