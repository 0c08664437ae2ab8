// The opening book: the book files that stay open from start-up, the move
// choice that the search driver asks before each search, and the "book"
// command that switches books, sets the choice options and builds books
// from PGN files.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/search_block.h"

// The options of the book choice, and the books in use: the main book
// (book.bin) and the selection book (null when missing or switched off).
struct BookOptions {
  int book_width = 5;
  int book_random = 1;        // 0: search the book moves; 1: weighted random choice
  int book_trigger = 20;      // tournament mode searches below this play count
  int book_accept_mask = ~3;  // marks that make a move playable
  int book_reject_mask = 3;   // marks that keep a move from being played
  float bookw_freq = 1.0f;
  float bookw_eval = 0.1f;
  float bookw_learn = 1.0f;
  int book_learning = 1;
  int show_book = 0;
  FILE* book_bin_stream = nullptr;
  FILE* selection_book_stream = nullptr;
};

// The open book files (null when missing or switched off). The main book
// and the selection book in use live in book_options
// (book_options.book_bin_stream, book_options.selection_book_stream); these
// are the selection books that start-up opened, which the player commands
// switch between.
struct BookFiles {
  FILE* books_bin_stream = nullptr;
  FILE* bookc_bin_stream = nullptr;
  int book_bin_writable = 0;  // book.bin opened for update (learning can write)
};

// What the last book probe found, for the learning after the game.
struct BookProbe {
  int32_t last_book_cluster_offset = 0;  // book.bin cluster of the root position
  int32_t last_book_cluster_size = 0;    // book moves the position offered
  uint64_t last_book_move_key = 0;       // record key of the move chosen
};

extern BookOptions book_options;
extern BookFiles book_files;
extern BookProbe book_probe;

// Opens book.bin, books.bin and bookc.bin in the book directory and checks
// book.bin's version, with a message for every file that cannot be used.
void OpenBookFiles();
// "book on": opens the book files again (quietly) when book.bin is closed.
void ReopenBookFiles();
// Closes every book file that is open and empties all book streams.
void CloseBookFiles();

// Chooses a book move for `wtm` in the root block's position. Returns 1 and
// leaves the move in pv[1] when it chose one, else 0. With keep_root_list
// the caller has prepared the root move list.
int BookChooseMove(SearchBlock* block, int wtm, int keep_root_list);
// The legal move of `side` in the block's position (ply 2) whose book.bin
// record was played most often; 0 when there is none.
PackedMove MostPlayedBookMove(SearchBlock* block, int side);
// 1 when the block's position at `ply` has reached the fifty-move limit or
// repeats an earlier game position of `side`, else 0.
int IsRepeatedOrFifty(const SearchBlock* block, int ply, int side);

// Makes the weighted random choice reproducible: with a non-zero seed the
// draws come from a private generator seeded with it instead of the shared
// sequence and the wall clock; 0 returns to the normal draws.
void SeedBookChoice(uint64_t seed);

// Sets every learned value of the open book.bin to 0.
void ClearBookLearnValues();
