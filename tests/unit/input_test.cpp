// The input buffer, the tokenizer and the small text parsers.
#include "frontend/input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/settings.h"

namespace {

// Makes a file with `text` the current input stream.
void FeedInput(const std::string& text) {
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  // The size is passed explicitly, so `text` may hold NUL bytes, as
  // NulByteDoesNotHideTheLinesBehindIt needs.
  fwrite(text.data(), 1, text.size(), file);
  // Without the rewind the first read would start behind the text just written and find the end of
  // the file.
  rewind(file);
  // Text still pending from an earlier stream would otherwise be handed out ahead of this one.
  ClearInputBuffer();
  SetInputStream(file);
}

class InputBuffer : public ::testing::Test {
 protected:
  // SplitIntoTokens writes into input.tokens, so the slots have to exist before a test splits
  // anything.
  void SetUp() override { AllocateTokens(); }
  void TearDown() override {
    // Never fall back to the test runner's own standard input.
    if (!ReadingStandardInput()) SetInputStream(nullptr);
    ClearInputBuffer();
  }
  char line[kInputBufferSize];
};

// One read can bring in several lines. Each call takes the text up to the next newline, drops that
// newline and leaves the rest pending.
TEST_F(InputBuffer, TwoLinesFromOneReadAreTakenInTurn) {
  FeedInput("first line\nsecond\n");
  ASSERT_EQ(TakeInputLine(1, line), 1);
  EXPECT_STREQ(line, "first line");
  // The second line is already pending: no further read is needed.
  EXPECT_EQ(std::string(input.pending_input), "second\n");
  ASSERT_EQ(TakeInputLine(1, line), 1);
  EXPECT_STREQ(line, "second");
}

TEST_F(InputBuffer, CarriageReturnBecomesABlankThatTheTokenizerDrops) {
  FeedInput("sd 5\r\n");
  ASSERT_EQ(TakeInputLine(1, line), 1);
  EXPECT_STREQ(line, "sd 5 ");
  EXPECT_EQ(SplitIntoTokens(line, input.tokens, kCommandDelimiters), 2);
  EXPECT_STREQ(input.tokens[1], "5");
}

// The end of the file closes an unfinished line as a newline would. The same call already switches
// the stream back, and the empty pending buffer means that the next line typed starts fresh.
TEST_F(InputBuffer, EndOfFileReturnsToStandardInputWithoutGluingLines) {
  FeedInput("last line without newline");
  ASSERT_EQ(TakeInputLine(1, line), 1);
  EXPECT_STREQ(line, "last line without newline");
  EXPECT_TRUE(ReadingStandardInput());
  EXPECT_EQ(input.pending_length, 0);
}

TEST_F(InputBuffer, LinesFromFilesAreNotMarkedAsTypedAtStandardInput) {
  FeedInput("!echo no\n");
  ASSERT_EQ(TakeInputLine(1, line), 1);
  EXPECT_EQ(input.last_line_from_stdin, 0);
}

// A single call throws away all 10000 characters, prints the message and goes on to return the
// line after them.
TEST_F(InputBuffer, OverlongLineIsDroppedWithAMessageAndTheNextLineSurvives) {
  std::string long_line(10000, 'x');
  FeedInput(long_line + "\nsd 7\n");
  testing::internal::CaptureStdout();
  ASSERT_EQ(TakeInputLine(1, line), 1);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_STREQ(line, "sd 7");
  EXPECT_NE(printed.find("input line longer than"), std::string::npos) << printed;
  EXPECT_LT(input.pending_length, kInputBufferSize);
}

// The boundary next to the overlong case: exactly kLongestInputLine characters still pass uncut,
// and the following line stays intact.
TEST_F(InputBuffer, LongestLineThatFitsIsTakenWhole) {
  std::string text(kLongestInputLine, 'y');
  FeedInput(text + "\nnext\n");
  ASSERT_EQ(TakeInputLine(1, line), 1);
  EXPECT_EQ(std::string(line), text);
  ASSERT_EQ(TakeInputLine(1, line), 1);
  EXPECT_STREQ(line, "next");
}

TEST_F(InputBuffer, NulByteDoesNotHideTheLinesBehindIt) {
  // The length 11 keeps the text behind the NUL: 6 bytes up to the first newline, then 5 for "sd
  // 2" and its newline. A plain literal would end at "ab".
  FeedInput(std::string("ab\0cd\nsd 2\n", 11));
  ASSERT_EQ(TakeInputLine(1, line), 1);
  EXPECT_STREQ(line, "ab");
  ASSERT_EQ(TakeInputLine(1, line), 1);
  EXPECT_STREQ(line, "sd 2");
}

// A token that is too long loses its tail. The tail does not spill into the next slot, so "b" is
// still token 1.
TEST_F(InputBuffer, TokensAreCutAndCountedWithinTheirSlots) {
  std::string text = std::string(200, 'a') + " b";
  ASSERT_EQ(SplitIntoTokens(text.c_str(), input.tokens, kCommandDelimiters), 2);
  EXPECT_EQ(strlen(input.tokens[0]), size_t(kTokenSize - 1));
  EXPECT_STREQ(input.tokens[1], "b");

  std::string many;
  // The numbers 0 to 599 make 600 tokens. Those past the last slot are dropped and the count stops
  // at kTokenSlots, so the last slot holds "511".
  for (int i = 0; i < 600; i++) many += std::to_string(i) + " ";
  EXPECT_EQ(SplitIntoTokens(many.c_str(), input.tokens, kCommandDelimiters), kTokenSlots);
  EXPECT_STREQ(input.tokens[kTokenSlots - 1], "511");
}

// The split keeps each token's uncut length: a file name of 127 characters
// fits its slot and is taken, one of 128 was cut and is refused.
TEST_F(InputBuffer, CutFileNamesAreRefused) {
  const std::string line = "savegame " + std::string(127, 'a') + " " + std::string(128, 'b') + " c";
  // SplitCommandBuffer is given only the delimiters and reads its text from input.command_buffer,
  // so the line has to be put there first.
  snprintf(input.command_buffer, sizeof input.command_buffer, "%s", line.c_str());
  ASSERT_EQ(SplitCommandBuffer(" \t="), 4);
  EXPECT_FALSE(FileNameTokenRefused(1));
  EXPECT_TRUE(FileNameTokenRefused(2));
  EXPECT_FALSE(FileNameTokenRefused(3));
  // A later split with shorter tokens forgets the cut.
  snprintf(input.command_buffer, sizeof input.command_buffer, "savegame x y");
  ASSERT_EQ(SplitCommandBuffer(" \t="), 3);
  EXPECT_FALSE(FileNameTokenRefused(2));
}

TEST_F(InputBuffer, DelimiterSetsDecideWhatATokenIs) {
  struct Case {
    const char* text;
    const char* delimiters;
    int count;
    const char* second;
  } cases[] = {
      {"  sd=5 ; ", kCommandDelimiters, 2, "5"},
      {"smpmt=4", kCommandDelimiters, 2, "4"},
      {"savegame games/a.pgn", kCommandDelimiters, 3, "games"},
      {"savegame games/a.pgn", kFenDelimiters, 2, "games/a.pgn"},
      {"e4\te5;Nf3", kMoveDelimiters, 3, "e5"},
      {"", kCommandDelimiters, 0, ""},
      {" \t;;  ", kCommandDelimiters, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitIntoTokens(c.text, input.tokens, c.delimiters), c.count) << c.text;
    // For a count of 0 the expected second token is empty although an earlier case left "e5" in
    // that slot, so a split must also blank slots it does not fill.
    EXPECT_STREQ(input.tokens[1], c.second) << c.text;
  }
}

TEST(TextHelpers, MatchCommandWordTakesPrefixesOnly) {
  EXPECT_EQ(MatchCommandWord("accepted", "a"), 1);
  EXPECT_EQ(MatchCommandWord("accepted", "accepted"), 1);
  EXPECT_EQ(MatchCommandWord("accepted", "acceptedx"), 0);
  EXPECT_EQ(MatchCommandWord("bench", "bench1"), 0);
  EXPECT_EQ(MatchCommandWord("edit", "edx"), 0);
  // An empty token is a prefix of any word and therefore matches.
  EXPECT_EQ(MatchCommandWord("edit", ""), 1);
}

TEST(TextHelpers, SizeSuffixes) {
  EXPECT_EQ(ParseSizeSuffix("8K"), 8192);
  EXPECT_EQ(ParseSizeSuffix("2m"), 2097152);
  // Suffixes multiply one after the other: 1 * 1024 * 1048576.
  EXPECT_EQ(ParseSizeSuffix("1KM"), 1073741824);
  EXPECT_EQ(ParseSizeSuffix("abc"), 0);
  EXPECT_EQ(ParseSizeSuffix("-3k"), -3072);
  // The number is first held to 2147483647 and only then multiplied, in 64 bits.
  EXPECT_EQ(ParseSizeSuffix("99999999999M"), int64_t(2147483647) * 1048576);
}

TEST(TextHelpers, ClockTexts) {
  EXPECT_EQ(ClockTextToSeconds("5"), 5);
  EXPECT_EQ(ClockTextToSeconds("2:30"), 150);
  EXPECT_EQ(ClockTextToSeconds("1:02:03"), 3723);
  EXPECT_EQ(ClockTextToSeconds(""), 0);
  EXPECT_EQ(ClockTextToSeconds("99999999999999999999"), 2147483647);
  testing::internal::CaptureStdout();
  // The 'x' is reported and skipped, so the text counts as 1:30, which is 60 + 30 seconds.
  EXPECT_EQ(ClockTextToSeconds("1:3x0"), 90);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "illegal character in time, please re-enter\n");
}

TEST(TextHelpers, CountCharAndTextToInt) {
  EXPECT_EQ(CountChar("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", '/'), 7);
  EXPECT_EQ(CountChar("", '/'), 0);
  EXPECT_EQ(TextToInt("42abc"), 42);
  EXPECT_EQ(TextToInt("-7"), -7);
  EXPECT_EQ(TextToInt("x"), 0);
  // Digits past the range of int give its largest value instead of wrapping round.
  EXPECT_EQ(TextToInt("123456789012"), 2147483647);
}

}  // namespace
