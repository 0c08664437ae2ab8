// Commands that tune what is shown: the display mask, the book statistics,
// the move notation, the line length, the noise threshold, the alarm and
// speech.
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "engine/display.h"
#include "engine/print.h"
#include "engine/settings.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/startup.h"

namespace {

// One row ties an option word to a bit of the display mask and to the direction of the change.
// Each bit has two rows, the plain word that sets it and the "no" form that clears it, so
// CommandDisplay needs no special case for the negative words.
struct DisplayOption {
  const char* word;
  int bit;
  bool set;
  const char* message;
};

// In the order in which an abbreviation picks its option.
constexpr DisplayOption kDisplayOptions[] = {
    {"time", 0x1, true, "display time for moves played in game.\n"},
    {"notime", 0x1, false, "don't display time for moves played in game.\n"},
    {"changes", 0x2, true, "display PV each time it changes.\n"},
    {"nochanges", 0x2, false, "don't display PV each time it changes.\n"},
    {"variation", 0x4, true, "display PV at end of each iteration.\n"},
    {"novariation", 0x4, false, "don't display PV at end of each iteration.\n"},
    {"stats", 0x8, true, "display statistics at end of each search.\n"},
    {"nostats", 0x8, false, "don't display statistics at end of each search.\n"},
    {"extstats", 0x10, true, "display extended statistics at end of each search.\n"},
    {"noextstats", 0x10, false, "don't display extended statistics at end of each search.\n"},
    {"movenum", 0x40, true, "display move numbers in variations.\n"},
    {"nomovenum", 0x40, false, "don't display move numbers in variations.\n"},
    {"moves", 0x20, true, "display ply-1 moves as they are searched.\n"},
    {"nomoves", 0x20, false, "don't display ply-1 moves as they are searched.\n"},
    {"general", 0x80, true, "display informational messages.\n"},
    {"nogeneral", 0x80, false, "don't display informational messages.\n"},
    {"nodes", 0x100, true, "display ply-1 node counts after each iteration.\n"},
    {"nonodes", 0x100, false, "don't display ply-1 node counts after each iteration.\n"},
    {"ply1", 0x200, true, "display ply-1 moves/evaluations.\n"},
    {"noply1", 0x200, false, "don't display ply-1 moves/evaluations.\n"},
};

// A separate table serves "display *", since that listing needs one line per bit and has its own
// wording.
struct EnabledText {
  int bit;
  const char* text;
};

// The rows run in ascending bit order, which is the order of the listing. A new bit needs a row
// here as well as its pair in kDisplayOptions, or "display *" will not mention it.
constexpr EnabledText kEnabledTexts[] = {
    {0x1, "display time for moves\n"},
    {0x2, "display variation when it changes.\n"},
    {0x4, "display variation at end of iteration.\n"},
    {0x8, "display basic search stats.\n"},
    {0x10, "display extended search stats.\n"},
    {0x20, "display ply-1 moves as they are searched.\n"},
    {0x40, "display move numbers in variations.\n"},
    {0x80, "display general messages.\n"},
    {0x100, "display ply-1 node counts every iteration.\n"},
    {0x200, "display ply-1 moves and evaluations.\n"},
};

// Matches the complete word only, unlike MatchCommandWord, which the display options and "show"
// use.
bool Is(const char* token, const char* word) { return strcmp(token, word) == 0; }

}  // namespace

// "display": the board of the current position; "display <option>": one
// bit of the display mask; "display *": the enabled options. While a search
// runs the root block holds the search's own moves, and the position it
// started from is shown.
int CommandDisplay(SearchBlock* block) {
  if (input.token_count < 2) {
    // Only the pointer is chosen here; neither the block nor the saved position is changed, so
    // showing the board does not disturb a running search.
    PrintBoard(stdout, SearchIsBusy() ? &startup.saved_position : &block->position);
    return kCommandDone;
  }
  const char* token = input.tokens[1];
  // The star is handled before the option table, which has no row for it.
  if (Is(token, "*")) {
    for (const EnabledText& e : kEnabledTexts)
      if (settings.display_mask & e.bit) printf("%s", e.text);
    return kCommandDone;
  }
  for (const DisplayOption& option : kDisplayOptions) {
    // The first row that matches ends the loop, so the table order settles an abbreviation that
    // fits several words. A word that matches no row leaves the mask unchanged and prints nothing.
    if (!MatchCommandWord(option.word, token)) continue;
    // Setting a bit keeps all the others, while clearing also limits the mask to its low twelve
    // bits. For example, "novariation" on 0x85 computes 0x85 & 0xffb and leaves 0x81.
    if (option.set)
      settings.display_mask |= option.bit;
    else
      settings.display_mask &= ~option.bit & 0xfff;
    // The message goes out after the mask has changed, so the new mask is already in force when it
    // is printed.
    LevelPrint(kPrintGeneral, "%s", option.message);
    break;
  }
  return kCommandDone;
}

int CommandShow(SearchBlock*) {
  if (input.token_count < 2) {
    printf("usage:  show book\n");
    return kCommandDone;
  }
  if (MatchCommandWord("book", input.tokens[1])) {
    // The command is a switch without on or off: each "show book" reverses the current state, and
    // the message tells which one now holds.
    book_options.show_book = !book_options.show_book;
    LevelPrint(kPrintGeneral,
               book_options.show_book ? "show book statistics\n" : "don't show book statistics\n");
  }
  return kCommandDone;
}

int CommandOutput(SearchBlock*) {
  if (input.token_count < 2) {
    printf("usage:  output long|short\n");
    return kCommandDone;
  }
  // Both words must be written out in full; any other text leaves the notation as it was.
  if (Is(input.tokens[1], "long"))
    settings.long_algebraic_output = 1;
  else if (Is(input.tokens[1], "short"))
    settings.long_algebraic_output = 0;
  else
    printf("usage:  output long|short\n");
  // This line reports the setting in force, so after a usage message it shows the unchanged
  // notation.
  LevelPrint(kPrintGeneral, settings.long_algebraic_output ? "output moves in long algebraic format\n"
                                                           : "output moves in short algebraic format\n");
  return kCommandDone;
}

// "linelength [n]": the width of printed variations, at least 1.
int CommandLinelength(SearchBlock*) {
  if (input.token_count > 2) {
    printf("usage:  linelength <n>\n");
    return kCommandDone;
  }
  // Without a number the command skips this block and just reports the current length.
  if (input.token_count == 2) {
    int length = TextToInt(input.tokens[1]);
    // The number is checked in a local variable before it is stored, so a refused length such as 0
    // leaves the previous one in use.
    if (length < 1) {
      printf("ERROR.  line length must be at least 1\n");
      return kCommandDone;
    }
    settings.line_length = length;
  }
  printf("line length set to %d.\n", settings.line_length);
  return kCommandDone;
}

int CommandNoise(SearchBlock*) {
  if (input.token_count < 2) {
    printf("usage:  noise <n>\n");
    return kCommandDone;
  }
  // The threshold is taken as TextToInt returns it, with no range applied here, and the message
  // repeats the stored value.
  settings.noise_level = TextToInt(input.tokens[1]);
  LevelPrint(kPrintGeneral, "noise level set to %d.\n", settings.noise_level);
  return kCommandDone;
}

int CommandAlarm(SearchBlock*) {
  if (input.token_count > 1 && Is(input.tokens[1], "on"))
    settings.alarm_char = 7;
  else if (input.token_count > 1 && Is(input.tokens[1], "off"))
    settings.alarm_char = 0;
  else
    printf("usage:  alarm on|off\n");
  return kCommandDone;
}

int CommandSpeech(SearchBlock*) {
  if (input.token_count < 2) {
    printf("usage:  speech on|off\n");
    return kCommandDone;
  }
  // Two independent tests are enough, because a token can equal only one of the words. Any other
  // word changes nothing, and the line below then reports the state that was already set.
  if (Is(input.tokens[1], "on")) settings.speech_on = 1;
  if (Is(input.tokens[1], "off")) settings.speech_on = 0;
  LevelPrint(kPrintAlways, settings.speech_on ? "Audio output enabled\n" : "Audio output disabled\n");
  return kCommandDone;
}
