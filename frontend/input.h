// The pending-input buffer, lines and tokens. All text input (console,
// interface, start-up file, "input" files) passes through one buffer filled
// by raw reads on the current stream's descriptor.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int kInputBufferSize = 4096;
constexpr int kTokenSlots = 512;
constexpr int kTokenSize = 128;

// Delimiter sets of the tokenizer.
constexpr const char* kMoveDelimiters = " \t;";
constexpr const char* kCommandDelimiters = " \t;=/";
constexpr const char* kFenDelimiters = " \t;=";

struct InputState {
  FILE* input_stream = nullptr;  // null means standard input
  char pending_input[kInputBufferSize] = "";
  int pending_length = 0;
  bool dropping_long_line = false;  // skipping the rest of an over-long line
  char command_buffer[kInputBufferSize] = "";
  char* tokens[kTokenSlots] = {};
  int token_count = 0;
};

extern InputState input;

bool ReadingStandardInput();
// Makes `stream` the current input stream (null: standard input).
void SetInputStream(FILE* stream);
// Allocates the token slots (once).
void AllocateTokens();

int FillInputBuffer();
// 1 a line was stored in `buffer` (kInputBufferSize bytes), 0 no complete
// line yet (only without waiting), -1 end of input.
int TakeInputLine(int wait, char* buffer);
void ClearInputBuffer();
int SplitIntoTokens(const char* text, char** slots, const char* delimiters);
int CountChar(const char* text, char c);
int MatchCommandWord(const char* command, const char* token);
int64_t ParseSizeSuffix(const char* text);
int32_t ClockTextToSeconds(const char* text);
