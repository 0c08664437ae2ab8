// Building book files from PGN games.
#include "book/book_build.h"

#include "engine/print.h"

BookBuildLimits book_build_limits;

int CompareBookKeys(const void* a, const void* b) {
  const uint64_t x = static_cast<const BookSortRecord*>(a)->key, y = static_cast<const BookSortRecord*>(b)->key;
  return x < y ? -1 : x > y;
}

int BuildBookFromPgn(SearchBlock*, const char*, const char*, int, int, double) {
  LevelPrint(kPrintAlways, "book building is not available yet\n");
  return 0;
}
