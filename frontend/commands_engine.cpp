// Commands that hand over to the tools of other subsystems: test suites,
// the evaluation test and its breakdown, and the book command.
#include <cstdio>
#include <cstring>

#include "engine/search_state.h"
#include "engine/settings.h"
#include "frontend/commands.h"
#include "frontend/game_flow.h"
#include "frontend/game_snapshot.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"

namespace {

// The tools run lines through the interpreter, which overwrites the
// tokens: they get their own copy of the file name.
struct FileName {
  char text[kTokenSize];
};

FileName CopyFileName(const char* token) {
  FileName name;
  snprintf(name.text, sizeof name.text, "%s", token);
  return name;
}

}  // namespace

// "test <file> [exitcnt]": the tokens keep '/' (file paths).
int CommandTestWord(SearchBlock* block) {
  if (input.token_count < 2) {
    printf("usage:  test <filename> [exitcnt]\n");
    return kCommandDone;
  }
  if (FileNameTokenRefused(1)) return kCommandDone;
  if (input.token_count > 2) settings.test_exit_count = TextToInt(input.tokens[2]);
  FileName name = CopyFileName(input.tokens[1]);
  CommandTest(block, name.text);
  ForgetPrediction();
  return kCommandDone;
}

int CommandEvtestWord(SearchBlock* block) {
  if (input.token_count < 2) {
    printf("usage:  evtest <filename>\n");
    return kCommandDone;
  }
  if (FileNameTokenRefused(1)) return kCommandDone;
  FileName name = CopyFileName(input.tokens[1]);
  CommandEvtest(block, name.text);
  ForgetPrediction();
  return kCommandDone;
}

// "book ..." and "<word> create ...": '=' and '/' stay inside the tokens.
// Building a book replays the file's games on the root block; the game in
// progress is given back afterwards.
int CommandBookWord(SearchBlock* block) {
  SplitCommandBuffer(" \t;");
  if (input.token_count < 2 || strcmp(input.tokens[1], "create") != 0) {
    CommandBook(block, input.token_count, input.tokens);
    return kCommandDone;
  }
  static SavedGame saved;
  SaveGame(block, saved);
  CommandBook(block, input.token_count, input.tokens);
  RestoreGame(block, saved);
  return kCommandDone;
}

int CommandScoreWord(SearchBlock* block) {
  CommandScore(block);
  return kCommandDone;
}
