// The book and the EPD layer on their own: a program that links the book's
// and the EPD layer's libraries whole, with the engine's, but not the front
// end. It links only while no book or EPD file calls up past its hooks, and
// it shows that the hooks' defaults let both start: with no book open the
// book chooses no move, and the EPD layer starts and knows its commands.
// Exits 0 when both do.
#include <cstdio>

#include "book/book.h"
#include "engine/position.h"
#include "engine/search_block.h"
#include "engine/settings.h"
#include "epd/epd.h"
#include "test_support.h"

int main() {
  SearchBlock* root = PrepareSearchForTests();
  settings.display_mask = 0;
  if (SetUpSearchPosition(root, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1") !=
      kSetUpAccepted) {
    printf("the initial position was refused\n");
    return 1;
  }
  if (BookChooseMove(root, 1, 0) != 0) {
    printf("a book move was chosen with no book open\n");
    return 1;
  }
  GlueStartUp();
  if (!GlueIsCommand("epdhelp") || GlueIsCommand("book")) {
    printf("the EPD layer does not know its own commands\n");
    return 1;
  }
  printf("book and EPD layer run without the front end\n");
  return 0;
}
