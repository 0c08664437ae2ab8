// Pondering: searching the predicted reply while the opponent thinks.
#pragma once

// Ponders for the program while `wtm` (the opponent) is to move. 0 no
// pondering took place; 1 the predicted move was played and the search
// finished; 2 the search finished before the opponent moved; 3 a command
// line stopped the search (it is in the command buffer); 4 the predicted
// move was played and then a command line stopped the search.
int PonderOpponentMove(int wtm);
