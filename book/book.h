// The opening book.
#pragma once

#include <cstdio>

#include "engine/search_block.h"

// The open book files (null when missing).
struct BookFiles {
  FILE* book_bin = nullptr;
  FILE* books_bin = nullptr;
  FILE* bookc_bin = nullptr;
};

extern BookFiles book_files;

// Opens book.bin, books.bin and bookc.bin in the book directory.
void OpenBookFiles();

// Chooses a book move for `wtm` in the root block's position. Returns 1 and
// leaves the move in pv[1] when it chose one, else 0. With keep_root_list
// the caller has prepared the root move list.
int BookChooseMove(SearchBlock* block, int wtm, int keep_root_list);
