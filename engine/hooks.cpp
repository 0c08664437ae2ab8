// The hooks' defaults, in force until the front end fills the record.
#include "engine/hooks.h"

#include <cstdlib>

namespace {

void LeaveWithStatus(int status) {
  fflush(stdout);
  std::exit(status);
}

int NoInputPending() { return 0; }

void IgnoreInput(int) {}

FILE* NoLogStream() { return nullptr; }

int NoBookMove(SearchBlock*, int, int) { return 0; }

}  // namespace

constinit EngineHooks engine_hooks = {LeaveWithStatus, NoInputPending, IgnoreInput,
                                      IgnoreInput,     NoLogStream,    NoBookMove};
