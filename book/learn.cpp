// Learning placeholders: nothing is learned until the book learns.
#include "book/learn.h"

void LearnBook(int, int) {}
void RecordResultInBook() {}
void RecordPlayedBookMove() {}
