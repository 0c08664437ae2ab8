// The iterative-deepening search driver and the root move list.
//
// SearchDriver runs one whole search for the side to move of the root
// block: book probe, root list, time allocation, then one aspiration search
// per depth. The result line is left in pv[0] of the root block;
// pv[0].moves[1] is the move to play.
#pragma once

#include <cstdint>

#include "engine/search_block.h"

// Kinds of search passed to SearchDriver and TimeAllocate.
enum SearchType : int {
  kSearchNormal = 1,          // own move, ponder, analysis, test, bench, EPD
  kSearchFindPonderMove = 2,  // the short search for a move to ponder on
  kSearchAnnotate = 4         // an annotation search
};

// Root entry flags.
constexpr uint32_t kRootFailLowFlags = 0x1 | 0x2 | 0x4;
constexpr uint32_t kRootFailHighFlags = 0x8 | 0x10 | 0x20;
constexpr uint32_t kRootMarkSplit = 0x40;    // may be searched in parallel
constexpr uint32_t kRootMarkReduce = 0x80;   // may be reduced
constexpr uint32_t kRootHandedOut = 0x100;   // handed out in the current pass
constexpr uint32_t kRootHandedBack = 0x200;  // handed back unfinished by a stopped helper

// The limits of one search (0: none): the deepest iteration, the nodes, and
// a fixed time per move in centiseconds.
struct SearchLimits {
  int depth = 0;
  int nodes = 0;
  int move_time = 0;
};

// What becomes of the previous search's best line, where the first
// iteration starts (search.best_line).
enum class PreviousLine : int {
  kKept,            // the search goes on from it
  kDepthForgotten,  // its moves stay, the first iteration is the first depth
  kForgotten        // no line, no depth
};

// Whether the search is the program's own (modes.own_search_active).
enum class OwnSearch : int {
  kAsItIs,  // left as the caller has it
  kOwn,     // set for the search, cleared after it
  kNotOwn   // cleared for the search and after it
};

// One search asked of SearchDriver.
struct SearchRequest {
  int wtm = 0;               // the side to search for
  int kind = kSearchNormal;  // a SearchType
  // search.root_candidates is already filled (book-restricted or annotation searches)
  bool keep_root_list = false;
  bool copy_root_status = true;  // ply_status[1] of the root block starts from ply_status[0]
  PreviousLine previous_line = PreviousLine::kKept;
  OwnSearch own_search = OwnSearch::kAsItIs;
  const SearchLimits* limits = nullptr;  // nullptr: the limits the user set; else installed for this search
};

// Runs one search for request.wtm after the preparation the request names;
// returns the score of the last completed iteration from the view of wtm.
int SearchDriver(const SearchRequest& request);

// Fills search.root_candidates with the legal root moves, best first.
void BuildRootList(int wtm);
// The same between searches (for an annotation): the stop and the time
// limits the last search left behind are cleared first.
void BuildRootListBetweenSearches(int wtm);

// Hands the next root move out in current_move[1] of `source` and sets its
// root_entry_index; status texts go to `target`. Returns 0 (no more moves
// or stop), 2 (a marked move) or 9.
int PickRootMove(SearchBlock* source, SearchBlock* target, int wtm);

// A root move has beaten alpha: moves it to the front of the list, prints
// the new line, and copies pv[1] into pv[0] of `block` and the root block.
void RootMoveImproved(SearchBlock* block, int value, int beta);

// The aspiration-window widening rule, from the fail bits of entry 0.
int WidenWindowLower(uint32_t flags, int alpha);
int WidenWindowUpper(uint32_t flags, int beta);

// Prints the ply-1 progress line when it is due (shared by the root move
// picker and the stop test).
void PrintProgressLineIfDue(SearchBlock* block);
// The head of the progress line (depth, time, "n/m", move number), without
// the move and speed that end it.
int PrintProgressHead(const SearchBlock* block, int elapsed);  // returns the characters printed
