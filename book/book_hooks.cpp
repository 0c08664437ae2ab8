/*
 * Gives the hooks defaults that can be called without a null check.
 */
#include "book/book_hooks.h"

namespace {

int NoScan(FILE*, int) { return kPgnEnd; }
int NoMove(SearchBlock*, const char*, int, int) { return 0; }
const char* NoWord() { return ""; }
int NoPlayValue() { return 0; }

}  // namespace

BookHooks book_hooks = {NoScan, NoMove, NoWord, NoPlayValue};
