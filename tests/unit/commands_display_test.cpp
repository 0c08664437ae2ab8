// The output-tuning commands and the move-generator speed measure.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "book/book.h"
#include "command_capture.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "test_support.h"

namespace {

// Both option sets return to their defaults before and after each test, so a command run here
// cannot affect a later test.
class OutputCommands : public testing::Test {
 protected:
  void SetUp() override {
    FreshRootBlock();
    settings = Settings();
    book_options = BookOptions();
  }
  void TearDown() override {
    settings = Settings();
    book_options = BookOptions();
  }
};

TEST_F(OutputCommands, WordsSetTheirSettings) {
  struct Case {
    const char* line;
    const char* printed;
    int value;  // of the setting read below
    // A plain function pointer suffices because the lambdas below capture nothing: they read
    // globals. Each must return int exactly, hence the casts on the alarm and speech settings.
    int (*read)();
  };
  auto algebraic = [] { return settings.long_algebraic_output; };
  auto length = [] { return settings.line_length; };
  auto noise = [] { return settings.noise_level; };
  auto alarm = [] { return int(settings.alarm_char); };
  auto speech = [] { return int(settings.speech_on); };
  auto book = [] { return book_options.show_book; };
  // The order matters, since settings carry over from one line to the next. "output wide" expects
  // 1 because "output long" set it just before, and the refused line lengths expect the 60 set
  // earlier. "show book" flips its setting, so the first use gives 1 and the second 0.
  const Case cases[] = {
      {"output long", "output moves in long algebraic format\n", 1, algebraic},
      {"output wide", "usage:  output long|short\noutput moves in long algebraic format\n", 1, algebraic},
      {"output short", "output moves in short algebraic format\n", 0, algebraic},
      {"output", "usage:  output long|short\n", 0, algebraic},
      {"linelength 60", "line length set to 60.\n", 60, length},
      {"linelength", "line length set to 60.\n", 60, length},
      {"linelength 60 70", "usage:  linelength <n>\n", 60, length},
      {"linelength 0", "ERROR.  line length must be at least 1\n", 60, length},
      {"linelength -5", "ERROR.  line length must be at least 1\n", 60, length},
      {"noise 5000", "noise level set to 5000.\n", 5000, noise},
      {"noise", "usage:  noise <n>\n", 5000, noise},
      {"alarm off", "", 0, alarm},
      {"alarm loud", "usage:  alarm on|off\n", 0, alarm},
      {"alarm on", "", 7, alarm},
      {"speech on", "Audio output enabled\n", 1, speech},
      {"speech maybe", "Audio output enabled\n", 1, speech},
      {"speech off", "Audio output disabled\n", 0, speech},
      {"speech", "usage:  speech on|off\n", 0, speech},
      {"show bo", "show book statistics\n", 1, book},
      {"show book", "don't show book statistics\n", 0, book},
      {"show", "usage:  show book\n", 0, book},
  };
  for (const Case& c : cases) {
    // The command must run before its setting is read. The whole output is compared, so an extra
    // line fails as well.
    EXPECT_EQ(RunLine(c.line), c.printed) << c.line;
    EXPECT_EQ(c.read(), c.value) << c.line;
  }
}

TEST_F(OutputCommands, DisplayBitsAndTheTwelveBitMask) {
  settings.display_mask = 0xcff;
  RunLine("display n");  // the first option that "n" begins: notime
  EXPECT_EQ(settings.display_mask, 0xcfe);
  // The bit of movenum is already on, so the mask stays the same. Had "mo" meant another option
  // whose bit was off, the value would differ.
  RunLine("display mo");  // movenum, listed before moves
  EXPECT_EQ(settings.display_mask, 0xcfe);
  // Clears 0x040, taking 0xcfe to 0xcbe; "ply1" below then sets 0x200, giving 0xebe.
  RunLine("display nomo");
  EXPECT_EQ(settings.display_mask, 0xcbe);
  RunLine("display ply1");
  EXPECT_EQ(settings.display_mask, 0xebe);
  // Bits above the twelfth are set on purpose. "nostats" clears 0x008 and the result is cut to
  // twelve bits: 0xfff without 0x008 is 0xff7.
  settings.display_mask = 0x7fffffff;
  RunLine("display nostats");
  EXPECT_EQ(settings.display_mask, 0xff7);
  RunLine("display nothing-like-it");
  EXPECT_EQ(settings.display_mask, 0xff7);
}

// The 20 moves of the start position, generated and made the number of
// times asked, and the position as it was afterwards.
TEST_F(OutputCommands, PerfCountsTheMovesItMeasures) {
  SearchBlock* root = FreshRootBlock();
  // A copy is needed because the measurement makes its moves on the root position itself. The byte
  // comparison at the end shows any move that was not fully undone.
  BoardPosition before = root->position;
  PerfCounts counts = MeasureMoveGeneration(root, 1000);
  EXPECT_EQ(counts.generated, 20000);
  EXPECT_EQ(counts.made, 20000);
  // Zero is allowed, as so short a run may not advance the clock.
  EXPECT_GE(counts.generate_seconds, 0.0);
  EXPECT_EQ(memcmp(&before, &root->position, sizeof before), 0);
}

}  // namespace
