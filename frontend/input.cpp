// Input buffer, lines and tokens.
#include "frontend/input.h"

#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/paths.h"
#include "engine/print.h"
#include "frontend/startup.h"

InputState input;

namespace {

constexpr int kReadBlock = 2048;

int InputDescriptor() { return input.input_stream ? fileno(input.input_stream) : 0; }

// Readiness of the current stream without waiting. Files are always ready.
bool StreamHasInput() {
  if (input.input_stream || input.stashed_length > 0) return true;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(0, &readable);
  timeval no_wait = {0, 0};
  return select(1, &readable, nullptr, nullptr, &no_wait) > 0;
}

// The first newline of the pending text; text after a stray NUL byte is
// still searched, so such a line cannot block the lines behind it.
char* PendingNewline() {
  return static_cast<char*>(memchr(input.pending_input, '\n', size_t(input.pending_length)));
}

// Removes the first `count` pending bytes, keeping the rest at the front.
void DropPendingBytes(int count) {
  int rest = input.pending_length - count;
  memmove(input.pending_input, input.pending_input + count, size_t(rest));
  memmove(input.pending_from_stdin, input.pending_from_stdin + count, size_t(rest));
  input.pending_length = rest;
  input.pending_input[rest] = 0;
}

// Drops the text of an over-long line up to its newline. Returns true when
// the newline was found (the rest of the buffer is kept).
bool DropLongLineText() {
  char* newline = PendingNewline();
  if (!newline) {
    input.pending_length = 0;
    input.pending_input[0] = 0;
    return false;
  }
  DropPendingBytes(int(newline + 1 - input.pending_input));
  input.dropping_long_line = false;
  return true;
}

// Appends bytes that did not come from a read (a stream's missing last
// newline) to the pending text.
void AppendPendingByte(char c, bool from_stdin) {
  input.pending_input[input.pending_length] = c;
  input.pending_from_stdin[input.pending_length] = from_stdin ? 1 : 0;
  input.pending_input[++input.pending_length] = 0;
}

}  // namespace

bool ReadingStandardInput() { return input.input_stream == nullptr; }

void SetInputStream(FILE* stream) {
  if (!input.input_stream && stream && input.pending_length > 0) {
    // Set standard input's read-ahead aside (an input file opened from an
    // input file keeps the stash it has).
    memcpy(input.stashed_input, input.pending_input, size_t(input.pending_length));
    input.stashed_length = input.pending_length;
    input.pending_length = 0;
    input.pending_input[0] = 0;
  }
  if (input.input_stream && input.input_stream != stream) fclose(input.input_stream);
  input.input_stream = stream;
}

void AllocateTokens() {
  for (char*& slot : input.tokens) {
    if (slot) continue;
    slot = static_cast<char*>(calloc(kTokenSize, 1));
    if (!slot) {
      printf("ERROR  unable to allocate the token buffers, exiting\n");
      exit(1);
    }
  }
}

int FillInputBuffer() {
  if (input.pending_length >= kInputBufferSize - 1) {
    // Whole lines are waiting: nothing more is read until they are taken.
    if (PendingNewline()) return 1;
    // A line that fills the whole buffer without a newline is dropped, so
    // that reads never write past its end.
    LevelPrint(kPrintAlways, "ERROR  input line longer than %d characters ignored\n", kLongestInputLine);
    input.dropping_long_line = true;
    DropLongLineText();
  }
  int room = kInputBufferSize - 1 - input.pending_length;
  if (ReadingStandardInput() && input.stashed_length > 0) {
    // Standard input's read-ahead comes back before anything new is read.
    int count = input.stashed_length < room ? input.stashed_length : room;
    memcpy(input.pending_input + input.pending_length, input.stashed_input, size_t(count));
    memset(input.pending_from_stdin + input.pending_length, 1, size_t(count));
    memmove(input.stashed_input, input.stashed_input + count, size_t(input.stashed_length - count));
    input.stashed_length -= count;
    input.pending_length += count;
    input.pending_input[input.pending_length] = 0;
    return 1;
  }
  if (room > kReadBlock) room = kReadBlock;
  ssize_t got;
  while ((got = read(InputDescriptor(), input.pending_input + input.pending_length, size_t(room))) < 0) {
    if (errno == EINTR) continue;
    if (ReadingStandardInput()) {
      LevelPrint(kPrintAlways, "ERROR!  input I/O stream is unreadable, exiting.\n");
      ExitProgram(1);
    }
    // A file that cannot be read (a directory, a device error) ends like
    // a file that has ended: input goes back to standard input.
    LevelPrint(kPrintAlways, "ERROR  input file is unreadable, reading standard input again\n");
    got = 0;
    break;
  }
  if (got == 0) {
    // The last line of a stream ends with the stream, newline or not: a
    // file's is never glued onto the next stream's first line, and the
    // last command piped to standard input is not lost. An over-long line
    // being dropped ends here too.
    if (input.dropping_long_line)
      input.dropping_long_line = false;
    else if (input.pending_length > 0 && input.pending_input[input.pending_length - 1] != '\n')
      AppendPendingByte('\n', ReadingStandardInput());
    if (!ReadingStandardInput()) SetInputStream(nullptr);
    return 0;
  }
  memset(input.pending_from_stdin + input.pending_length, ReadingStandardInput() ? 1 : 0, size_t(got));
  input.pending_length += int(got);
  input.pending_input[input.pending_length] = 0;
  if (input.dropping_long_line) DropLongLineText();
  return 1;
}

int TakeInputLine(int wait, char* buffer) {
  buffer[0] = 0;
  input.last_line_from_stdin = 0;
  char* newline = PendingNewline();
  if (!newline) {
    if (wait) {
      while (!(newline = PendingNewline()))
        if (FillInputBuffer() == 0 && !(newline = PendingNewline())) return -1;
    } else {
      if (!StreamHasInput()) return 0;
      int filled = FillInputBuffer();
      newline = PendingNewline();
      if (!newline) return filled ? 0 : -1;
    }
  }
  int length = int(newline - input.pending_input);
  memcpy(buffer, input.pending_input, size_t(length));
  buffer[length] = 0;
  if (char* cr = strchr(buffer, '\r')) *cr = ' ';
  input.last_line_from_stdin = memchr(input.pending_from_stdin, 0, size_t(length) + 1) == nullptr ? 1 : 0;
  // A line from standard input ends any chain of input files: the file
  // whose last line inputs the next one has ended by then, so the chain
  // cannot end when the stream falls back.
  if (input.last_line_from_stdin) input.input_file_chain = 0;
  DropPendingBytes(length + 1);
  return 1;
}

void ClearInputBuffer() {
  input.pending_input[0] = 0;
  input.pending_length = 0;
  input.dropping_long_line = false;
}

// Tokens longer than 127 characters are cut; a line of more tokens than
// slots keeps the first ones. A split into the command tokens records the
// uncut lengths, so that a cut file name is refused, never used.
int SplitIntoTokens(const char* text, char** slots, const char* delimiters, int slot_count) {
  int* lengths = slots == input.tokens ? input.token_lengths : nullptr;
  char copy[kInputBufferSize];
  snprintf(copy, sizeof copy, "%s", text);
  for (int i = 0; i < slot_count; i++) slots[i][0] = 0;
  int count = 0;
  const char* p = copy;
  while (*p && count < slot_count) {
    while (*p && strchr(delimiters, *p)) p++;
    if (!*p) break;
    const char* start = p;
    while (*p && !strchr(delimiters, *p)) p++;
    size_t length = size_t(p - start);
    if (lengths) lengths[count] = int(length);
    if (length > kTokenSize - 1) length = kTokenSize - 1;
    memcpy(slots[count], start, length);
    slots[count][length] = 0;
    count++;
  }
  return count;
}

const char* CommandLineDelimiters(const char* line) {
  return CountChar(line, '/') >= 7 ? kFenDelimiters : kCommandDelimiters;
}

int SplitCommandBuffer(const char* delimiters) {
  input.token_count = SplitIntoTokens(input.command_buffer, input.tokens, delimiters);
  return input.token_count;
}

static_assert(kTokenSize - 1 == int(kLongestFileName), "a file name fills a token slot");

bool FileNameTokenRefused(int token) {
  return token < input.token_count && !FileNameFits(size_t(input.token_lengths[token]));
}

int CountChar(const char* text, char c) {
  int count = 0;
  for (; *text; text++) count += *text == c;
  return count;
}

int MatchCommandWord(const char* command, const char* token) {
  return strncmp(command, token, strlen(token)) == 0;
}

int32_t TextToInt(const char* text) {
  long long n = strtoll(text, nullptr, 10);
  if (n > INT32_MAX) return INT32_MAX;
  if (n < INT32_MIN) return INT32_MIN;
  return int32_t(n);
}

int64_t ParseSizeSuffix(const char* text) {
  int64_t n = TextToInt(text);
  if (strchr(text, 'K') || strchr(text, 'k')) n *= 1024;
  if (strchr(text, 'M') || strchr(text, 'm')) n *= 1048576;
  return n;
}

// Fields are held below 2^31 seconds so that no text can overflow them.
int32_t ClockTextToSeconds(const char* text) {
  int64_t field = 0, total = 0;
  for (; *text; text++) {
    if (*text >= '0' && *text <= '9')
      field = 10 * field + (*text - '0');
    else if (*text == ':') {
      total = 60 * total + field;
      field = 0;
    } else
      LevelPrint(kPrintAlways, "illegal character in time, please re-enter\n");
    if (field > INT32_MAX) field = INT32_MAX;
    if (total > INT32_MAX) total = INT32_MAX;
  }
  int64_t seconds = 60 * total + field;
  return seconds > INT32_MAX ? INT32_MAX : int32_t(seconds);
}
