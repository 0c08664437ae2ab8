// The split offer of the parallel search. Until helper threads search shared
// nodes, every offer is declined and the node searches its own moves.
#include "engine/split.h"

int OfferSplit(SearchBlock*) { return 0; }
