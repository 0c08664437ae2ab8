// The main loop: read a line, run it as a command or make it as the
// opponent's move, then search and play the program's move with its
// announcements, clocks, game-file record, claims and result lines.
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "book/learn.h"
#include "engine/display.h"
#include "engine/driver.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "engine/output.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "engine/timecontrol.h"
#include "frontend/game_flow.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/logfiles.h"
#include "frontend/ponder.h"
#include "frontend/startup.h"
#include "frontend/xboard_replies.h"

namespace {

// Where an iteration of the loop begins.
enum class Entry {
  kAfterMove,     // the full iteration: a move was just made
  kAfterCommand,  // a command ran; a finished ponder search stays kept
  kAfterDrop,     // a command dropped the kept ponder search
};

const char* SideName(int wtm) { return wtm ? "White" : "Black"; }

void RunLine(const char* line) { InterpretLine(RootBlock(), line); }

// Under an interface whose position was refused no move is made: the
// program would play on a board the interface does not show.
bool RefuseMoveAfterRefusedPosition(const char* move_text) {
  if (!game.position_refused) return false;
  LevelPrint(kPrintAlways, "Illegal move (no legal position set): %s\n", move_text);
  return true;
}

// Flips the side to move after a move at the root.
void AdvanceSideToMove() {
  game.wtm = Flip(game.wtm);
  if (game.wtm) game.move_number++;
  startup.game_has_moves = 1;
}

int RepetitionsOfCurrentPosition(SearchBlock* root, int side) {
  int stored = root->repetition_count[side];
  if (stored > 128) stored = 128;
  int count = 0;
  for (int i = 0; i < stored; i++) count += root->repetition_keys[side][i] == root->position.hash_key;
  return count;
}

// A result line sent to the interface ends the game: the program makes no
// move after it until a new game or position, and the game record takes
// the line's result.
void AnnounceResult(const char* line) {
  LevelPrint(kPrintAlways, "%s", line);
  game.game_over = 1;
  size_t length = strcspn(line, " \n");
  if (length < sizeof game.game_result_text)
    snprintf(game.game_result_text, sizeof game.game_result_text, "%.*s", int(length), line);
}

void ClaimInsufficientMaterial(SearchBlock* root, const char* after) {
  if (DrawByMaterialTest(root, game_flow.last_search_value) != 2) return;
  LevelPrint(kPrintGeneral, "I claim a draw due to insufficient material%s.\n", after);
  if (settings.xboard_mode) AnnounceResult("1/2-1/2 {Insufficient material}\n");
}

void ClaimAfterOpponentMove(SearchBlock* root) {
  int claim = DrawClaimTest(root, game.wtm);
  if (claim == 1) {
    LevelPrint(kPrintGeneral, "I claim a draw by 3-fold repetition.\n");
    if (settings.xboard_mode) AnnounceResult("1/2-1/2 {Drawn by 3-fold repetition}\n");
  } else if (claim == 2) {
    LevelPrint(kPrintGeneral, "I claim a draw by the 50 move rule.\n");
    if (settings.xboard_mode) AnnounceResult("1/2-1/2 {Drawn by 50-move rule}\n");
  }
  // A kept ponder search cannot know that the game is drawn now.
  if (claim) game_flow.ponder_search_value = search.draw_score_by_side[game.wtm];
  ClaimInsufficientMaterial(root, "");
}

void ClaimAfterOwnMove(SearchBlock* root) {
  if (root->ply_status[0].halfmove_clock >= 100 && game_flow.last_search_value < kClaimMateCeiling) {
    LevelPrint(kPrintGeneral, "I claim a draw by the 50 move rule after my move.\n");
    if (settings.xboard_mode) AnnounceResult("1/2-1/2 {Drawn by 50-move rule}\n");
  } else if (RepetitionsOfCurrentPosition(root, game.wtm) == 2) {
    LevelPrint(kPrintGeneral, "I claim a draw by 3-fold repetition after my move.\n");
    if (settings.xboard_mode) AnnounceResult("1/2-1/2 {Drawn by 3-fold repetition}\n");
  }
  ClaimInsufficientMaterial(root, " after my move");
}

// The opponent's move: game file, board, clock, side to move and claims.
void MakeOpponentMove(SearchBlock* root, PackedMove move) {
  WriteGameRecord(NextGameRecordIndex(), MoveToSan(root, move, 0, game.wtm));
  PlayMoveAtRoot(root, move, game.wtm);
  int used = game_flow.opponent_move_time - game_flow.wait_begin_time;
  if (!game.force_mode)
    LevelPrint(kPrintTime, "              time used: %s\n", FormatCentiseconds(unsigned(used)));
  UpdateClocksAfterMove(used, game.wtm);
  AdvanceSideToMove();
  search.last_move = move;
  game_flow.ponder_after_playother = 0;
  // A move played on a game that had a result (a game read from a file, a
  // draw agreed under an interface) reopens it.
  if (!game.game_over) ClearGameResult();
  // A move recorded in force mode was no answer to the program's move: the
  // reply it predicted and its line belong to another position.
  if (game.force_mode) ForgetPrediction();
  ClaimAfterOpponentMove(root);
}

// The program has no move: it is mated or stalemated.
void AnnounceNoMove(int value) {
  game.game_over = 1;
  if (value == kMatedAtRoot) {
    LevelPrint(kPrintAlways, game.wtm ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
    snprintf(game.game_result_text, sizeof game.game_result_text, "%s", game.wtm ? "0-1" : "1-0");
    Speak(" Checkmate");
  } else {
    if (settings.xboard_mode) {
      LevelPrint(kPrintAlways, "1/2-1/2 {stalemate}\n");
    } else {
      LevelPrint(kPrintGeneral, "stalemate\n");
      Speak(" Stalemate");
    }
    snprintf(game.game_result_text, sizeof game.game_result_text, "1/2-1/2");
  }
}

void AnnounceMateDistance(SearchBlock* root, int value) {
  int n = 0;
  if (value > kMateThreshold && value < kMatesAtOnce) {
    n = (kMateValue - value) / 2;
    LevelPrint(kPrintGeneral, "\nmate in %d moves.\n\n", n);
  } else if (value > kMatedAtRoot && value < -kMateThreshold) {
    n = -((kMateValue + value) / 2);
    LevelPrint(kPrintGeneral, "\nmated in %d moves.\n\n", -n);
  } else {
    return;
  }
  ServerAnnounce(1, game.wtm, 0, 0, n, root->node_count.load(), 0, " ");
}

// What identifies the game's position: the men, the side to move and the
// irreversible state.
struct PositionMark {
  uint64_t key;
  int8_t board[64];
  PlyStatus status;
  int wtm;
};

PositionMark MarkPosition(const SearchBlock* root) {
  PositionMark mark;
  mark.key = root->position.hash_key;
  std::memcpy(mark.board, root->position.board, sizeof mark.board);
  mark.status = root->ply_status[0];
  mark.wtm = game.wtm;
  return mark;
}

bool SamePosition(const PositionMark& a, const PositionMark& b) {
  return a.key == b.key && a.wtm == b.wtm && !std::memcmp(a.board, b.board, sizeof a.board) &&
         a.status.ep_square == b.status.ep_square && a.status.castle_rights[0] == b.status.castle_rights[0] &&
         a.status.castle_rights[1] == b.status.castle_rights[1];
}

// The next move to ponder on: the second move of the line, when it is
// legal in the new position; the line then starts from the move after it.
void KeepPonderMove(SearchBlock* root) {
  PvRecord& line = search.best_line;
  PackedMove reply = line.pathl > 2 ? line.moves[2] : 0;
  if (reply && IsLegalRootMove(root, 0, game.wtm, reply)) {
    game.ponder_move = reply;
    // The reply the program expects is the hint it offers.
    snprintf(game.hint_text, sizeof game.hint_text, "%s", MoveToSan(root, reply, 0, game.wtm));
    game.hint_position_key = root->position.hash_key;
    for (int i = 1; i < line.pathl - 2; i++) line.moves[i] = line.moves[i + 2];
    line.pathl = line.pathl > 2 ? uint8_t(line.pathl - 2) : 0;
    line.found_depth = uint8_t(line.found_depth - 2);
    if (line.found_depth > line.pathl) line.found_depth = line.pathl;
  } else {
    line.pathl = 0;
    line.found_depth = 0;
    game.ponder_move = 0;
  }
}

// The program's move after its search, with value `value`.
void PlayOwnMove(SearchBlock* root, int value) {
  search.best_line = root->pv[0];
  search.search_outcome_score = value;
  if (std::abs(value) > kMateThreshold) search.last_mate_score = value;
  modes.own_search_active = 0;

  PackedMove move = search.best_line.pathl >= 2 ? search.best_line.moves[1] : 0;
  // A search stopped before it kept any line still plays its best root
  // move, and no line ever makes the program play an illegal move.
  if (move && !IsLegalRootMove(root, 0, game.wtm, move)) move = 0;
  if (!move && search.root_candidate_count > 0 && MateOrStalemateTest(game.wtm) == 0 &&
      IsLegalRootMove(root, 0, game.wtm, search.root_candidates[0].move)) {
    move = search.root_candidates[0].move;
    search.best_line.moves[1] = move;
    search.best_line.pathl = 2;
  }
  if (!move) {
    AnnounceNoMove(value);
  } else {
    AnnounceMateDistance(root, value);
    if (TrackResignAndDrawScores(root, value)) {
      // A program that resigned plays no move.
      game.game_over = 1;
      game_flow.last_search_value = value;
      return;
    }
    char san[32];
    snprintf(san, sizeof san, "%s", MoveToSan(root, move, 0, game.wtm));
    Speak(san);
    if (!settings.xboard_mode && settings.alarm_char) putchar(settings.alarm_char);
    LevelPrint(kPrintGeneral, "%s(%d): %s\n", SideName(game.wtm), game.move_number, san);
    if (settings.xboard_mode) printf("move %s\n", san);
    fflush(stdout);
    if (value == kMatesAtOnce) {
      AnnounceResult(game.wtm ? "1-0 {White mates}\n" : "0-1 {Black mates}\n");
    }
    int used = search.own_clock_end_time - search.own_clock_begin_time;
    LevelPrint(kPrintTime, "              time used: %s\n",
               FormatCentiseconds(unsigned(used > 0 ? used : 0)));
    UpdateClocksAfterMove(used, game.wtm);
    // The interface's clock before the next move tells its latency.
    if (settings.xboard_mode) ExpectInterfaceClock(game.wtm, clocks.time_left[game.wtm]);
    WriteGameRecord(NextGameRecordIndex(), san);
    game_flow.last_search_value = value;
    if (settings.kibitz_level) {
      if (search.best_move_depth)
        ServerAnnounce(2, game.wtm, search.best_move_depth, search.best_move_time - search.search_begin_time,
                       value, root->node_count.load(), root->counters[kCounterTbHits], search.pv_text);
      else
        ServerAnnounce(4, game.wtm, 0, 0, 0, 0, 0, search.pv_text);
    }
    PlayMoveAtRoot(root, move, game.wtm);
    AdvanceSideToMove();
    search.last_move = move;
    ClaimAfterOwnMove(root);
    if (clocks.time_target > 300 && log_files.log_stream) PrintBoard(log_files.log_stream, &root->position);
    KeepPonderMove(root);
    if (MateOrStalemateTest(game.wtm) == 1) AnnounceResult("1/2-1/2 {stalemate}\n");
  }
  if (search.move_from_book) {
    search.own_moves_since_book = 0;
    search.predicted_count++;
    if (game.ponder_move)
      snprintf(game.book_hint_text, sizeof game.book_hint_text, "%s",
               MoveToSan(root, game.ponder_move, 0, game.wtm));
  } else {
    search.own_moves_since_book++;
  }
  AuditPosition(root, 0, 0, "Main(2)");
  if (book_options.book_learning && search.own_moves_since_book && !game.result_for_learning)
    LearnBook(search.search_outcome_score, search.best_line.found_depth + 2);
  RecordPlayedBookMove();
  if (settings.tournament_mode == 1) {
    RunLine("clock");
    LevelPrint(kPrintGeneral, "if clocks are wrong, use 'settc' command to adjust them\n");
  }
}

// "easy" and "memory" kept during the program's own search run now that it
// has ended. A line waiting in the command buffer stays there.
void CarryOutKeptCommands() {
  if (!game.easy_pending && game.memory_pending < 0) return;
  static char waiting[kInputBufferSize];
  memcpy(waiting, input.command_buffer, sizeof waiting);
  if (game.easy_pending) {
    game.easy_pending = 0;
    RunLine("easy");
  }
  if (game.memory_pending >= 0) {
    char line[48];
    snprintf(line, sizeof line, "memory %lld", (long long)game.memory_pending);
    game.memory_pending = -1;
    RunLine(line);
  }
  memcpy(input.command_buffer, waiting, sizeof waiting);
}

// Reads the next line into the command buffer; the end of standard input
// ends the program through "end".
void ReadLine() {
  if (!settings.xboard_mode) {
    printf("%s(%d): ", SideName(game.wtm), game.move_number);
    fflush(stdout);
  }
  bool from_standard_input = ReadingStandardInput();
  int got = TakeInputLine(1, input.command_buffer);
  if (log_files.log_stream) {
    fprintf(log_files.log_stream, "%s(%d): %s\n", SideName(game.wtm), game.move_number, input.command_buffer);
    fflush(log_files.log_stream);
  }
  if (got < 0 && from_standard_input) {
    RunLine("end");
    // "end" returns only while a search runs, which cannot be the case here.
    ExitProgram(0);
  }
}

}  // namespace

int MateOrStalemateTest(int side) {
  SearchBlock* root = RootBlock();
  root->ply_status[1] = root->ply_status[0];
  PackedMove moves[kMaxMovesPerPosition];
  if (ListLegalMoves(root, 1, side, moves) != moves) return 0;
  return SquareUnderFire(&root->position, root->position.king_square[side], Flip(side)) ? 2 : 1;
}

void MainLoop() {
  SearchBlock* root = RootBlock();
  Entry entry = Entry::kAfterMove;
  // A line that stopped the program's own search ("new", "force", "cores")
  // runs instead of the next line read; the stopped search plays no move.
  // When the line leaves the game as it was ("cores"), the program is still
  // to move and searches again.
  bool stopping_line_waits = false;
  bool own_move_pending = false;
  for (;;) {
    // Step 1: a move was made; the wait for the next one starts.
    if (entry == Entry::kAfterMove) {
      if (game.new_game_requested) ResetForNextGame(0);
      game_flow.wait_begin_time = WallClockCentiseconds();
      game_flow.search_interrupt = 0;
      startup.saved_position = root->position;
      // Always shown: the interface waits for it, and the display mask of
      // xboard mode would hide a general message.
      if (!startup.feature_done_sent && settings.xboard_mode) {
        LevelPrint(kPrintAlways, "feature done=1\n");
        startup.feature_done_sent = 1;
      }
    }
    if (entry != Entry::kAfterDrop) {
      // Step 2: only a command keeps a finished ponder search.
      if (!(game_flow.ponder_result == 2 && entry == Entry::kAfterCommand)) game_flow.ponder_result = 0;
    }
    // Step 3: the lines kept during the program's own search, then the
    // pings waiting since then, in the order they came.
    CarryOutKeptCommands();
    if (game.pending_ping_count) {
      for (int i = 0; i < game.pending_ping_count; i++)
        LevelPrint(kPrintAlways, "pong %d\n", game.pending_pings[i]);
      game.pending_ping_count = 0;
      startup.saved_position = root->position;
    }

    // Step 4: pondering, then reading.
    PackedMove opponent_move = 0;
    int value = 0;
    bool kept_search = false;  // the ponder search is the program's search
    bool line_waiting = stopping_line_waits;
    const bool own_search_was_stopped = own_move_pending;
    stopping_line_waits = false;
    own_move_pending = false;
    const bool before_first_move = game.move_number == 1 && game.wtm && !game_flow.ponder_after_playother;
    if (!line_waiting && game_flow.ponder_result != 2 && !before_first_move) {
      game_flow.ponder_result = PonderOpponentMove(game.wtm);
      if (game_flow.ponder_result == 1 || game_flow.ponder_result == 4) {
        opponent_move = game.ponder_move;
        value = search.iteration_score;
      } else if (game_flow.ponder_result == 2) {
        game_flow.ponder_search_value = search.iteration_score;
      } else if (game_flow.ponder_result == 3) {
        line_waiting = true;
      }
    }

    bool own_search_now = false;
    if (!opponent_move) {
      if (!line_waiting) ReadLine();
      // Step 5: a command, a move, or neither.
      game_flow.opponent_move_time = WallClockCentiseconds();
      // Only a line typed at standard input may run a shell escape.
      input.command_from_stdin = input.last_line_from_stdin;
      const PositionMark before = MarkPosition(root);
      int result = InterpretCommand(root);
      if (result != kCommandNotCommand) game_flow.search_interrupt = 0;
      // A kept ponder search answers a position that a command ("setboard",
      // "undo", "flip", "edit", ...) may have replaced.
      if (result == kCommandDone && !SamePosition(before, MarkPosition(root))) result = kCommandDropPonder;
      if (result == kCommandDropPonder) {
        game_flow.ponder_result = 0;
        entry = Entry::kAfterDrop;
        continue;
      }
      if ((result == kCommandDone || result == kCommandBusy) && own_search_was_stopped && !game.force_mode &&
          !game.game_over) {
        result = kCommandSearch;
      } else if (result == kCommandDone || result == kCommandBusy) {
        entry = Entry::kAfterCommand;
        continue;
      }
      if (result == kCommandSearch) {
        game_flow.ponder_result = 0;
        own_search_now = true;
      } else {
        input.token_count = SplitIntoTokens(input.command_buffer, input.tokens, kMoveDelimiters);
        if (input.token_count > 0 && AnswerUnknownCommand(input.tokens[0])) {
          entry = Entry::kAfterCommand;
          continue;
        }
        if (input.token_count > 0 && RefuseMoveAfterRefusedPosition(input.tokens[0])) {
          entry = Entry::kAfterCommand;
          continue;
        }
        if (input.token_count > 0) opponent_move = ParseMoveText(root, input.tokens[0], 0, game.wtm, 0, 0);
        if (!opponent_move) {
          entry = Entry::kAfterCommand;
          continue;
        }
        search.best_line.moves[1] = 0;
      }
    }

    // Step 6: the opponent's move.
    if (!own_search_now) {
      MakeOpponentMove(root, opponent_move);
      AuditPosition(root, 0, 0, "Main(1)");
    }

    if (game_flow.ponder_result == 4) {
      // The predicted move came, then a line stopped the search: the line
      // runs now, and the program searches afresh when it leaves the game
      // as it was.
      game_flow.ponder_result = 0;
      game.ponder_move = 0;
      stopping_line_waits = true;
      own_move_pending = true;
      entry = Entry::kAfterDrop;
      continue;
    }
    // Step 7: the program's search. A finished game gets no more moves.
    if (game.force_mode || game.game_over) {
      entry = Entry::kAfterMove;
      continue;
    }
    game_flow.own_side = game.wtm;
    // The program plays on: a result kept from a game read is no longer
    // the game's.
    ClearGameResult();
    if (game_flow.ponder_result == 2) {
      if (opponent_move == game.ponder_move) {
        game_flow.ponder_result = 1;
        if (!search.move_from_book) search.predicted_count++;
        kept_search = true;
        value = game_flow.ponder_search_value;
        // The search ran on the opponent's time: nothing is charged to the
        // program's clock.
        search.own_clock_begin_time = search.own_clock_end_time = game_flow.opponent_move_time;
      } else {
        game_flow.ponder_result = 0;
      }
    } else if (game_flow.ponder_result == 1) {
      kept_search = true;
    }
    game.ponder_move = 0;
    modes.own_search_active = 1;
    if (!kept_search) {
      snprintf(search.pv_text, sizeof search.pv_text, "n/a");
      startup.saved_position = root->position;
      SearchRequest request;
      request.wtm = game.wtm;
      request.previous_line = PreviousLine::kForgotten;
      value = SearchDriver(request);
      if (game_flow.search_interrupt == 2) {
        modes.own_search_active = 0;
        game_flow.ponder_result = 0;
        stopping_line_waits = true;
        own_move_pending = true;
        entry = Entry::kAfterDrop;
        continue;
      }
    }

    // Step 8: the program's move.
    if (game.draw_offer_pending) {
      game.draw_offer_pending = 0;
      // An agreed draw ends the game at the console. An interface ends it
      // itself ("result", "new", a new position); until then the program
      // plays its move, or its clock would run out.
      if (JudgeDrawOffer(value) && !settings.xboard_mode) {
        game.game_over = 1;
        modes.own_search_active = 0;
        game_flow.last_search_value = value;
        game_flow.ponder_result = 0;
        entry = Entry::kAfterMove;
        continue;
      }
    }
    PlayOwnMove(root, value);
    game_flow.ponder_result = 0;
    entry = Entry::kAfterMove;
  }
}
