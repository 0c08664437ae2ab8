// The kit's side of the referee link: a loop over two named pipes that
// reads EPD records carrying "refcom" commands and writes the replies.
#pragma once

#include <memory>
#include <string>

#include "epd/kit_epd.h"

namespace kit {

// The longest pipe base name accepted.
constexpr size_t kMaxPipeBaseName = 200;

// Carries out one command record; may clear `flag`; returns the reply or
// null.
using RefereeHandler = std::unique_ptr<EpdRecord> (*)(const EpdRecord& command, int* flag);

// The refcom command of a record, "" when it has none or an unknown one.
std::string RefcomCommand(const EpdRecord& record);

// Opens base.pc0 (our output) and base.pc1 (our input), both of which must
// be named pipes, sends `sign_on` (a record with "refreq sign_on"), then
// runs `handler` on every command record until a successful "disconnect",
// the end of the input, a line that is no command record, or a cleared
// flag. Returns the flag.
int RunRefereeLoop(const std::string& base, const EpdRecord& sign_on, RefereeHandler handler);

}  // namespace kit
