// The book settings commands: "bookw" (the weights of the book choice),
// "mode" (tournament, normal and match play) and "learn".
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "engine/print.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "engine/settings.h"

// "bookw [freq|eval|learn <weight>]".
int CommandBookw(SearchBlock*) {
  if (input.token_count < 2) {
    LevelPrint(kPrintGeneral, "frequency (freq)..............%4.2f\n", double(settings.bookw_freq));
    LevelPrint(kPrintGeneral, "static evaluation (eval)......%4.2f\n", double(settings.bookw_eval));
    LevelPrint(kPrintGeneral, "learning (learn)..............%4.2f\n", double(settings.bookw_learn));
    return kCommandDone;
  }
  const char* name = input.tokens[1];
  float* weight = strcmp(name, "freq") == 0    ? &settings.bookw_freq
                  : strcmp(name, "eval") == 0  ? &settings.bookw_eval
                  : strcmp(name, "learn") == 0 ? &settings.bookw_learn
                                               : nullptr;
  if (weight && input.token_count > 2) {
    // A weight that is no finite number would make every sort value
    // meaningless; it reads as 0.
    const double value = strtod(input.tokens[2], nullptr);
    *weight = (value > -1e6 && value < 1e6) ? float(value) : 0.0f;
  }
  return kCommandDone;
}

// "mode [normal|tournament|match]".
int CommandMode(SearchBlock*) {
  if (input.token_count < 2) {
    printf(settings.tournament_mode ? "tournament mode.\n" : "normal mode.\n");
    return kCommandDone;
  }
  const char* mode = input.tokens[1];
  if (strcmp(mode, "tournament") == 0) {
    settings.tournament_mode = 1;
    printf("use 'settc' command if a game is restarted after Zabrel\n");
    printf("has been terminated for any reason.\n");
    printf("tournament mode.\n");
    return kCommandDone;
  }
  if (strcmp(mode, "match") == 0) {
    settings.tournament_mode = 0;
    settings.bookw_freq = 0.2f;
    settings.bookw_eval = 0.1f;
    settings.bookw_learn = 1.0f;
    printf("normal mode.\n");
    return kCommandDone;
  }
  if (strcmp(mode, "normal") != 0) printf("usage:  mode normal|tournament|match\n");
  settings.tournament_mode = 0;
  settings.bookw_freq = 1.0f;
  settings.bookw_eval = 0.5f;
  settings.bookw_learn = 1.0f;
  printf("normal mode.\n");
  return kCommandDone;
}

// "learn clear" or "learn <n>".
int CommandLearn(SearchBlock*) {
  if (input.token_count != 2) return kCommandDone;
  if (MatchCommandWord("clear", input.tokens[1])) {
    ClearBookLearnValues();
    return kCommandDone;
  }
  settings.book_learning = TextToInt(input.tokens[1]);
  LevelPrint(kPrintGeneral, settings.book_learning ? "book learning enabled\n" : "book learning disabled\n");
  return kCommandDone;
}
