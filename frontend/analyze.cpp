// Analyze mode: the current position is searched until input arrives; moves,
// "back" and commands change the position and restart the search.
#include <cstdlib>
#include <cstring>

#include "engine/display.h"
#include "engine/driver.h"
#include "engine/makemove.h"
#include "engine/movetext.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "frontend/commands.h"
#include "frontend/game_flow.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/logfiles.h"
#include "frontend/startup.h"
#include "frontend/xboard_replies.h"

namespace {

const char* SideName(int wtm) { return wtm ? "White" : "Black"; }

// One analysis search; it runs until input arrives (or a depth or node
// limit is reached).
void AnalyzePosition() {
  modes.pondering = 1;
  game_flow.search_interrupt = 0;
  SearchRequest request;
  request.wtm = game.wtm;
  request.previous_line = PreviousLine::kForgotten;
  SearchDriver(request);
  modes.pondering = 0;
  if (search.move_from_book) search.own_moves_since_book = 0;
}

// Takes back `count` half-moves by replaying the game file.
void StepBack(SearchBlock* block, int count) {
  for (int i = 0; i < count; i++) {
    int white_was_to_move = game.wtm;
    game.wtm = Flip(game.wtm);
    if (white_was_to_move) game.move_number--;
    if (game.move_number <= 0) {
      game.move_number = 1;
      game.wtm = 1;
      break;
    }
  }
  char line[32];
  snprintf(line, sizeof line, "reset %d", game.move_number);
  InterpretLine(block, line);
}

// Makes a move entered in analyze mode as a game move.
void MakeAnalysisMove(SearchBlock* block, PackedMove move) {
  char san[32];
  snprintf(san, sizeof san, "%s", MoveToSan(block, move, 0, game.wtm));
  WriteGameRecord(NextGameRecordIndex(), san);
  LevelPrint(kPrintGeneral, "%s(%d): ", SideName(game.wtm), game.move_number);
  LevelPrint(kPrintGeneral, "%s\n", san);
  Speak(san);
  PlayMoveAtRoot(block, move, game.wtm);
  startup.saved_position = block->position;
  search.last_mate_score = 0;
  if (log_files.log_stream) PrintBoard(log_files.log_stream, &block->position);
  game.wtm = Flip(game.wtm);
  if (game.wtm) game.move_number++;
  startup.game_has_moves = 1;
}

}  // namespace

void CommandAnalyze(SearchBlock* block) {
  int saved_swindle = settings.swindle_on;
  settings.swindle_on = 0;
  modes.analyzing = 1;
  game.ponder_move = 0;
  if (!settings.xboard_mode) settings.display_mask |= 1 | 2 | 4;
  printf("Analyze Mode: type \"exit\" to terminate.\n");
  fflush(stdout);
  bool done = false;
  while (!done) {
    AnalyzePosition();
    // Lines that do not change the position are read without a new search.
    for (;;) {
      if (!settings.xboard_mode) {
        printf("analyze.%s(%d): ", SideName(game.wtm), game.move_number);
        fflush(stdout);
      }
      if (game_flow.search_interrupt) {
        game_flow.search_interrupt = 0;
      } else {
        if (TakeInputLine(1, input.command_buffer) < 0) {
          done = true;
          break;
        }
        LevelPrint(kPrintGeneral, "%s\n", input.command_buffer);
      }
      char line[kInputBufferSize];
      snprintf(line, sizeof line, "%s", input.command_buffer);
      input.token_count = SplitIntoTokens(line, input.tokens, kMoveDelimiters);
      if (input.token_count == 0 || strstr(input.tokens[0], "timeleft")) continue;
      if (!strcmp(input.tokens[0], "exit")) {
        done = true;
        break;
      }
      if (MatchCommandWord("back", input.tokens[0])) {
        int count = input.token_count > 1 ? atoi(input.tokens[1]) : 1;
        if (count > 0) StepBack(block, count);
        startup.saved_position = block->position;
        break;
      }
      input.command_from_stdin = input.last_line_from_stdin;
      if (InterpretCommand(block) != kCommandNotCommand) {
        startup.saved_position = block->position;
        break;
      }
      input.token_count = SplitIntoTokens(line, input.tokens, kMoveDelimiters);
      // Under xboard a word that is no move at all is not tried as one.
      const bool unknown = AnswerUnknownCommand(input.tokens[0]);
      PackedMove move = unknown ? 0 : ParseMoveText(block, input.tokens[0], 0, game.wtm, 1, 0);
      if (move) {
        MakeAnalysisMove(block, move);
      } else {
        if (!unknown) {
          printf("illegal move: %s\n", line);
          fflush(stdout);
        }
        startup.saved_position = block->position;
      }
      break;
    }
  }
  modes.analyzing = 0;
  // The time spent analysing is no part of the game's clocks.
  StartOpponentClock();
  printf("analyze complete.\n");
  fflush(stdout);
  modes.pondering = 0;
  settings.swindle_on = saved_swindle;
}
