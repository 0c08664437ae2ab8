/*
 * Compares the texts for scores, times, counts and sizes with exact strings, padding included, and
 * checks that a message masked from the display still reaches the log. The formatters need no
 * set-up. The log test puts a temporary file in the global log settings, so it has to restore
 * them.
 */
#include "engine/print.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/settings.h"
#include "frontend/logfiles.h"

namespace {

// With wtm 0 the sign is turned round: 150 reads -1.50 and 32764 reads -Mat02.
TEST(Formatters, ScoreTexts) {
  struct Case {
    int score, wtm;
    const char* padded;
    const char* short_text;
  };
  const Case cases[] = {
      {150, 0, "  -1.50", "-1.50"},       {150, 1, "   1.50", "+1.50"},     {32766, 1, "   Mate", "Mate"},
      {32766, 0, "  -Mate", "-Mate"},     {32764, 1, "  Mat02", "Mat02"},   {32764, 0, " -Mat02", "-Mat02"},
      {-32767, 1, "  -Mate", "-Mate"},    {-32765, 1, " -Mat01", "-Mat01"}, {32769, 1, " +infnty", "+infnty"},
      {-32769, 1, " -infnty", "-infnty"}, {0, 1, "   0.00", "+0.00"}};
  for (const Case& c : cases) {
    EXPECT_STREQ(FormatScorePadded(c.score, c.wtm), c.padded) << c.score << " " << c.wtm;
    EXPECT_STREQ(FormatScoreShort(c.score, c.wtm), c.short_text) << c.score << " " << c.wtm;
  }
}

TEST(Formatters, TimesCountsAndSizes) {
  EXPECT_STREQ(FormatCentiseconds(5999), " 59.99");
  EXPECT_STREQ(FormatCentiseconds(6000), "  1:00");
  EXPECT_STREQ(FormatCentisecondsShort(5999), "59.99");
  EXPECT_STREQ(FormatCentisecondsShort(6000), "1:00");
  EXPECT_STREQ(FormatNodeCount(999), "999");
  // Counts are cut, not rounded: 999999 stays 999K.
  EXPECT_STREQ(FormatNodeCount(999999), "999K");
  EXPECT_STREQ(FormatNodeCount(1000000), "1.0M");
  EXPECT_STREQ(FormatHoursMinutesSeconds(100 * (3 * 3600 + 15 * 60)), "  3:15:00");
  EXPECT_STREQ(FormatSize(2 * 1048576, 1), "2M");
  EXPECT_STREQ(FormatSize(3000000, 0), "3M");
  EXPECT_STREQ(FormatSize(1500000, 0), "1500K");
  EXPECT_STREQ(FormatSize(1536, 1), "1K");
  EXPECT_STREQ(FormatSize(999, 0), "999");
  // The second argument picks units of 1024 over 1000. A size that is no whole number of millions
  // falls back to K: 3146752 / 1024 = 3073.
  EXPECT_STREQ(FormatSize(3 * 1048576 + 1024, 1), "3073K");
}

// A message reaches the log whatever the display mask.
TEST(LevelPrintTest, CopiesEveryMessageToTheLog) {
  FILE* log = tmpfile();
  ASSERT_NE(log, nullptr);
  FILE* saved_log = log_files.log_stream;
  int saved_mask = settings.display_mask;
  log_files.log_stream = log;
  settings.display_mask = 0;
  LevelPrint(8, "hidden %d\n", 1);
  // Both settings are restored before the next ASSERT, which could leave the test early.
  settings.display_mask = saved_mask;
  log_files.log_stream = saved_log;
  // Switching a stream from writing to reading needs a reposition.
  rewind(log);
  char line[64] = "";
  ASSERT_NE(fgets(line, sizeof line, log), nullptr);
  EXPECT_STREQ(line, "hidden 1\n");
  fclose(log);
}

}  // namespace
