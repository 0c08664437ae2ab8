// The hash tables and the thread pool, which the evaluation reads as well
// (the pawn table, the root block). They live apart from the code that
// calls the evaluation, so that the evaluation's use of them leads nowhere
// back into the search.
#include "engine/table_state.h"
#include "engine/thread_pool.h"

TableState tables;
ThreadPool thread_pool;
