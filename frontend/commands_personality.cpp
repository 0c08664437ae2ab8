// The "personality" command: lists, sets, saves and loads the terms of the
// personality table, and the personality files, which are command lines.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "engine/paths.h"
#include "engine/print.h"
#include "engine/regular_file.h"
#include "engine/settings.h"
#include "eval/eval.h"
#include "eval/personality.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/startup.h"

namespace {

constexpr const char* kDefaultPersonalityFile = "zabrel.zpf";
constexpr int kMostRowValues = 256;  // a row of four boards

struct FileName {
  char text[kInputBufferSize];
};

// The name as typed, with ".zpf" added unless it holds ".zpf" already.
FileName PersonalityFileName(const char* typed) {
  FileName name;
  snprintf(name.text, sizeof name.text, "%s%s", typed, strstr(typed, ".zpf") ? "" : ".zpf");
  return name;
}

bool IsTermRow(int row) {
  return row >= 0 && row < kPersonalityRows && personality_table[row].title && personality_table[row].values;
}

// The message for a value outside its row's range: the row, which value,
// the range and the text given.
void RefuseValue(int row_number, int index, PersonalityRange range, const char* text) {
  const PersonalityRow& row = personality_table[row_number];
  int title_length = int(strlen(row.title));
  while (title_length > 0 && row.title[title_length - 1] == ' ') title_length--;
  const char* which = row.display_type == kDisplaySidePair ? (index == 0 ? "black's value" : "white's value")
                      : row.count > 1                      ? "values"
                                                           : "a value";
  LevelPrint(kPrintAlways,
             "ERROR.  evaluation term %d (%.*s) takes %s from %d to %d, not \"%s\"; nothing changed\n",
             row_number, title_length, row.title, which, range.low, range.high, text);
}

// Sets row `row_number` from `given` value texts; reports and changes
// nothing when the row is no term, the number of values is wrong or a
// value lies outside the row's range.
void SetTerm(int row_number, int given, char* const* values) {
  if (!IsTermRow(row_number)) {
    LevelPrint(kPrintAlways, "ERROR.  evaluation term %d is not defined\n", row_number);
    return;
  }
  const PersonalityRow& row = personality_table[row_number];
  if (row.count == 0) {
    // A row of one value takes exactly one: none given is no value 0.
    if (given != 1) {
      printf("this eval term requires exactly 1 value.\n");
      return;
    }
  } else if (given != row.count || given > kMostRowValues) {
    printf("this eval term (%s [%d]) requires exactly %d values, found %d.\n", row.title, row_number,
           row.count, given);
    return;
  }
  // Every value is checked before any is stored: a row with one value
  // outside its range is refused whole.
  int32_t taken[kMostRowValues];
  for (int i = 0; i < given; i++) {
    taken[i] = TextToInt(values[i]);
    PersonalityRange range = PersonalityValueRange(row_number, i);
    if (taken[i] < range.low || taken[i] > range.high) {
      RefuseValue(row_number, i, range, values[i]);
      return;
    }
  }
  for (int i = 0; i < given; i++) row.values[i] = taken[i];
  BuildKingSafetyTable();
}

void SaveRows(FILE* file) {
  fprintf(file, "# Zabrel v%s personality file\n", kVersionText);
  for (int n = 0; n < kPersonalityRows; n++) {
    if (!IsTermRow(n)) continue;
    const PersonalityRow& row = personality_table[n];
    if (row.count <= 1) {
      fprintf(file, "personality %3d %7d\n", n, row.values[0]);
      continue;
    }
    fprintf(file, "personality %3d ", n);
    for (int i = 0; i < row.count; i++) fprintf(file, "%d ", row.values[i]);
    fprintf(file, "\n");
  }
  fprintf(file, "exit\n");
}

// The file is written beside its place and renamed into it, so that a
// failed save never leaves half a file where a good one was.
void SaveFile(const char* typed) {
  FileName name = PersonalityFileName(typed);
  char aside[kInputBufferSize + 16];
  snprintf(aside, sizeof aside, "%s.%d.new", name.text, int(getpid()));
  FILE* file = fopen(aside, "w");
  if (!file) {
    printf("ERROR.  Unable to open %s for writing\n", typed);
    return;
  }
  printf("saving to file \"%s\"\n", name.text);
  SaveRows(file);
  bool written = !ferror(file);
  written = fclose(file) == 0 && written;
  if (!written || rename(aside, name.text) != 0) {
    remove(aside);
    printf("ERROR.  Unable to write %s\n", name.text);
  }
}

// The number of the chain test that a line's first word selects.
int LineCommandNumber(const char* line) {
  char* slots[kTokenSlots];
  static char storage[kTokenSlots][kTokenSize];
  for (int i = 0; i < kTokenSlots; i++) slots[i] = storage[i];
  int count = SplitIntoTokens(line, slots, kCommandDelimiters);
  return CommandChainNumber(count, slots);
}

int WordCommandNumber(const char* word) {
  char text[kTokenSize];
  snprintf(text, sizeof text, "%s", word);
  char* slots[] = {text};
  return CommandChainNumber(1, slots);
}

// A line of the default file: only "personality <row> <values>" lines set
// anything; blank lines, comments and "exit" pass.
void RunTermLine(const char* line, const char* file_name) {
  static char storage[kTokenSlots][kTokenSize];
  char* tokens[kTokenSlots];
  for (int i = 0; i < kTokenSlots; i++) tokens[i] = storage[i];
  int count = SplitIntoTokens(line, tokens, kFenDelimiters);
  if (count == 0 || tokens[0][0] == '#') return;
  bool term_line = count >= 2 && strcmp(tokens[0], "personality") == 0 && strcmp(tokens[1], "list") != 0 &&
                   strcmp(tokens[1], "load") != 0 && strcmp(tokens[1], "save") != 0;
  if (!term_line) {
    printf("ERROR.  \"%s\" in %s ignored: this file may only set personality terms\n", line, file_name);
    return;
  }
  SetTerm(TextToInt(tokens[1]), count - 2, tokens + 2);
}

enum class LoadMode { kAnyCommand, kTermsOnly };

// Runs the lines of a personality file. Each line is cut at its end and at
// a first "->" (a note), a carriage return reads as a blank; "exit" ends
// the file.
void LoadFile(SearchBlock* block, const char* typed, LoadMode mode) {
  FileName name = PersonalityFileName(typed);
  if (modes.loading_personality) {
    printf("ERROR.  personality file %s not loaded: a personality file is being loaded already\n", name.text);
    return;
  }
  LevelPrint(kPrintGeneral, "Loading personality file %s\n", name.text);
  // The default file is found, not named, and must never block the
  // start-up (a named pipe would); a named file is opened as it is.
  FILE* file = mode == LoadMode::kTermsOnly ? OpenRegularFile(name.text, "r") : fopen(name.text, "r");
  if (!file) return;
  if (!IsRegularFile(file)) {
    fclose(file);
    printf("file %s is not a regular file.\n", name.text);
    return;
  }
  modes.loading_personality = 1;
  const int exit_number = WordCommandNumber("exit");
  char line[kInputBufferSize];
  while (fgets(line, sizeof line, file)) {
    size_t length = strlen(line);
    if (length > 0 && line[length - 1] != '\n' && !feof(file)) {
      // Longer than the command buffer: reported and passed over whole.
      int c;
      while ((c = fgetc(file)) != EOF && c != '\n') {
      }
      printf("ERROR.  line longer than %d characters in %s ignored\n", kLongestInputLine, name.text);
      continue;
    }
    line[strcspn(line, "\n")] = 0;
    if (char* note = strstr(line, "->")) *note = 0;
    for (char* p = line; *p; p++)
      if (*p == '\r') *p = ' ';
    if (mode == LoadMode::kTermsOnly) {
      if (LineCommandNumber(line) == exit_number) break;
      RunTermLine(line, name.text);
      continue;
    }
    bool ends_file = LineCommandNumber(line) == exit_number;
    if (InterpretLine(block, line) == kCommandNotCommand)
      printf("ERROR.  \"%s\" in %s is not a command\n", line, name.text);
    if (ends_file) break;
  }
  modes.loading_personality = 0;
  fclose(file);
}

}  // namespace

// "personality list", "personality load <file>", "personality save <file>"
// or "personality <row> <values...>". Changes wait until no search runs
// (the interpreter refuses them while busy).
int CommandPersonality(SearchBlock* block) {
  if (input.token_count == 2 && strcmp(input.tokens[1], "list") == 0) {
    ListPersonality();
    return kCommandDone;
  }
  if (input.token_count >= 3 && strcmp(input.tokens[1], "load") == 0) {
    if (FileNameTokenRefused(2)) return kCommandDone;
    FileName typed;
    snprintf(typed.text, sizeof typed.text, "%s", input.tokens[2]);
    LoadFile(block, typed.text, LoadMode::kAnyCommand);
    return kCommandDone;
  }
  if (input.token_count == 3 && strcmp(input.tokens[1], "save") == 0) {
    if (FileNameTokenRefused(2)) return kCommandDone;
    SaveFile(input.tokens[2]);
    return kCommandDone;
  }
  int row = input.token_count > 1 ? TextToInt(input.tokens[1]) : 0;
  SetTerm(row, input.token_count > 2 ? input.token_count - 2 : 0, input.tokens + 2);
  return kCommandDone;
}

void LoadDefaultPersonality(SearchBlock* block) {
  RegularFileOpen why;
  FILE* file = OpenRegularFile(kDefaultPersonalityFile, "r", &why);
  if (why == RegularFileOpen::kNotRegular)
    printf("ERROR.  personality file %s is not a regular file, skipped\n", kDefaultPersonalityFile);
  if (!file) return;
  fclose(file);
  LevelPrint(kPrintAlways, "using default personality file \"%s\"\n", kDefaultPersonalityFile);
  LoadFile(block, kDefaultPersonalityFile, LoadMode::kTermsOnly);
}
