// Building a book file from PGN games: the sort records, the external sort
// in runs and the writer of the finished file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/search_block.h"

// One move of one game, as the sort runs hold it (host byte order; the run
// files are private to one build).
struct __attribute__((packed)) BookSortRecord {
  uint64_t key;
  uint8_t flags;   // marks of the move | the game's result flags
  uint8_t result;  // (1 when white moved) << 7 | play percentage (0-127)
};
static_assert(sizeof(BookSortRecord) == 10);

constexpr int kBookNameSize = 128;  // an output file name and its ".bin"

// Sizes of the external sort; tests shrink the buffer to force many runs.
struct BookBuildLimits {
  int sort_buffer_records = 4000000;
  int merge_block_records = 1000;
  int max_runs = 99;
};
extern BookBuildLimits book_build_limits;

// The annotation marks of a move text: "??" 0x01, "?" 0x02, "=" 0x04,
// "!" 0x08, "!!" 0x10, ORed.
uint32_t ParseMoveMarks(const char* text);
// -1, 0, 1 by the unsigned keys.
int CompareBookKeys(const void* a, const void* b);

// Builds `output_name` (in the working directory) from the games of
// `pgn_name`: moves of the first `max_ply` plies, kept when played at least
// `min_play` times and won at least `win_lose` times as often as lost.
// Returns 1 when the new file replaced the old one.
int BuildBookFromPgn(SearchBlock* block, const char* output_name, const char* pgn_name, int max_ply,
                     int min_play, double win_lose);
