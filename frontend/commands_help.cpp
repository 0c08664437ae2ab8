// "help": pages through the help file "zabrel.hlp" of the working
// directory, from its start or from a topic. Topics begin at a line that
// starts with '<' and names them; each part ends at a line "<end>".
#include <cstdio>
#include <cstring>

#include "engine/regular_file.h"
#include "engine/settings.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"

namespace {

constexpr const char* kHelpFileName = "zabrel.hlp";
constexpr int kHelpPageLines = 23;
constexpr int kHelpLineSize = 128;  // the file is read 127 characters at a time

// Waits for one line after a page. Pausing only makes sense for a user at
// standard input: not for an interface (it would swallow its commands),
// a file being read, or a search that must go on. False at the end of
// input, which ends the help as well.
bool PauseForMore() {
  if (settings.xboard_mode || !ReadingStandardInput() || SearchIsBusy()) return true;
  printf("<return> for more...");
  fflush(stdout);
  char line[kInputBufferSize];
  return TakeInputLine(1, line) == 1;
}

void CutLineEnd(char* line) { line[strcspn(line, "\r\n")] = 0; }

}  // namespace

int CommandHelp(SearchBlock*) {
  // A help file that is a directory or a named pipe would print nothing or
  // wait for ever: only a regular file is read.
  RegularFileOpen why;
  FILE* file = OpenRegularFile(kHelpFileName, "r", &why);
  if (!file) {
    if (why == RegularFileOpen::kNotRegular)
      printf("ERROR.  \"%s\" is not a regular file -- help unavailable\n", kHelpFileName);
    else
      printf("ERROR.  Unable to open \"%s\" -- help unavailable\n", kHelpFileName);
    return kCommandDone;
  }
  char line[kHelpLineSize];
  if (input.token_count > 1) {
    const char* topic = input.tokens[1];
    bool found = false;
    while (!found && fgets(line, sizeof line, file)) found = line[0] == '<' && strstr(line, topic);
    // The rest of a marker line longer than one read is not help text.
    while (found && !strchr(line, '\n') && fgets(line, sizeof line, file)) {
    }
    if (!found) {
      printf("Sorry, no help available for \"%s\"\n", topic);
      fclose(file);
      return kCommandDone;
    }
  }
  int printed = 0;
  while (fgets(line, sizeof line, file)) {
    CutLineEnd(line);
    if (strcmp(line, "<end>") == 0) break;
    printf("%s\n", line);
    if (++printed % kHelpPageLines == 0 && !PauseForMore()) break;
  }
  fclose(file);
  return kCommandDone;
}
