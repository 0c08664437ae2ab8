// The main loop and the flow of a game: draw claims, mate and stalemate,
// resignation and draw offers, the clocks, and the start of the next game.
#pragma once

#include <cstdint>

#include "engine/search_block.h"
#include "engine/tt.h"

// Game state that the main loop keeps between its iterations. Commands read
// some of it ("resign", "end" and "quit" look at own_side and
// last_search_value).
struct GameFlow {
  int own_side = 1;           // 1 when the program's last own search was for white
  int last_search_value = 0;  // value of that search, the program's view
  int draw_offered = 0;       // the program offered a draw with its last move
  int resign_count = 0;       // consecutive hopeless own searches
  int draw_count = 0;         // consecutive dead-drawn own searches
  // 0 nothing kept; 1 the predicted move was played and the ponder search
  // finished; 2 a finished ponder search waits for the opponent's move.
  int ponder_result = 0;
  int ponder_search_value = 0;
  int32_t wait_begin_time = 0;     // when the loop began waiting for the opponent
  int32_t opponent_move_time = 0;  // when the opponent's move arrived
  // Set by the input polling: 1 the predicted move was played, 2 a line
  // stopped the search (it is left in the command buffer), 3 the predicted
  // move was played and then a line stopped the search.
  int search_interrupt = 0;
  // "playother" made the program the side not to move: it ponders at once,
  // also before white's first move, until a move is made.
  int ponder_after_playother = 0;
};

extern GameFlow game_flow;

// Score thresholds of the program's view (the mate scores come with the
// engine's basic types).
constexpr int kClaimMateCeiling = 31744;  // no fifty-move claim while mating

// 0 the side has a legal move in the root position, 1 stalemate, 2 mate.
int MateOrStalemateTest(int side);
// 0, 1 drawish, 2 a certain draw by insufficient material.
int DrawByMaterialTest(SearchBlock* block, int value);
// 0, 1 third occurrence of the position, 2 fifty-move rule.
int DrawClaimTest(SearchBlock* block, int side);
// Counts hopeless and dead-drawn results; resigns or offers a draw.
// Returns 1 when the program resigned.
int TrackResignAndDrawScores(SearchBlock* block, int value);
// The opponent's draw offer, judged by the program's search value before
// its move (the program is to move). Returns 1 when accepted.
int JudgeDrawOffer(int value);
// The opponent's clock runs from now: a new game or position starts, so
// nothing before it is charged to the next move.
void StartOpponentClock();
// Charges `time_used` centiseconds to the clock of `side`.
void UpdateClocksAfterMove(int time_used, int side);
// Records the per-game settings (at start-up) or starts the next game.
void ResetForNextGame(int at_startup);
// The game goes on from here (a move taken back, a new position, a move
// played after a result): its record holds no result until it ends again.
void ClearGameResult();
// Forgets the line kept from the last search, which a later search would
// otherwise start from.
void ForgetKeptLine();
// Forgets the predicted reply and the line kept from the last search: the
// game changed under them.
void ForgetPrediction();
// Reads and runs lines until the program ends; never returns.
[[noreturn]] void MainLoop();
// Runs the speech program with `word` when speech is on.
void Speak(const char* word);
