// The book commands: "book" (switching the books off and on, the options of
// the move choice, and "<name> create" to build a book file), "bookw" (the
// weights of the book choice), "mode" (tournament, normal and match play)
// and "learn".
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "book/book_build.h"
#include "book/book_records.h"
#include "engine/print.h"
#include "engine/settings.h"
#include "frontend/arguments.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"

// "bookw [freq|eval|learn <weight>]".
int CommandBookw(SearchBlock*) {
  // Without a name the command only reports the three weights in force.
  if (input.token_count < 2) {
    LevelPrint(kPrintGeneral, "frequency (freq)..............%4.2f\n", double(book_options.bookw_freq));
    LevelPrint(kPrintGeneral, "static evaluation (eval)......%4.2f\n", double(book_options.bookw_eval));
    LevelPrint(kPrintGeneral, "learning (learn)..............%4.2f\n", double(book_options.bookw_learn));
    return kCommandDone;
  }
  const char* name = input.tokens[1];
  // Picks the setting to write through a pointer, so the checked assignment below serves all three
  // names. An unknown name leaves the pointer null, and the line then changes nothing.
  float* weight = strcmp(name, "freq") == 0    ? &book_options.bookw_freq
                  : strcmp(name, "eval") == 0  ? &book_options.bookw_eval
                  : strcmp(name, "learn") == 0 ? &book_options.bookw_learn
                                               : nullptr;
  // A name without a weight changes nothing either. The bounds are exclusive: 1000000 reads as 0,
  // and so does a NaN, because both comparisons are false for it.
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
  // This branch returns before the book weights are touched, so those set by an earlier "mode
  // match" or "bookw" stay in force.
  if (strcmp(mode, "tournament") == 0) {
    settings.tournament_mode = 1;
    printf("use 'settc' command if a game is restarted after Zabrel\n");
    printf("has been terminated for any reason.\n");
    printf("tournament mode.\n");
    return kCommandDone;
  }
  // Match play makes the learned results dominate the book choice: learning keeps the weight 1.0
  // while frequency drops to 0.2 and evaluation to 0.1. Tournament mode is switched off as well.
  if (strcmp(mode, "match") == 0) {
    settings.tournament_mode = 0;
    book_options.bookw_freq = 0.2f;
    book_options.bookw_eval = 0.1f;
    book_options.bookw_learn = 1.0f;
    printf("normal mode.\n");
    return kCommandDone;
  }
  if (strcmp(mode, "normal") != 0) printf("usage:  mode normal|tournament|match\n");
  settings.tournament_mode = 0;
  // Puts back what match play lowered, frequency from 0.2 to 1.0 and evaluation from 0.1 to 0.5.
  // Weights given through "bookw" are overwritten too.
  book_options.bookw_freq = 1.0f;
  book_options.bookw_eval = 0.5f;
  book_options.bookw_learn = 1.0f;
  printf("normal mode.\n");
  return kCommandDone;
}

// "learn clear" or "learn <n>".
int CommandLearn(SearchBlock*) {
  if (input.token_count != 2) return kCommandDone;
  // The word is tested before the argument is read as a number. Clearing returns at once, so it
  // leaves the learning switch as it was.
  if (MatchCommandWord("clear", input.tokens[1])) {
    ClearBookLearnValues();
    return kCommandDone;
  }
  // Zero disables learning; any other number enables it and is stored as given.
  book_options.book_learning = TextToInt(input.tokens[1]);
  LevelPrint(kPrintGeneral,
             book_options.book_learning ? "book learning enabled\n" : "book learning disabled\n");
  return kCommandDone;
}

namespace {

// Wins may be asked to outnumber losses a hundred times over, no more.
constexpr double kWinLosePercentMax = 10000.0;

// Builds a book from "<binfile> create <pgn-filename> maxply [minplay] [win/lose %]", tokens 0 to
// 5 in that order. All refusals come before the build starts, so a bad line leaves no partly
// written book.
void CommandBookCreate(SearchBlock* block, int count, char** tokens) {
  if (count < 4) {
    LevelPrint(kPrintAlways, "usage:  <binfile> create <pgn-filename> ");
    LevelPrint(kPrintAlways, "maxply [minplay] [win/lose %%]\n");
    return;
  }
  if (FileNameTokenRefused(0) || FileNameTokenRefused(2)) return;
  char output_name[kBookNameSize];
  // A name without ".bin" gets it appended: "games" becomes "games.bin", while "games.bin" stays
  // as it is.
  const char* suffix = strstr(tokens[0], ".bin") ? "" : ".bin";
  // snprintf returns the length the whole name needs, so a result equal to the buffer size already
  // means that it was cut. Going on would build a file under a different name.
  if (snprintf(output_name, sizeof output_name, "%s%s", tokens[0], suffix) >= int(sizeof output_name)) {
    LevelPrint(kPrintAlways, "ERROR!  book file name too long.\n");
    return;
  }
  // Every number is checked before anything is opened: a value that is no
  // number or lies outside its range builds nothing.
  int64_t max_ply = 0, min_play = 0;
  double win_lose_percent = 0.0;
  // The upper limit INT32_MAX keeps the later conversion to int from changing the value.
  if (!ReadWholeInteger(tokens[3], 1, INT32_MAX, &max_ply)) {
    RefuseArgument("maxply", "a whole number from 1 to 2147483647", tokens[3]);
    return;
  }
  // An optional number is read only when its token is present; otherwise it keeps the 0 it was
  // initialised with.
  if (count > 4 && !ReadWholeInteger(tokens[4], 0, INT32_MAX, &min_play)) {
    RefuseArgument("minplay", "a whole number from 0 to 2147483647", tokens[4]);
    return;
  }
  if (count > 5 && !ReadDecimal(tokens[5], 0.0, kWinLosePercentMax, &win_lose_percent)) {
    RefuseArgument("the win/lose percentage", "a number from 0 to 10000", tokens[5]);
    return;
  }
  // The builder takes the win/lose figure as a ratio: 50 percent becomes 0.5, and the maximum of
  // 10000 becomes 100.0.
  BuildBookFromPgn(block, output_name, tokens[2], int(max_ply), int(min_play), win_lose_percent / 100.0);
}

}  // namespace

void CommandBook(SearchBlock* block, int count, char** tokens) {
  // Tested first because in a create line token 0 is the book's file name, not the word "book",
  // and token 1 is no option.
  if (count >= 2 && strcmp(tokens[1], "create") == 0) {
    CommandBookCreate(block, count, tokens);
    return;
  }
  const char* option = count >= 2 ? tokens[1] : "";
  if (strcmp(option, "off") == 0) {
    CloseBookFiles();
    LevelPrint(kPrintAlways, "book file disabled.\n");
  } else if (strcmp(option, "on") == 0) {
    // With a book already open, "on" neither reopens the files nor prints anything.
    if (!book_options.book_bin_stream) {
      ReopenBookFiles();
      LevelPrint(kPrintAlways, "book file enabled.\n");
    }
  } else if (strcmp(option, "mask") == 0) {
    if (count < 4) {
      LevelPrint(kPrintAlways, "usage:  book mask accept|reject value\n");
    } else if (strcmp(tokens[2], "accept") == 0) {
      book_options.book_accept_mask = int(ParseMoveMarks(tokens[3]));
      // A mark may not stand in both masks, so the newest command wins. With a reject mask of 3,
      // accepting 6 leaves 1 in the reject mask; the reject branch does the same the other way
      // round.
      book_options.book_reject_mask &= ~book_options.book_accept_mask;
    } else if (strcmp(tokens[2], "reject") == 0) {
      book_options.book_reject_mask = int(ParseMoveMarks(tokens[3]));
      book_options.book_accept_mask &= ~book_options.book_reject_mask;
    } else {
      LevelPrint(kPrintAlways, "usage:  book mask accept|reject value\n");
    }
  } else if (strcmp(option, "random") == 0) {
    if (count < 3) {
      LevelPrint(kPrintAlways, "usage:  book random <n>\n");
      return;
    }
    book_options.book_random = TextToInt(tokens[2]);
    if (book_options.book_random == 0)
      LevelPrint(kPrintAlways, "play best book line after search.\n");
    else if (book_options.book_random == 1)
      LevelPrint(kPrintAlways, "choose from book moves randomly (using weights.)\n");
    else
      LevelPrint(kPrintAlways, "valid options are 0-1.\n");
  } else if (strcmp(option, "trigger") == 0) {
    if (count < 3) {
      LevelPrint(kPrintAlways, "usage:  book trigger <n>\n");
      return;
    }
    book_options.book_trigger = TextToInt(tokens[2]);
    LevelPrint(kPrintAlways, "search book moves if the most popular was not played\n");
    LevelPrint(kPrintAlways, "at least %d times.\n", book_options.book_trigger);
  } else if (strcmp(option, "width") == 0) {
    if (count < 3) {
      LevelPrint(kPrintAlways, "usage:  book width <n>\n");
      return;
    }
    book_options.book_width = TextToInt(tokens[2]);
    LevelPrint(kPrintAlways, "choose from %d best moves.\n", book_options.book_width);
  } else {
    // Reached by "book" alone and by an unknown option; no setting changes.
    LevelPrint(kPrintAlways, "usage:  book [option] [filename] [maxply] [minplay]\n");
  }
}
