// Learning from the results of games and from the first searches after the
// book: the value learned in a game is spread over the book moves that the
// program played in it and averaged into their learned values in book.bin.
// Values are always from the program's own point of view, which is the
// point of view of the side that made the book moves.
#pragma once

#include <cstdint>

constexpr int kPlayedBookMovesMax = 64;
constexpr int kLearnSearches = 10;

// The book moves of the current game, in the order played.
struct PlayedBookMoves {
  int32_t played_book_cluster_offset[kPlayedBookMovesMax];
  int32_t played_book_cluster_size[kPlayedBookMovesMax];
  uint64_t played_book_move_key[kPlayedBookMovesMax];
  int32_t played_book_count;
};

// The values and depths of the first searches after the book (1..10).
struct LearnSearches {
  int32_t learn_search_values[kLearnSearches + 1];
  int32_t learn_search_depths[kLearnSearches + 1];
};

extern PlayedBookMoves played_book_moves;
extern LearnSearches learn_searches;

// Gathers the value and depth of the n-th search after the book; at the
// eleventh it turns them into game.result_for_learning.
void LearnBook(int search_value, int search_depth);
// A search value at a depth, weighted by the depth and the rating
// difference between the program and its opponent.
int ComputeLearnValue(int value, int depth, int rating_difference, int negative);
// Spreads game.result_for_learning over the book moves of the game and
// writes the learned values into book.bin; runs once per game.
void RecordResultInBook();
// Appends the program's last move to the played-book list when it came
// from book.bin.
void RecordPlayedBookMove();
// Forgets the played book moves (a new game).
void ClearPlayedBookMoves();
