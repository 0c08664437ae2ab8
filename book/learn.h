// Learning from the results of games and from the first searches after the
// book. Placeholders until learning is built: they change nothing.
#pragma once

// Adjusts the learn values of the book moves played, from a search value
// and its depth.
void LearnBook(int search_value, int search_depth);
// Records the result of the game (`result_for_learning`) in the book, once.
void RecordResultInBook();
// Appends the last book probe to the list of book moves played.
void RecordPlayedBookMove();
