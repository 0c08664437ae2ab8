// Game commands: the position tail that every set-up shares, the hand-over
// to the edit, analyze and annotate modes, command input from files, and
// ending the program.
#include <cstdio>

#include "book/learn.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/threads.h"
#include "frontend/commands.h"
#include "frontend/game_flow.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/logfiles.h"
#include "frontend/settings.h"
#include "frontend/startup.h"

void FinishPositionSetup(SearchBlock* block, bool clear_game_over) {
  game.move_number = 1;
  // The game file starts with white's half-move: black to move begins
  // with a "pass" for white.
  if (!game.wtm) {
    game.wtm = 1;
    SwitchSideWithPass();
  }
  game.ponder_move = 0;
  search.best_line.pathl = 0;
  search.best_line.found_depth = 0;
  if (clear_game_over) game.game_over = 0;
  InterpretLine(block, "savepos *");
}

// "input <file>": further lines come from the file until it ends or an
// "exit" line; then from standard input again.
int CommandInput(SearchBlock*) {
  SplitCommandBuffer(" \t=");
  if (input.token_count < 2) {
    printf("usage:  input <filename>\n");
    return kCommandDone;
  }
  FILE* file = fopen(input.tokens[1], "r");
  if (!file) printf("file does not exist.\n");
  SetInputStream(file);
  return kCommandDone;
}

// "exit": leaves an input file and drops what was read ahead from it. The
// analyze loop reads "exit" itself. The "exit" that ends a personality file
// ends only that file, which its loader reads on its own: it must not
// close the input file or drop the lines read ahead from the console.
int CommandExit(SearchBlock*) {
  if (modes.analyzing) return kCommandNotCommand;
  if (modes.loading_personality) return kCommandDone;
  SetInputStream(nullptr);
  ClearInputBuffer();
  LevelPrint(kPrintGeneral, "\n");
  return kCommandDone;
}

int CommandEditMode(SearchBlock* block) {
  CommandEdit(block);
  FinishPositionSetup(block, false);
  return kCommandDone;
}

int CommandAnalyzeMode(SearchBlock* block) {
  CommandAnalyze(block);
  return kCommandDone;
}

int CommandAnnotateWord(SearchBlock*) {
  CommandAnnotate();
  return kCommandDone;
}

// "end" and "quit": a running search stops and the program ends when it
// returns; between searches the program ends at once.
int CommandEnd(SearchBlock*) {
  search.stop_search_now = 1;
  game.quit_requested = 1;
  if (search.own_moves_since_book != 0) {
    game.result_for_learning = game_flow.own_side ? game_flow.last_search_value : -game_flow.last_search_value;
    RecordResultInBook();
  }
  if (SearchIsBusy()) return kCommandDone;
  ExitProgram(0);
}
