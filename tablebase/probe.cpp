// Tablebase probe. No tablebase files are read yet: every probe finds nothing.
#include "tablebase/probe.h"

int QueryTablebase(SearchBlock*, int, int, int*) { return 0; }
