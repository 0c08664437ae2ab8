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
void CommandAnalyze(SearchBlock*) { NotAvailableYet(); }
void CommandEdit(SearchBlock*) { NotAvailableYet(); }
void CommandAnnotate() { NotAvailableYet(); }
void CommandBook(SearchBlock*, int, char**) { NotAvailableYet(); }
int GlueIsCommand(const char*) { return 0; }
int GlueDispatch(const char*) { return 0; }

// Words whose result does not depend on the handler's work alone.
// ".": the status line exists only for an xboard peer.
int CommandDot(SearchBlock*) { return settings.xboard_mode ? NotAvailableYet() : kCommandNotCommand; }

int CommandNew(SearchBlock*) {
  game.new_game_requested = 1;
  if (!SearchIsBusy()) NotAvailableYet();
  return kCommandDropPonder;
}

int CommandForce(SearchBlock*) {
  if (SearchIsBusy()) return kCommandDropPonder;
  if (settings.xboard_mode) {
    game.force_mode = 1;
    return kCommandDropPonder;
  }
  return NotAvailableYet();
}

// "smpmt", "mt", "cores".
int CommandSmpmt(SearchBlock*) {
  if (input.token_count < 2) {
    printf("usage:  smpmt=<threads>\n");
    return kCommandDone;
  }
  if (SearchIsBusy()) return kCommandDropPonder;
  return NotAvailableYet();
}

// The console form of "time" waits for the search; the xboard form does not.
int CommandTime(SearchBlock*) {
  if (!settings.xboard_mode && SearchIsBusy()) return kCommandBusy;
  return NotAvailableYet();
}

int CommandReset(SearchBlock*) {
  if (!log_files.game_file) return kCommandDone;
  if (SearchIsBusy()) return kCommandBusy;
  return NotAvailableYet();
}


// "savepos *", which every position set-up runs, stays quiet.
int CommandSavepos(SearchBlock*) {
  if (strcmp(input.tokens[1], "*") == 0) return kCommandDone;
  return NotAvailableYet();
}

// Words whose handlers do nothing yet.
int CommandAdaptive(SearchBlock*) { return NotAvailableYet(); }
int CommandAlarm(SearchBlock*) { return NotAvailableYet(); }
int CommandBatch(SearchBlock*) { return NotAvailableYet(); }
int CommandBk(SearchBlock*) { return NotAvailableYet(); }
int CommandBlack(SearchBlock*) { return NotAvailableYet(); }
int CommandBookw(SearchBlock*) { return NotAvailableYet(); }
int CommandCache(SearchBlock*) { return NotAvailableYet(); }
int CommandChannel(SearchBlock*) { return NotAvailableYet(); }
int CommandClock(SearchBlock*) { return NotAvailableYet(); }
int CommandComputer(SearchBlock*) { return NotAvailableYet(); }
int CommandDisplay(SearchBlock*) { return NotAvailableYet(); }
int CommandDraw(SearchBlock*) { return NotAvailableYet(); }
int CommandEasy(SearchBlock*) { return NotAvailableYet(); }
int CommandEgtb(SearchBlock*) { return NotAvailableYet(); }
int CommandFlag(SearchBlock*) { return NotAvailableYet(); }
int CommandFlip(SearchBlock*) { return NotAvailableYet(); }
int CommandFlop(SearchBlock*) { return NotAvailableYet(); }
int CommandGo(SearchBlock*) { return NotAvailableYet(); }
int CommandHard(SearchBlock*) { return NotAvailableYet(); }
int CommandHash(SearchBlock*) { return NotAvailableYet(); }
int CommandHashp(SearchBlock*) { return NotAvailableYet(); }
int CommandHelp(SearchBlock*) { return NotAvailableYet(); }
int CommandHint(SearchBlock*) { return NotAvailableYet(); }
int CommandHistory(SearchBlock*) { return NotAvailableYet(); }
int CommandInfo(SearchBlock*) { return NotAvailableYet(); }
int CommandKibitz(SearchBlock*) { return NotAvailableYet(); }
int CommandLearn(SearchBlock*) { return NotAvailableYet(); }
int CommandLevel(SearchBlock*) { return NotAvailableYet(); }
int CommandLinelength(SearchBlock*) { return NotAvailableYet(); }
int CommandList(SearchBlock*) { return NotAvailableYet(); }
int CommandLoad(SearchBlock*) { return NotAvailableYet(); }
int CommandLog(SearchBlock*) { return NotAvailableYet(); }
int CommandMemory(SearchBlock*) { return NotAvailableYet(); }
int CommandMn(SearchBlock*) { return NotAvailableYet(); }
int CommandMode(SearchBlock*) { return NotAvailableYet(); }
int CommandName(SearchBlock*) { return NotAvailableYet(); }
int CommandNoise(SearchBlock*) { return NotAvailableYet(); }
int CommandNopost(SearchBlock*) { return NotAvailableYet(); }
int CommandOperator(SearchBlock*) { return NotAvailableYet(); }
int CommandOtime(SearchBlock*) { return NotAvailableYet(); }
int CommandOutput(SearchBlock*) { return NotAvailableYet(); }
int CommandPath(SearchBlock*) { return NotAvailableYet(); }
int CommandPerf(SearchBlock*) { return NotAvailableYet(); }
int CommandPersonality(SearchBlock*) { return NotAvailableYet(); }
int CommandPgn(SearchBlock*) { return NotAvailableYet(); }
int CommandPhash(SearchBlock*) { return NotAvailableYet(); }
int CommandPing(SearchBlock*) { return NotAvailableYet(); }
int CommandPlayother(SearchBlock*) { return NotAvailableYet(); }
int CommandPonder(SearchBlock*) { return NotAvailableYet(); }
int CommandPost(SearchBlock*) { return NotAvailableYet(); }
int CommandProtover(SearchBlock*) { return NotAvailableYet(); }
int CommandRating(SearchBlock*) { return NotAvailableYet(); }
int CommandRead(SearchBlock*) { return NotAvailableYet(); }
int CommandRejected(SearchBlock*) { return NotAvailableYet(); }
int CommandRemove(SearchBlock*) { return NotAvailableYet(); }
int CommandResign(SearchBlock*) { return NotAvailableYet(); }
int CommandResult(SearchBlock*) { return NotAvailableYet(); }
int CommandSavegame(SearchBlock*) { return NotAvailableYet(); }
int CommandSearch(SearchBlock*) { return NotAvailableYet(); }
int CommandSettc(SearchBlock*) { return NotAvailableYet(); }
int CommandShow(SearchBlock*) { return NotAvailableYet(); }
int CommandSkill(SearchBlock*) { return NotAvailableYet(); }
int CommandSmpgroup(SearchBlock*) { return NotAvailableYet(); }
int CommandSmpnice(SearchBlock*) { return NotAvailableYet(); }
int CommandSmproot(SearchBlock*) { return NotAvailableYet(); }
int CommandSmpsn(SearchBlock*) { return NotAvailableYet(); }
int CommandSn(SearchBlock*) { return NotAvailableYet(); }
int CommandSpeech(SearchBlock*) { return NotAvailableYet(); }
int CommandSurplus(SearchBlock*) { return NotAvailableYet(); }
int CommandSwindle(SearchBlock*) { return NotAvailableYet(); }
int CommandTags(SearchBlock*) { return NotAvailableYet(); }
int CommandTimebook(SearchBlock*) { return NotAvailableYet(); }
int CommandTimeleft(SearchBlock*) { return NotAvailableYet(); }
int CommandTrace(SearchBlock*) { return NotAvailableYet(); }
int CommandTt(SearchBlock*) { return NotAvailableYet(); }
int CommandUndo(SearchBlock*) { return NotAvailableYet(); }
int CommandUsage(SearchBlock*) { return NotAvailableYet(); }
int CommandVariant(SearchBlock*) { return NotAvailableYet(); }
int CommandWhisper(SearchBlock*) { return NotAvailableYet(); }
int CommandWhite(SearchBlock*) { return NotAvailableYet(); }
int CommandWild(SearchBlock*) { return NotAvailableYet(); }
int CommandXboard(SearchBlock*) { return NotAvailableYet(); }
