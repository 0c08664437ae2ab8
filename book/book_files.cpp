#include "book/book.h"

BookFiles book_files;

// Placeholder until the book files are read: there are no books.
void OpenBookFiles() {}
