// The pipe loop of the referee link.
#include "epd/kit_referee.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "epd/kit_tools.h"

namespace kit {
namespace {

// Holds a dialogue of one-line records over two named pipes. RunRefereeLoop opens the output and
// then the input, sends the sign-on, and for each line received parses it, checks its command with
// RefcomCommand, calls the handler and sends any reply. The flag it returns is raised before each
// handler call and ends at 0 when the handler clears it or the link fails.
constexpr const char* kRefcomCommands[] = {"conclude", "disconnect", "execute", "fault",
                                           "inform",   "respond",    "reset"};

// Opens a named pipe; null (with a message) when the path is not one.
FILE* OpenPipe(const std::string& name, bool for_writing) {
  struct stat info;
  if (stat(name.c_str(), &info) != 0 || !S_ISFIFO(info.st_mode)) {
    printf("%s is not a named pipe.\n", name.c_str());
    return nullptr;
  }
  // Opening a FIFO this way blocks until its other end is opened, so the peer must open the two
  // pipes in the matching order.
  int fd = open(name.c_str(), (for_writing ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) {
    printf("Can't open the pipe %s.\n", name.c_str());
    return nullptr;
  }
  FILE* file = fdopen(fd, for_writing ? "w" : "r");
  // fdopen owns the descriptor only when it succeeds.
  if (!file) close(fd);
  return file;
}

bool Send(FILE* out, const EpdRecord& record) {
  std::string text = WriteEpdRecord(record) + "\n";
  // Without the flush the record could stay in the stdio buffer while both sides wait.
  return fputs(text.c_str(), out) >= 0 && fflush(out) == 0;
}

}  // namespace

std::string RefcomCommand(const EpdRecord& record) {
  const std::string* command = FirstOperand(record, "refcom");
  if (!command) return "";
  // The operand must match a listed command exactly, case included.
  for (const char* known : kRefcomCommands)
    if (*command == known) return known;
  return "";
}

int RunRefereeLoop(const std::string& base, const EpdRecord& sign_on, RefereeHandler handler) {
  if (base.empty() || base.size() > kMaxPipeBaseName) {
    printf("The pipe base name must hold 1 to %d characters.\n", int(kMaxPipeBaseName));
    return 0;
  }
  // A referee that goes away must not end the program with a signal.
  struct sigaction ignore = {}, saved;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &saved);
  int flag = 0;
  FILE* out = OpenPipe(base + ".pc0", true);
  FILE* in = out ? OpenPipe(base + ".pc1", false) : nullptr;
  if (in && Send(out, sign_on)) {
    std::string line, error;
    EpdRecord record;
    while (true) {
      if (ReadRecordLine(in, &line) <= 0) {
        printf("The referee link ended.\n");
        flag = 0;
        break;
      }
      if (!ParseEpdRecord(line, &record, &error)) {
        printf("The referee sent no EPD record: %s.\n", error.c_str());
        flag = 0;
        break;
      }
      std::string command = RefcomCommand(record);
      if (command.empty()) {
        printf("The referee sent no known refcom command.\n");
        flag = 0;
        break;
      }
      flag = 1;
      std::unique_ptr<EpdRecord> reply = handler(record, &flag);
      // A cleared flag ends the loop before the reply is sent.
      if (!flag) break;
      if (reply && !Send(out, *reply)) {
        printf("The referee link ended.\n");
        flag = 0;
        break;
      }
      // Tested after the send, so a disconnect is still answered and returns 1.
      if (command == "disconnect") break;
    }
  }
  if (in) fclose(in);
  if (out) fclose(out);
  // Comes after fclose, which may flush leftover output and raise SIGPIPE.
  sigaction(SIGPIPE, &saved, nullptr);
  return flag;
}

}  // namespace kit
