#include "book/book.h"

// Placeholder until the book files are read: there are no books.
void OpenBookFiles() {}
