// The speech program "./speak", run with one word when speech is on.
#include "engine/settings.h"
#include "frontend/child_process.h"
#include "frontend/game_flow.h"

// The word is handed over as one argument, without a shell, so no text of
// a move or a command can become a command line. A missing or failing
// program is not an error.
void Speak(const char* word) {
  if (!settings.speech_on || !word) return;
  while (*word == ' ') word++;
  const char* const arguments[] = {"./speak", word, nullptr};
  RunAndWait("./speak", arguments);
}
