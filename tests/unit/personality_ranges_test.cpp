// The ranges of the personality rows. Values at either end of 32 bits and
// just outside a row's range are refused with the range named, from the
// command and from a file; the values at the ends of every range are taken,
// and the search and the evaluation run with them (the sanitizer build
// stops at any overflow) without reaching the mate scores.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "command_capture.h"
#include "engine/attacks.h"
#include "engine/position.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "engine/timecontrol.h"
#include "eval/eval.h"
#include "eval/personality.h"
#include "eval_fixture.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "test_support.h"

namespace {

// White's extra rook against a king and two pawns: nothing near a mate.
const char kPlainEnding[] = "4k3/pp6/8/8/8/8/PP6/4K2R w K - 0 1";
const char kStartPosition[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

int ValueCount(const PersonalityRow& row) { return row.count ? row.count : 1; }

std::vector<int> TermRows() {
  std::vector<int> rows;
  for (int row = 0; row < kPersonalityRows; row++)
    if (personality_table[row].title && personality_table[row].values) rows.push_back(row);
  return rows;
}

enum class End { kLow, kHigh };

int32_t RangeEnd(int row, int index, End end) {
  PersonalityRange range = PersonalityValueRange(row, index);
  return end == End::kLow ? range.low : range.high;
}

// The command line that sets `row` to the given values.
std::string RowLine(int row, const std::vector<int64_t>& values) {
  std::string line = "personality " + std::to_string(row);
  for (int64_t v : values) {
    line += ' ';
    line += std::to_string(v);
  }
  return line;
}

std::vector<int64_t> CurrentValues(int row) {
  const PersonalityRow& r = personality_table[row];
  return std::vector<int64_t>(r.values, r.values + ValueCount(r));
}

std::vector<int64_t> EndValues(int row, End end) {
  std::vector<int64_t> values;
  for (int i = 0; i < ValueCount(personality_table[row]); i++) values.push_back(RangeEnd(row, i, end));
  return values;
}

// Whether `out` holds the refusal of value `index` of `row`, typed as
// `text`: the row number, then the range and the text (the title and the
// word for the value lie between).
bool NamesTheRange(const std::string& out, int row, int index, int64_t text) {
  PersonalityRange range = PersonalityValueRange(row, index);
  std::string head = "ERROR.  evaluation term " + std::to_string(row) + " (";
  std::string tail = " from " + std::to_string(range.low) + " to " + std::to_string(range.high) + ", not \"" +
                     std::to_string(text) + "\"; nothing changed\n";
  size_t at = out.find(head);
  return at != std::string::npos && out.find(tail, at) != std::string::npos;
}

std::vector<int32_t> AllTermValues() {
  std::vector<int32_t> values;
  for (int row : TermRows()) {
    const PersonalityRow& r = personality_table[row];
    values.insert(values.end(), r.values, r.values + ValueCount(r));
  }
  return values;
}

void SetAllTermValues(const std::vector<int32_t>& values) {
  size_t at = 0;
  for (int row : TermRows()) {
    const PersonalityRow& r = personality_table[row];
    for (int i = 0; i < ValueCount(r); i++) r.values[i] = values[at++];
  }
  BuildKingSafetyTable();
}

// The display levels of the console, less the search's thinking lines.
constexpr int kMessagesShown = 0xcff;

class PersonalityRanges : public testing::Test {
 protected:
  void SetUp() override {
    PrepareSearchForTests();
    defaults_ = AllTermValues();
    settings.display_mask = kMessagesShown;
    settings.smpmt_threads = 0;
    clocks.fixed_move_time = 360000;  // the depth limit ends every search
    search.book_search = 1;
    char pattern[] = "/tmp/zabrel-ranges-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    directory_ = made;
  }
  void TearDown() override {
    SetAllTermValues(defaults_);
    settings = Settings();
    clocks.depth_limit = 0;
    search.book_search = 0;
    std::filesystem::remove_all(directory_);
  }

  // A short search of `fen`, which must end with a move and without a
  // mate score.
  void SearchPlainly(const char* fen, int depth, const std::string& what) {
    SearchBlock* root = RootBlock();
    ASSERT_EQ(SetUpSearchPosition(root, fen), kSetUpAccepted) << fen;
    root->ply_status[1] = root->ply_status[0];
    const int shown = settings.display_mask;
    settings.display_mask = 0;  // the search's own lines
    int value = SearchRootToDepth(game.wtm, depth);
    settings.display_mask = shown;
    searches_++;
    EXPECT_LT(std::abs(value), kMateThreshold) << what << " on " << fen;
    EXPECT_GE(root->pv[0].pathl, 2) << what << " on " << fen << ": no move";
  }

  std::vector<int32_t> defaults_;
  std::string directory_;
  int searches_ = 0;
};

// Every default lies inside its row's range, and every range holds more
// than one value.
TEST_F(PersonalityRanges, EveryDefaultLiesInsideItsRange) {
  for (int row : TermRows()) {
    const PersonalityRow& r = personality_table[row];
    for (int i = 0; i < ValueCount(r); i++) {
      PersonalityRange range = PersonalityValueRange(row, i);
      EXPECT_LT(range.low, range.high) << row;
      EXPECT_GE(r.values[i], range.low) << row << "[" << i << "]";
      EXPECT_LE(r.values[i], range.high) << row << "[" << i << "]";
    }
  }
  // A few ranges that follow from what the rows are.
  EXPECT_EQ(PersonalityValueRange(23, 0).low, 1);
  EXPECT_EQ(PersonalityValueRange(23, 0).high, 100);
  for (int row = 11; row <= 15; row++) {
    EXPECT_EQ(PersonalityValueRange(row, 0).low, -PersonalityValueRange(row, 1).high) << row;
    EXPECT_EQ(PersonalityValueRange(row, 0).high, -PersonalityValueRange(row, 1).low) << row;
  }
  for (int row = 2; row <= 6; row++) EXPECT_EQ(PersonalityValueRange(row, 0).high, kDepthLimitMax) << row;
  EXPECT_EQ(PersonalityValueRange(114, 0).high, 0);
}

// Each row given a value at either end of 32 bits, or one just outside
// its range, in its first or its last place: refused with the range, and
// the row keeps its values.
TEST_F(PersonalityRanges, ValuesOutsideTheRangeAreRefusedWithTheRange) {
  int cases = 0;
  for (int row : TermRows()) {
    const int count = ValueCount(personality_table[row]);
    for (int index : {0, count - 1}) {
      PersonalityRange range = PersonalityValueRange(row, index);
      for (int64_t bad :
           {int64_t(INT32_MIN), int64_t(INT32_MAX), int64_t(range.low) - 1, int64_t(range.high) + 1}) {
        std::vector<int64_t> before = CurrentValues(row);
        std::vector<int64_t> values = before;
        values[size_t(index)] = bad;
        std::string out = RunLine(RowLine(row, values));
        EXPECT_TRUE(NamesTheRange(out, row, index, bad)) << row << " [" << index << "] " << bad << "\n"
                                                         << out;
        EXPECT_EQ(CurrentValues(row), before) << row << " [" << index << "] " << bad;
        cases++;
      }
      if (count == 1) break;
    }
  }
  // The value each message names, by the kind of row.
  EXPECT_EQ(RunLine("personality 1 2147483647"),
            "ERROR.  evaluation term 1 (check extension) takes a value from 0 to 2, not \"2147483647\"; "
            "nothing changed\n");
  EXPECT_TRUE(Contains(RunLine("personality 15 -2147483648 1050"), "(queen value) takes black's value from"));
  EXPECT_TRUE(Contains(RunLine("personality 15 -1050 2147483647"), "(queen value) takes white's value from"));
  std::string out = RunLine("personality 63 1 2 3 2147483647");
  EXPECT_TRUE(Contains(out, "(bishop mobility/square table) takes values from 0 to 10, not \"2147483647\""))
      << out;
  // A number past 32 bits is named as it was typed.
  out = RunLine("personality 22 99999999999");
  EXPECT_TRUE(Contains(out, "not \"99999999999\"; nothing changed\n")) << out;
  EXPECT_EQ(settings.draw_score, Settings().draw_score);
  EXPECT_EQ(AllTermValues(), defaults_);
  RecordProperty("cases", cases);
  printf("%d (row, value) cases refused\n", cases);
}

// Each row at the low and at the high end of its range is taken, and a
// short search of the plain ending and of the start position then runs
// without an overflow and without a mate or a missing move.
TEST_F(PersonalityRanges, EachRowAtTheEndsOfItsRangeIsTakenAndSearched) {
  for (int row : TermRows()) {
    for (End end : {End::kLow, End::kHigh}) {
      std::vector<int64_t> values = EndValues(row, end);
      std::string line = RowLine(row, values);
      EXPECT_EQ(RunLine(line), "") << line;
      ASSERT_EQ(CurrentValues(row), values) << line;
      SearchPlainly(kPlainEnding, 4, line);
      SearchPlainly(kStartPosition, 3, line);
      SetAllTermValues(defaults_);
    }
  }
  printf("%d searches at the ends of the ranges\n", searches_);
}

// Every row at once at the same end of its range.
TEST_F(PersonalityRanges, AllRowsAtOnceAtTheEndsOfTheirRanges) {
  for (End end : {End::kLow, End::kHigh}) {
    for (int row : TermRows()) ASSERT_EQ(RunLine(RowLine(row, EndValues(row, end))), "") << row;
    SearchPlainly(kPlainEnding, 4, end == End::kLow ? "all low" : "all high");
    SearchPlainly(kStartPosition, 3, end == End::kLow ? "all low" : "all high");
    SetAllTermValues(defaults_);
  }
}

// The evaluation of lopsided positions, every row moved to whichever end
// of its range raises (then lowers) the score most, stays short of the
// mate scores.
TEST_F(PersonalityRanges, TheWorstSumsStayShortOfTheMateScores) {
  const char* positions[] = {
      "kn6/pp6/8/2QQQQQ1/2QQQQQ1/8/8/RRRRR2K w - - 0 1",  // ten queens and five rooks
      "8/PPPPPPPP/8/7k/8/8/8/QQRRBBNK w - - 0 1",         // eight pawns on the seventh
      "8/PPPPPPPP/8/7k/8/8/8/QQRRBBNK b - - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "4k3/8/PPPPPPPP/8/8/pppppppp/8/4K3 w - - 0 1",  // sixteen passed pawns
  };
  EvalBlock eval;
  int worst = 0;
  for (const char* fen : positions) {
    for (int direction : {1, -1}) {
      SetAllTermValues(defaults_);
      int wtm = eval.Set(fen);
      ASSERT_GE(wtm, 0) << fen;
      // Two passes of moving one row at a time to its better end.
      int best = direction * eval.Score(wtm);
      for (int pass = 0; pass < 2; pass++) {
        for (int row : TermRows()) {
          std::vector<int64_t> kept = CurrentValues(row);
          for (End end : {End::kLow, End::kHigh}) {
            ASSERT_EQ(RunLine(RowLine(row, EndValues(row, end))), "") << row;
            eval.Set(fen);
            int score = direction * eval.Score(wtm);
            if (score > best) {
              best = score;
              kept = CurrentValues(row);
            }
          }
          RunLine(RowLine(row, kept));
        }
      }
      eval.Set(fen);
      int score = eval.Score(wtm);
      EXPECT_LT(std::abs(score), kMateThreshold) << fen << " direction " << direction;
      worst = std::max(worst, std::abs(score));
    }
  }
  printf("largest static score found: %d\n", worst);
}

// A file saved with every row at one end of its range loads back whole.
TEST_F(PersonalityRanges, AFileSavedAtTheEndsOfTheRangesLoadsBackWhole) {
  for (End end : {End::kLow, End::kHigh}) {
    for (int row : TermRows()) ASSERT_EQ(RunLine(RowLine(row, EndValues(row, end))), "") << row;
    std::vector<int32_t> saved = AllTermValues();
    const std::string name = directory_ + (end == End::kLow ? "/low" : "/high");
    RunLine("personality save " + name);
    SetAllTermValues(defaults_);
    std::string out = RunLine("personality load " + name);
    EXPECT_FALSE(Contains(out, "ERROR")) << out;
    EXPECT_EQ(AllTermValues(), saved);
    SearchPlainly(kPlainEnding, 3, name);
  }
}

// A file that holds every row at both ends of 32 bits, then two rows in
// range: every bad row is reported and skipped, the good ones taken,
// whether the file is loaded by name or found as the default file.
TEST_F(PersonalityRanges, AFileWithRowsOutsideTheirRangesLoadsTheRest) {
  std::string text = "# Zabrel personality file with values out of range\n";
  for (int64_t bad : {int64_t(INT32_MAX), int64_t(INT32_MIN)})
    for (int row : TermRows())
      text += RowLine(row, std::vector<int64_t>(size_t(ValueCount(personality_table[row])), bad)) + "\n";
  text += "personality  22      -25\n";
  text += "personality  63 1 1 5 9\n";
  text += "exit\n";
  const std::string path = directory_ + "/zabrel.zpf";
  FILE* file = fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  fputs(text.c_str(), file);
  fclose(file);

  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  for (bool by_name : {true, false}) {
    SetAllTermValues(defaults_);
    settings = Settings();
    settings.display_mask = kMessagesShown;
    std::string out;
    if (by_name) {
      out = RunLine("personality load " + path);
    } else {
      ASSERT_EQ(chdir(directory_.c_str()), 0);
      testing::internal::CaptureStdout();
      LoadDefaultPersonality(RootBlock());
      fflush(stdout);
      out = testing::internal::GetCapturedStdout();
      ASSERT_EQ(chdir(here), 0);
    }
    int reported = 0;
    for (int64_t bad : {int64_t(INT32_MAX), int64_t(INT32_MIN)})
      for (int row : TermRows()) {
        EXPECT_TRUE(NamesTheRange(out, row, 0, bad))
            << row << " " << bad << (by_name ? " by name" : " default");
        reported++;
      }
    EXPECT_EQ(settings.draw_score, -25);
    EXPECT_EQ(bishop_mobility_ring_weights[0], 1);
    EXPECT_EQ(bishop_mobility_ring_weights[3], 9);
    RunLine("personality 22 " + std::to_string(Settings().draw_score));
    RunLine("personality 63 1 2 3 4");
    EXPECT_EQ(AllTermValues(), defaults_) << (by_name ? "by name" : "default file");
    EXPECT_EQ(reported, 2 * int(TermRows().size()));
    SearchPlainly(kPlainEnding, 3, by_name ? "loaded by name" : "default file");
  }
}

}  // namespace
