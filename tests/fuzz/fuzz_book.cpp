// Fuzzes the book readers and the book builder. The first byte picks the
// target:
// - even: the rest is the cluster area of a book file whose every index
//   entry points at it (or, with a set second bit, at an offset the next
//   four bytes give), followed by a version word; the move choice, the
//   expected reply and the clearing of learned values run on it, for both
//   sides, as book.bin and as the selection book;
// - odd: the rest is PGN text that a book is built from (with a tiny sort
//   buffer, so that runs are merged), and the move choice then reads it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "book/book.h"
#include "book/book_build.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "frontend/input.h"
#include "test_support.h"

namespace {

std::string directory;

void Put32(std::string& bytes, uint32_t value) {
  for (int i = 0; i < 4; i++) bytes.push_back(char(value >> (8 * i)));
}

void AskTheBook() {
  SearchBlock* root = RootBlock();
  for (int side : {1, 0}) {
    game.wtm = side;
    root->ply_status[1] = root->ply_status[0];
    search.own_moves_since_book = 0;
    search.finding_ponder_move = 0;
    BookChooseMove(root, side, 0);
    root->ply_status[2] = root->ply_status[1];
    MostPlayedBookMove(root, side);
  }
  game.wtm = 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!freopen("/dev/null", "w", stdout)) return 0;
  AllocateTokens();
  PrepareSearchForTests();
  char pattern[] = "/tmp/zabrel-fuzz-book-XXXXXX";
  directory = mkdtemp(pattern);
  setenv("TMPDIR", directory.c_str(), 1);
  settings.display_mask = 0;
  book_build_limits.sort_buffer_records = 7;
  book_build_limits.merge_block_records = 3;
  SeedBookChoice(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FreshRootBlock();
  const std::string book = directory + "/book.bin";
  if (data[0] & 1) {
    const std::string pgn = directory + "/games.pgn";
    FILE* file = fopen(pgn.c_str(), "wb");
    if (!file) return 0;
    fwrite(data + 1, 1, size - 1, file);
    fclose(file);
    if (BuildBookFromPgn(RootBlock(), book.c_str(), pgn.c_str(), 12, data[0] >> 5, 0.0)) {
      FreshRootBlock();
      AskTheBook();
    }
    if (book_options.book_bin_stream) fclose(book_options.book_bin_stream);
    book_options.book_bin_stream = nullptr;
    return 0;
  }
  uint32_t entry = 0x20000;
  size_t at = 1;
  if ((data[0] & 2) && size >= 5) {
    entry = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 24;
    at = 5;
  }
  std::string bytes;
  bytes.reserve(131072 + size + 4);
  for (int i = 0; i < 32768; i++) Put32(bytes, entry);
  bytes.append(reinterpret_cast<const char*>(data + at), size - at);
  Put32(bytes, (23u << 16) | 4);
  FILE* file = fopen(book.c_str(), "wb+");
  if (!file) return 0;
  fwrite(bytes.data(), 1, bytes.size(), file);
  fflush(file);
  book_options.book_bin_stream = file;
  book_files.book_bin_writable = 1;
  book_options.selection_book_stream = (data[0] & 4) ? file : nullptr;
  AskTheBook();
  ClearBookLearnValues();
  book_options.selection_book_stream = nullptr;
  book_options.book_bin_stream = nullptr;
  fclose(file);
  return 0;
}
