// Input during a search.
#include "frontend/search_input.h"

#include <sys/select.h>
#include <unistd.h>

#include <cstring>

#include "engine/driver.h"
#include "engine/movetext.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/split.h"
#include "engine/threads.h"
#include "engine/timecontrol.h"
#include "frontend/commands.h"
#include "frontend/game_flow.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/logfiles.h"
#include "frontend/xboard_replies.h"

namespace {

bool input_ended = false;

bool PendingHoldsLine() { return strchr(input.pending_input, '\n') != nullptr; }

// Takes the first complete line of the pending input into the command
// buffer. Returns false when there is none and none can be read now.
bool TakePendingLine() {
  input.command_buffer[0] = 0;
  if (!PendingHoldsLine()) {
    if (!InputPending()) return false;
    if (FillInputBuffer() == 0) {
      input_ended = true;
      return false;
    }
    if (!PendingHoldsLine()) return false;
  }
  return TakeInputLine(0, input.command_buffer) == 1;
}

// The game's move number. A ponder search for the opponent's move as black
// runs with the number already raised for the program's answer.
int GameMoveNumber() { return modes.pondering && !game.wtm ? game.move_number - 1 : game.move_number; }

// Stops the search and leaves the line for the front end to run after it.
void StopForLine() {
  search.stop_search_now = 1;
  // After a ponder hit the opponent's move stands: the line runs after it.
  game_flow.search_interrupt = game_flow.search_interrupt == 1 ? 3 : 2;
}

// The status line: elapsed time, nodes and progress through the root list.
void PrintStatus(int ply) {
  SearchBlock* root = RootBlock();
  int elapsed = WallClockCentiseconds() - search.search_begin_time;
  if (settings.xboard_mode) {
    int waiting = 0;
    for (int i = 0; i < search.root_candidate_count; i++)
      waiting += (search.root_candidates[i].flags & kRootHandedOut) == 0;
    printf("stat01: %d %llu %d %d %d\n", elapsed, static_cast<unsigned long long>(root->node_count.load()),
           search.deepening_depth, waiting, search.root_candidate_count);
  } else {
    search.best_move_time = WallClockCentiseconds();
    printf("time:%s ", FormatCentiseconds(unsigned(elapsed > 0 ? elapsed : 0)));
    printf("nodes:%llu\n", static_cast<unsigned long long>(root->node_count.load()));
    PrintSplitTree(root, 1, 0, ply);
  }
  fflush(stdout);
}

// A line that is no command while pondering: the opponent's move, which
// either confirms the prediction or stops the ponder search. Returns true
// when the handling ends.
bool OpponentMoveWhilePondering() {
  SearchBlock* root = RootBlock();
  input.token_count = SplitIntoTokens(input.command_buffer, input.tokens, kMoveDelimiters);
  const char* token = input.tokens[0];
  const bool unknown = settings.xboard_mode && !LooksLikeMoveText(token);
  PackedMove move = unknown ? 0 : ParseMoveText(root, token, 0, Flip(game.program_side), 1, 1);
  if (!move) {
    if (!strcmp(token, "go") || !strcmp(token, "move") || !strcmp(token, "SP")) {
      search.stop_search_now = 1;
      return true;
    }
    if (!AnswerUnknownCommand(token)) LevelPrint(kPrintAlways, "Illegal move: %s\n", token);
    return false;
  }
  if (move != game.ponder_move) {
    StopForLine();
    return true;
  }
  search.predicted_count++;
  game_flow.search_interrupt = 1;
  modes.pondering = 0;
  modes.own_search_active = 1;
  game_flow.opponent_move_time = search.own_clock_begin_time = WallClockCentiseconds();
  LevelPrint(kPrintGeneral, "predicted move made.\n");
  return false;
}

// One line; returns true when the handling ends.
bool HandleLine(int ply) {
  input.token_count = SplitIntoTokens(input.command_buffer, input.tokens, kMoveDelimiters);
  if (input.token_count == 0) {
    LevelPrint(kPrintGeneral, "ok.\n");
    return true;
  }
  const char* first = input.tokens[0];
  // The line is labelled with the side that types it: the opponent of the
  // program's search, or in analysis the side to move of the position.
  if (strcmp(first, ".") != 0) {
    const int typing_side = modes.analyzing ? game.wtm : Flip(game.program_side);
    LevelPrint(kPrintGeneral, typing_side ? "White(%d): %s\n" : "Black(%d): %s\n",
               modes.analyzing ? game.move_number : GameMoveNumber(), input.command_buffer);
  }
  if (!strcmp(first, ".")) {
    PrintStatus(ply);
    return settings.xboard_mode != 0;
  }
  if (!strcmp(first, "mn") && input.token_count > 1) {
    SetMoveNumberFromText(input.tokens[1]);
    return false;
  }
  if (!strcmp(first, "?")) {
    if (modes.own_search_active) {
      search.time_abort = 1;
      search.stop_search_now = 1;
    }
    return false;
  }
  int saved_move_number = game.move_number;
  if (!modes.analyzing) game.move_number = GameMoveNumber();
  input.command_from_stdin = input.last_line_from_stdin;
  int result = InterpretCommand(RootBlock());
  game.move_number = saved_move_number;
  switch (result) {
    case kCommandBusy:
    case kCommandDropPonder:
      if (!modes.own_search_active || result == kCommandDropPonder) {
        StopForLine();
        return true;
      }
      LevelPrint(kPrintGeneral, "command not legal now.\n");
      return false;
    case kCommandDone:
      return false;
    default:
      break;
  }
  if (modes.analyzing) {
    StopForLine();
    return true;
  }
  if (result == kCommandSearch) return false;
  if (!modes.pondering) {
    input.token_count = SplitIntoTokens(input.command_buffer, input.tokens, kMoveDelimiters);
    if (!AnswerUnknownCommand(input.tokens[0]))
      LevelPrint(kPrintAlways, "unrecognized/illegal command: %s\n", input.tokens[0]);
    return false;
  }
  return OpponentMoveWhilePondering();
}

// The words of the commands that end a search (the interpreter decides
// whether they do now): the end of the program, the end of an analysis,
// and the interface's new game, force mode and game result.
constexpr const char* kEndingWords[] = {"end", "quit", "exit", "new", "force", "result"};

// Whether the command test that `words` select is that of `word`.
bool SelectsCommand(int count, char** words, const char* word) {
  char own[kTokenSize];
  snprintf(own, sizeof own, "%s", word);
  char* own_words[1] = {own};
  return CommandChainNumber(count, words) == CommandChainNumber(1, own_words);
}

// Whether the next pending line can end the search: "?" or one of the
// ending commands. Reads what has arrived when no whole line is pending;
// the end of the input counts as well (the full handling decides).
bool NextLineCanEndSearch() {
  if (!PendingHoldsLine()) {
    if (!InputPending()) return false;
    if (FillInputBuffer() == 0) input_ended = true;
    if (!PendingHoldsLine()) return input_ended;
  }
  char line[kInputBufferSize];
  const size_t length = size_t(strchr(input.pending_input, '\n') - input.pending_input);
  memcpy(line, input.pending_input, length);
  line[length] = 0;
  if (char* cr = strchr(line, '\r')) *cr = ' ';
  // The first two words, split as the interpreter splits the line.
  char first[kTokenSize], second[kTokenSize];
  char* words[2] = {first, second};
  const int count = SplitIntoTokens(line, words, CommandLineDelimiters(line), 2);
  if (count == 0) return false;
  if (!strcmp(first, "?")) return true;
  for (const char* word : kEndingWords)
    if (SelectsCommand(count, words, word)) return true;
  return false;
}

// The lines of the pending input while a search runs, in order; with
// `ending_only`, only as long as each can end the search.
void HandleLinesWhileSearching(int ply, bool ending_only) {
  if (search.finding_ponder_move) {
    search.stop_search_now = 1;
    return;
  }
  for (;;) {
    // A full set of unanswered pings: the rest waits until the move.
    if (game.pending_ping_count >= kPendingPingSlots) break;
    if (ending_only && !NextLineCanEndSearch()) break;
    if (!TakePendingLine()) {
      // A search that runs until input arrives (pondering, analysis) ends
      // with the input; the front end then ends the program as "end" does.
      if (input_ended && !PendingHoldsLine() && (modes.pondering || modes.analyzing)) {
        snprintf(input.command_buffer, sizeof input.command_buffer, "end");
        StopForLine();
      }
      break;
    }
    if (HandleLine(ply)) break;
  }
  if (log_files.log_stream) fflush(log_files.log_stream);
}

}  // namespace

int InputCanStopSearch() {
  return ReadingStandardInput() && (settings.xboard_mode || isatty(0)) && !settings.batch_on && !input_ended;
}

int InputPending() {
  if (!ReadingStandardInput()) return 0;
  // A script's next line never interrupts the program's own search; the
  // analysis runs without end, so its input is always read.
  if (!settings.xboard_mode && !isatty(0) && !modes.analyzing) return 0;
  if (settings.batch_on) return 0;
  if (PendingHoldsLine()) return 1;
  if (input_ended) return 0;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(0, &readable);
  timeval no_wait = {0, 0};
  return select(1, &readable, nullptr, nullptr, &no_wait) > 0;
}

void HandleInputWhileSearching(int ply) { HandleLinesWhileSearching(ply, false); }

void HandleEndingInputWhileWaiting(int ply) { HandleLinesWhileSearching(ply, true); }
