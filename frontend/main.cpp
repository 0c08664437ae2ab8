// The zabrel program.
#include <csignal>

#include "frontend/startup.h"

int main(int argc, char** argv) {
  // A write past the file-size limit fails like a write to a full disk and
  // is reported where it happens, instead of ending the program unseen
  // with a half-written file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  Main(argc, argv);
}
