/*
 * Forks a child that becomes the given program while the parent blocks until it ends.
 */
#include "frontend/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

bool RunAndWait(const char* path, const char* const arguments[]) {
  fflush(stdout);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    signal(SIGXFSZ, SIG_DFL);
    execv(path, const_cast<char* const*>(arguments));
    // Runs only after execv fails; a successful execv never returns.
    _exit(127);
  }
  int status;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}
