// The speech program "./speak", run with one word when speech is on.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "engine/settings.h"
#include "frontend/game_flow.h"

// The word is handed over as one argument, without a shell, so no text of
// a move or a command can become a command line. A missing or failing
// program is not an error.
void Speak(const char* word) {
  if (!settings.speech_on || !word) return;
  while (*word == ' ') word++;
  fflush(stdout);
  pid_t child = fork();
  if (child < 0) return;
  if (child == 0) {
    signal(SIGXFSZ, SIG_DFL);  // ignored by the program, not by its helpers
    execl("./speak", "./speak", word, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}
