// Pondering placeholder: until pondering is built there is never anything
// to ponder, and the main loop goes straight to reading.
#include "frontend/ponder.h"

int PonderOpponentMove(int) { return 0; }
