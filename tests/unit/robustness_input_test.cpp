// The input buffer at the edges of its streams: over-long lines that end
// with their file, and the stream that follows them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/input.h"

namespace {

FILE* FileWith(const std::string& text) {
  FILE* file = tmpfile();
  if (file) {
    fwrite(text.data(), 1, text.size(), file);
    rewind(file);
  }
  return file;
}

class RobustnessInput : public ::testing::Test {
 protected:
  void SetUp() override {
    AllocateTokens();
    ClearInputBuffer();
  }
  void TearDown() override {
    if (!ReadingStandardInput()) SetInputStream(nullptr);
    ClearInputBuffer();
  }
  char line[kInputBufferSize];
};

// A file that ends inside an over-long line must not cost the next
// stream its first line.
TEST_F(RobustnessInput, LongLineCutByTheEndOfAFileSparesTheNextStream) {
  for (size_t length : {size_t(kInputBufferSize), size_t(10000), size_t(70000)}) {
    FILE* first = FileWith("sd 3\n" + std::string(length, 'x'));
    ASSERT_NE(first, nullptr);
    SetInputStream(first);
    testing::internal::CaptureStdout();
    ASSERT_EQ(TakeInputLine(1, line), 1);
    EXPECT_STREQ(line, "sd 3");
    EXPECT_EQ(TakeInputLine(1, line), -1) << line;
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("input line longer than"), std::string::npos) << printed;
    ASSERT_TRUE(ReadingStandardInput());

    FILE* second = FileWith("sd 7\n");
    ASSERT_NE(second, nullptr);
    SetInputStream(second);
    ASSERT_EQ(TakeInputLine(1, line), 1) << length;
    EXPECT_STREQ(line, "sd 7") << length;
  }
}

// A stream that cannot be read (here a directory) is left like a stream
// that has ended; the program goes on with standard input.
TEST_F(RobustnessInput, UnreadableFileFallsBackToStandardInput) {
  FILE* directory = fopen(".", "r");
  ASSERT_NE(directory, nullptr);
  SetInputStream(directory);
  testing::internal::CaptureStdout();
  EXPECT_EQ(TakeInputLine(1, line), -1);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(ReadingStandardInput());
  EXPECT_NE(printed.find("input file is unreadable"), std::string::npos) << printed;
}

// Bytes of every value, NUL included, come through as lines of at most
// the longest line, and the stream ends.
TEST_F(RobustnessInput, BinaryFileEndsInBoundedLines) {
  std::string bytes;
  for (int i = 0; i < 50000; i++) bytes += char((i * 131 + i / 7) % 256);
  FILE* file = FileWith(bytes);
  ASSERT_NE(file, nullptr);
  SetInputStream(file);
  testing::internal::CaptureStdout();
  int lines = 0, got;
  while ((got = TakeInputLine(1, line)) == 1) {
    EXPECT_LE(strlen(line), size_t(kLongestInputLine));
    SplitIntoTokens(line, input.tokens, kCommandDelimiters);
    lines++;
    ASSERT_LT(lines, 100000);
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(got, -1);
  EXPECT_GT(lines, 0);
}

}  // namespace
