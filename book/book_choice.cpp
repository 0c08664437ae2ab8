#include "book/book.h"

// Placeholder until the book is read: no book move is ever found, so every
// search runs from the root list.
int BookChooseMove(SearchBlock*, int, int) { return 0; }
