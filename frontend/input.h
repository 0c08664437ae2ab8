// The pending-input buffer, lines and tokens. All text input (console,
// interface, start-up file, "input" files) passes through one buffer filled
// by raw reads on the current stream's descriptor.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int kInputBufferSize = 4096;
constexpr int kTokenSlots = 512;
constexpr int kTokenSize = 128;
// The longest line that the pending buffer can hold with its newline and
// terminator; longer lines are dropped with a message.
constexpr int kLongestInputLine = kInputBufferSize - 2;

// The most input files that can follow each other, each opened by an
// "input" line of the one before, before input goes back to standard input.
constexpr int kInputFileChainLimit = 64;

// Delimiter sets of the tokenizer.
constexpr const char* kMoveDelimiters = " \t;";
constexpr const char* kCommandDelimiters = " \t;=/";
constexpr const char* kFenDelimiters = " \t;=";

struct InputState {
  FILE* input_stream = nullptr;  // null means standard input
  // The files that "input" lines have opened one after another since the
  // last line taken from standard input.
  int input_file_chain = 0;
  char pending_input[kInputBufferSize] = "";
  // For each pending byte, 1 when it was read from standard input.
  char pending_from_stdin[kInputBufferSize] = {};
  int pending_length = 0;
  // Standard-input text read ahead before an input file was opened: it is
  // taken after the file's lines, before anything new is read.
  char stashed_input[kInputBufferSize] = "";
  int stashed_length = 0;
  bool dropping_long_line = false;  // skipping the rest of an over-long line
  // 1 when the last line that TakeInputLine took came wholly from
  // standard input.
  int last_line_from_stdin = 0;
  // Set by the caller just before InterpretCommand when the line in the
  // command buffer was typed at standard input; InterpretCommand clears it
  // on entry, so lines that commands build or read from files never carry
  // it. Only such lines may run a shell escape.
  int command_from_stdin = 0;
  char command_buffer[kInputBufferSize] = "";
  char* tokens[kTokenSlots] = {};
  int token_count = 0;
  // The length each token of the last split into `tokens` had before it
  // was cut to its slot.
  int token_lengths[kTokenSlots] = {};
};

extern InputState input;

bool ReadingStandardInput();
// Makes `stream` the current input stream (null: standard input). Lines
// already read from standard input wait until the file has been read.
void SetInputStream(FILE* stream);
// Allocates the token slots (once).
void AllocateTokens();

int FillInputBuffer();
// 1 a line was stored in `buffer` (kInputBufferSize bytes), 0 no complete
// line yet (only without waiting), -1 end of input.
int TakeInputLine(int wait, char* buffer);
void ClearInputBuffer();
// Splits `text` into at most `slot_count` slots of kTokenSize bytes each.
int SplitIntoTokens(const char* text, char** slots, const char* delimiters, int slot_count = kTokenSlots);
// The delimiters of a command line: a line with seven or more '/' is FEN
// text and keeps its slashes.
const char* CommandLineDelimiters(const char* line);
// Splits the command buffer into the token slots and stores the count.
int SplitCommandBuffer(const char* delimiters);
// True when token `token` of the last split, a file name, was longer than
// its slot could hold: the message names the limit and the command must
// open nothing.
bool FileNameTokenRefused(int token);
int CountChar(const char* text, char c);
int MatchCommandWord(const char* command, const char* token);
int64_t ParseSizeSuffix(const char* text);
int32_t ClockTextToSeconds(const char* text);
// The leading decimal number of a text (optional sign), held to the 32-bit
// range; 0 when the text does not begin with a number.
int32_t TextToInt(const char* text);
