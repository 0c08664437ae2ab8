// Input during a search. Until the search's input handling is in place,
// pending input waits for the search to end.
#include "engine/search.h"

void PollInputDuringSearch(SearchBlock*, int) {}
