// Game flow shared by the main loop and the game commands: draw tests,
// resignation and draw offers, the clocks, and the start of the next game.
#include "frontend/game_flow.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "book/learn.h"
#include "engine/hash_tables.h"
#include "engine/position.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "engine/timecontrol.h"
#include "frontend/logfiles.h"
#include "frontend/pgn.h"
#include "frontend/startup.h"

GameFlow game_flow;

namespace {

// The settings that commands may change for one opponent; a new game puts
// back the values they had at start-up.
struct PerGameSettings {
  int book_width;
  int kibitz_level;
  int ics_channel;
  int resign_threshold;
  int resign_moves;
  int draw_moves;
  int book_learning;
  int accept_draws;
};

PerGameSettings recorded_settings;

constexpr int kDrawOfferMoves = 3;  // own moves after the book before draw offers count

int PieceUnits(const BoardPosition& position, int side) {
  return 3 * (position.counts[side][kKnight] + position.counts[side][kBishop]) +
         5 * position.counts[side][kRook] + 9 * position.counts[side][kQueen];
}

// The bell, at the console only: under an interface it would corrupt the
// protocol line that follows.
void SoundAlarm() {
  if (settings.xboard_mode || !settings.alarm_char) return;
  putchar(settings.alarm_char);
  fflush(stdout);
}

}  // namespace

int DrawByMaterialTest(SearchBlock* block, int value) {
  const BoardPosition& position = block->position;
  if (position.counts[kWhite][kPawn] || position.counts[kBlack][kPawn] || std::abs(value) > kClaimMateCeiling)
    return 0;
  int white = PieceUnits(position, kWhite), black = PieceUnits(position, kBlack);
  if (white + black < 4) return 2;
  if (white < 5 && black < 5) return 1;
  if (white == 5 || black == 5 || white > 6 || black > 6) return 0;
  // Two knights cannot force mate.
  if (white == 6 && position.counts[kWhite][kBishop] == 0 && position.material > 0) return 1;
  if (black == 6 && position.counts[kBlack][kBishop] == 0 && position.material < 0) return 1;
  if (value == search.draw_score_by_side[game.wtm] && white == black) return 1;
  return 0;
}

int DrawClaimTest(SearchBlock* block, int side) {
  if (block->ply_status[0].halfmove_clock > 99) return 2;
  int stored = block->repetition_count[side];
  if (stored > 128) stored = 128;
  int occurrences = 0;
  for (int i = 0; i < stored; i++) occurrences += block->repetition_keys[side][i] == block->position.hash_key;
  return occurrences == 2 ? 1 : 0;
}

int TrackResignAndDrawScores(SearchBlock* block, int value) {
  enum Decision { kPlayOn, kResign, kOfferDraw };
  Decision decision = DrawByMaterialTest(block, value) == 1 ? kOfferDraw : kPlayOn;
  // Nothing is counted when the opponent is short of time: he may lose on
  // the clock, or be unable to play out the draw.
  int opponent = Flip(game.program_side);
  if (clocks.increment > 200 || clocks.time_left[opponent] >= 3000) {
    if (settings.resign_threshold) {
      if (value < kMatedSoonBound || (value > -kMateThreshold && value < -100 * settings.resign_threshold)) {
        if (++game_flow.resign_count >= settings.resign_moves) decision = kResign;
      } else {
        game_flow.resign_count = 0;
      }
    }
    int draw_value = search.draw_score_by_side[game.wtm];
    if (std::abs(std::abs(value) - std::abs(draw_value)) < 2 &&
        search.own_moves_since_book > kDrawOfferMoves) {
      if (++game_flow.draw_count >= settings.draw_moves) {
        game_flow.draw_count = 0;
        decision = kOfferDraw;
      }
    } else {
      game_flow.draw_count = 0;
    }
  }
  if (decision == kResign) {
    game.result_for_learning = -300;  // the program lost, whichever side it played
    RecordResultInBook();
    if (settings.xboard_mode) LevelPrint(kPrintAlways, "resign\n");
    SoundAlarm();
    Speak("Resign");
    LevelPrint(kPrintAlways, game_flow.own_side ? "0-1 {White resigns}\n" : "1-0 {Black resigns}\n");
    snprintf(game.game_result_text, sizeof game.game_result_text, "%s", game_flow.own_side ? "0-1" : "1-0");
    return 1;
  }
  if (decision == kOfferDraw && settings.offer_draws) {
    game_flow.draw_offered = 1;
    if (settings.xboard_mode) {
      LevelPrint(kPrintAlways, "offer draw\n");
    } else {
      LevelPrint(kPrintGeneral, "\nI offer a draw.\n\n");
      SoundAlarm();
      Speak("Drawoffer");
    }
  } else {
    game_flow.draw_offered = 0;
  }
  return 0;
}

int JudgeDrawOffer(int value) {
  int threshold = -300;
  if (game.move_number >= 40 && settings.accept_draws) threshold = settings.draw_score;
  int opponent = Flip(game.wtm);
  if (value > threshold || (!clocks.increment && clocks.time_left[opponent] < 1000)) {
    if (!settings.xboard_mode) LevelPrint(kPrintAlways, "Draw declined.\n");
    return 0;
  }
  if (settings.xboard_mode) {
    LevelPrint(kPrintAlways, "offer draw\n");
  } else {
    LevelPrint(kPrintGeneral, "Draw accepted.\n");
    SoundAlarm();
    Speak(" Drawaccept");
  }
  LevelPrint(kPrintAlways, "1/2-1/2 {Draw agreed}\n");
  snprintf(game.game_result_text, sizeof game.game_result_text, "1/2-1/2");
  return 1;
}

void ClearGameResult() { snprintf(game.game_result_text, sizeof game.game_result_text, "*"); }

void ForgetKeptLine() {
  search.best_line.pathl = 0;
  search.best_line.found_depth = 0;
}

void ForgetPrediction() {
  game.ponder_move = 0;
  ForgetKeptLine();
}

void StartOpponentClock() { game_flow.wait_begin_time = WallClockCentiseconds(); }

void UpdateClocksAfterMove(int time_used, int side) {
  if (time_used > clocks.time_left[side]) time_used = clocks.time_left[side];
  if (time_used < 0) time_used = 0;
  // Sums are formed in 64 bits and held to the int range, so no clock a
  // command accepts can overflow.
  int64_t left = clocks.time_left[side];
  if (clocks.moves_to_control[side] - 1 != 0) {
    left -= time_used;
    clocks.moves_to_control[side]--;
  } else {
    if (clocks.sudden_death_state == 2) clocks.sudden_death_state = 1;
    clocks.moves_to_control[side] = clocks.secondary_control_moves;
    left = left - time_used + clocks.secondary_control_time;
    LevelPrint(kPrintAlways, "time control reached (%s)\n", side ? "white" : "black");
  }
  left += clocks.increment;
  clocks.time_left[side] = int(std::clamp<int64_t>(left, INT32_MIN / 2, INT32_MAX / 2));
}

void ResetForNextGame(int at_startup) {
  game.new_game_requested = 0;
  game.skill_changed = 0;
  if (at_startup) {
    recorded_settings = {book_options.book_width,    settings.kibitz_level, settings.ics_channel,
                         settings.resign_threshold,  settings.resign_moves, settings.draw_moves,
                         book_options.book_learning, settings.accept_draws};
    return;
  }
  SearchBlock* root = RootBlock();
  // Step 1: the finished game's result goes to the book.
  // The last search value (the program's view) stands in for the result
  // unless the game has already learned a value.
  if (book_options.book_learning && search.own_moves_since_book) {
    if (!game.result_for_learning) game.result_for_learning = game_flow.last_search_value;
    RecordResultInBook();
  }
  if (settings.xboard_mode) {
    printf("tellicsnoalias set 1 Zabrel v%s (%d cpus)\n", kVersionText,
           settings.smpmt_threads > 0 ? settings.smpmt_threads : 1);
    fflush(stdout);
  }
  // Step 2: the game state and the position.
  game.game_over = 0;
  game.position_refused = 0;
  game.castling_forbidden = 0;
  game.record_move_offset = 0;
  search.own_moves_since_book = 0;
  game.result_for_learning = 0;
  ClearPlayedBookMoves();
  game.ponder_move = 0;
  game_flow.last_search_value = 0;
  game_flow.ponder_result = 0;
  game_flow.draw_offered = 0;
  game_flow.ponder_after_playother = 0;
  search.best_line.pathl = 0;
  search.best_line.found_depth = 0;
  game.start_fen[0] = 0;
  snprintf(game.game_result_text, sizeof game.game_result_text, "*");
  EndReadGameTags();
  ResetToStartPosition(root);
  WipeHashTables();
  // Step 3: sides and clocks.
  game.force_mode = 0;
  settings.playing_computer = 0;
  book_options.selection_book_stream = book_files.books_bin_stream;
  search.draw_score_by_side[0] = search.draw_score_by_side[1] = 0;
  game.wtm = 1;
  game.move_number = 1;
  for (int side = 0; side < 2; side++) {
    clocks.time_left[side] = clocks.primary_control_time;
    clocks.moves_to_control[side] = clocks.primary_control_moves;
  }
  // Step 4: a game with moves gets the next pair of files; with logging
  // off the game file is reused from its first record.
  if (startup.game_has_moves && log_files.log_stream) {
    CloseLogAndGameFiles();
    OpenLogAndGameFiles();
  }
  // Step 5: per-game settings and counters.
  book_options.book_width = recorded_settings.book_width;
  settings.kibitz_level = recorded_settings.kibitz_level;
  settings.ics_channel = recorded_settings.ics_channel;
  settings.resign_threshold = recorded_settings.resign_threshold;
  settings.resign_moves = recorded_settings.resign_moves;
  settings.draw_moves = recorded_settings.draw_moves;
  book_options.book_learning = recorded_settings.book_learning;
  settings.accept_draws = recorded_settings.accept_draws;
  startup.game_has_moves = 0;
  root->counters[kCounterFailHigh] = 0;
  root->counters[kCounterFailHighFirst] = 0;
  root->node_count = 0;
  game_flow.resign_count = game_flow.draw_count = 0;
  clocks.usage_percent = 0;
  search.predicted_count = 0;
  search.best_move_depth = 0;
  search.pv_text[0] = 0;
  StartOpponentClock();
}
