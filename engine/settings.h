// Program settings and the game state that commands change. Every value
// starts at its default; commands, the start-up file and personality files
// change them, and the search, evaluation, book and game flow read them
// directly. A change spanning several values is made between searches.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "engine/types.h"

constexpr int kTextSize = 128;
// Bounds of values that commands read from their arguments.
constexpr int kMoveNumberMax = 100000;
constexpr int kResignThresholdMax = 1000;  // pawns
constexpr int kResignMovesMax = 1000;
constexpr int kKibitzLevelMax = 1000;
constexpr int kPendingPingSlots = 64;
constexpr int kDepthLimitMax = 60;          // the deepest iteration the search runs
constexpr int kControlMovesMax = 1000;      // a sudden-death control is stored with 1000 moves
constexpr int kClockSecondsMax = 10000000;  // held well inside a clock in centiseconds
constexpr int kIncrementSecondsMax = 3600;

struct GameState {
  int wtm = 1;
  int move_number = 1;
  int force_mode = 0;
  int game_over = 0;
  PackedMove ponder_move = 0;
  char start_fen[kTextSize] = "";  // empty: the normal initial position
  char game_result_text[kTextSize] = "*";
  // The suggested move for the position whose key is hint_position_key;
  // "hint" offers it only while that position stands.
  char hint_text[kTextSize] = "";
  uint64_t hint_position_key = 0;
  char book_hint_text[kTextSize] = "";
  PackedMove search_only_move = 0;
  int new_game_requested = 0;
  std::atomic<int> quit_requested{0};
  // Pings that came during the program's own search, answered in order
  // after its move.
  int pending_pings[kPendingPingSlots] = {};
  int pending_ping_count = 0;
  // "easy" and "memory" that came during the program's own search, carried
  // out when it ends (memory_pending holds the total in MiB, -1 none).
  int easy_pending = 0;
  int64_t memory_pending = -1;
  int result_for_learning = 0;
  int draw_offer_pending = 0;
  int program_side = 0;
  int skill_changed = 0;  // "skill" was given in this game
  // Under an interface: a position it sent was refused, so it holds a
  // position the program does not have.
  int position_refused = 0;
  int castling_forbidden = 0;  // "variant nocastle"
  // The move number shown less the one the game-file records count from
  // ("mn" changes only the number shown).
  int record_move_offset = 0;
};

// Players and PGN tags.
struct Players {
  char pgn_event[kTextSize] = "?";
  char pgn_site[kTextSize] = "?";
  char pgn_date[kTextSize] = "????.??.??";
  char pgn_round[kTextSize] = "?";
  char white_player_name[kTextSize] = "unknown";
  char black_player_name[kTextSize] = "Zabrel 23.4 ZV";
  char white_player_elo[kTextSize] = "";
  char black_player_elo[kTextSize] = "";
};

// Time control; times in centiseconds, side index 1 = white.
struct Clocks {
  int primary_control_moves = 60;
  int primary_control_time = 180000;
  int secondary_control_moves = 30;
  int secondary_control_time = 90000;
  int time_left[2] = {180000, 180000};
  int moves_to_control[2] = {60, 60};
  int increment = 0;
  int sudden_death_state = 0;  // 0 moves per control, 1 sudden death now, 2 after the primary control
  int fixed_move_time = 0;     // 0: use the clock
  int depth_limit = 0;
  int node_limit = 0;
  int operator_reserve = 0;
  int time_surplus = 0;
  int usage_percent = 0;    // -50 .. 50
  int timebook_factor = 0;  // 0 .. 500
  int timebook_span = 0;    // 0 .. 30
  int time_target = 100;
  int flag_claims = 0;
  // What the interface charges each move beyond the time the program
  // reckons it thought, learned from the clocks it sends (timecontrol.h);
  // kept from game to game, since the interface stays.
  int interface_latency = 0;
};

struct Settings {
  // Search, threads and evaluation.
  int ponder = 1;
  int smpmt_threads = 0;
  int smpgroup_limit = 4;
  int smproot_enabled = 1;
  int smpsn_nodes = 8000;
  int smpnice_enabled = 1;
  int skill_level = 100;
  int swindle_on = 1;
  int trace_depth = 0;
  int tablebase_men = 0;
  int batch_on = 0;
  int test_exit_count = 99;
  int draw_score = 1;
  // Draws, resignation and opponents.
  int accept_draws = 1;
  int offer_draws = 1;
  int resign_threshold = 9;
  int resign_moves = 5;
  int draw_moves = 5;
  int playing_computer = 0;
  int program_elo = 2500;
  int opponent_elo = 2500;
  int tournament_mode = 0;
  // Output and protocol.
  int display_mask = 0xcff;
  int noise_level = 200000;
  int post_mode = 0;
  int long_algebraic_output = 0;
  int line_length = 80;
  char alarm_char = 7;
  char speech_on = 0;
  int kibitz_level = 0;
  int ics_channel = 0;
  char ics_channel_title[kTextSize] = "";
  int xboard_mode = 0;
  int feature_smp = 1;
  int feature_memory = 1;
  // Tables and memory (the table sizes themselves live with the tables).
  int64_t egtb_cache_size = 16777216;
  void* egtb_cache_buffer = nullptr;
  int tablebases_ready = 0;
  int64_t adaptive_nps = 0;
  int64_t adaptive_hash_min = 0, adaptive_hash_max = 0;
  int64_t adaptive_hashp_min = 0, adaptive_hashp_max = 0;
};

// Busy and mode flags that commands test.
struct ModeFlags {
  std::atomic<int> own_search_active{0};
  std::atomic<int> pondering{0};
  int analyzing = 0;
  int annotating = 0;
  int loading_personality = 0;
};

extern GameState game;
extern Players players;
extern Clocks clocks;
extern Settings settings;
extern ModeFlags modes;
