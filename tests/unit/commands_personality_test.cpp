// The "personality" command: setting terms with the right and wrong
// numbers of values, saving and loading files, and the lines of a file
// that cannot be taken.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "eval/eval.h"
#include "eval/eval_terms.h"
#include "eval/eval_weights.h"
#include "eval/personality.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "test_support.h"

namespace {

// Allocates the token storage before each call to the interpreter. The return code is stored when
// the caller passes result; otherwise the printed text is all that comes back.
std::string RunLine(const std::string& line, int* result = nullptr) {
  AllocateTokens();
  testing::internal::CaptureStdout();
  int r = InterpretLine(RootBlock(), line.c_str());
  fflush(stdout);
  if (result) *result = r;
  return testing::internal::GetCapturedStdout();
}

bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

std::string TemporaryDirectory() {
  // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and not
  // a pointer to a literal.
  char pattern[] = "/tmp/zabrel-personality-XXXXXX";
  const char* made = mkdtemp(pattern);
  return made ? made : "/tmp";
}

// A failed ASSERT leaves this helper but not the test that called it, which runs on without the
// file.
void WriteText(const std::string& path, const std::string& text) {
  FILE* file = fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr) << path;
  fputs(text.c_str(), file);
  fclose(file);
}

std::string ReadText(const std::string& path) {
  std::string text;
  FILE* file = fopen(path.c_str(), "r");
  // A missing file reads as empty text, so the caller's comparison reports it.
  if (!file) return text;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  fclose(file);
  return text;
}

// Every term value of the table, row after row.
std::vector<int32_t> AllTermValues() {
  std::vector<int32_t> values;
  for (const PersonalityRow& row : personality_table) {
    // SetAllTermValues has to skip the same rows, because the flat list carries no row numbers.
    if (!row.title || !row.values) continue;
    // A count of 0 marks a row with a single value.
    int count = row.count ? row.count : 1;
    values.insert(values.end(), row.values, row.values + count);
  }
  return values;
}

// Hands values back purely by position, so the list must come from AllTermValues over the same
// table.
void SetAllTermValues(const std::vector<int32_t>& values) {
  size_t at = 0;
  for (const PersonalityRow& row : personality_table) {
    if (!row.title || !row.values) continue;
    int count = row.count ? row.count : 1;
    for (int i = 0; i < count; i++) row.values[i] = values[at++];
  }
  // The king-safety table is derived from the terms, and writing through the row pointers does not
  // refresh it.
  BuildKingSafetyTable();
}

// The terms are global state that each test changes. SetUp keeps a copy and TearDown puts it back,
// so no test depends on the order in which they run.
class PersonalityCommand : public testing::Test {
 protected:
  void SetUp() override {
    PrepareSearchForTests();
    saved_ = AllTermValues();
    settings.display_mask = 0xcff;
    directory_ = TemporaryDirectory();
  }
  void TearDown() override {
    SetAllTermValues(saved_);
    modes.own_search_active = 0;
    // Term 22 is stored in settings as draw_score, so this reset to defaults has the last word on
    // it.
    settings = Settings();
  }
  // Values in table order: the tests take index 0 as term 1 and index 3 as term 4.
  std::vector<int32_t> saved_;
  std::string directory_;
};

TEST_F(PersonalityCommand, TermsTakeExactlyTheirNumberOfValues) {
  struct Case {
    const char* line;
    const char* message;  // null: no message
  };
  // The lines run in this order on the same terms, so each refused line meets the values left by
  // the accepted ones before it.
  const Case cases[] = {
      {"personality 1 2", nullptr},
      {"personality 1 2 3", "this eval term requires exactly 1 value.\n"},
      // A single-value row given no value keeps its value.
      {"personality 1", "this eval term requires exactly 1 value.\n"},
      {"personality 7 1 2 3 4 5 6 7 8", nullptr},
      {"personality 7 9 9 9 9 9 9 9", "requires exactly 8 values, found 7.\n"},
      {"personality 0 5", "ERROR.  evaluation term 0 is not defined\n"},
      {"personality 300 5", "ERROR.  evaluation term 300 is not defined\n"},
      {"personality -1 5", "ERROR.  evaluation term -1 is not defined\n"},
      {"personality 114 5", "ERROR.  evaluation term 114 is not defined\n"},
      // Two tokens: the set form, whose row "save" reads as 0.
      {"personality save", "ERROR.  evaluation term 0 is not defined\n"},
  };
  for (const Case& c : cases) {
    std::string out = RunLine(c.line);
    if (c.message)
      EXPECT_TRUE(Contains(out, c.message)) << c.line << "\n" << out;
    else
      EXPECT_EQ(out, "") << c.line;
  }
  // Still the 2 from the first line: neither the extra value nor the missing one touched the term.
  EXPECT_EQ(search_params.check_extension, 2);
  // The line with seven nines must be refused whole; a partial store would show up here as a 9.
  const int32_t margins[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (int i = 0; i < 8; i++) EXPECT_EQ(search_params.prune_margin[i], margins[i]);
}

// A change of a king-safety term rebuilds the king-safety table.
TEST_F(PersonalityCommand, SettingATermRebuildsTheKingSafetyTable) {
  int32_t before = king_safety_table[15][15];
  std::string line = "personality 94";
  // Term 94 takes sixteen values, and a line with any other number of them would be refused and
  // change nothing.
  for (int i = 0; i < 16; i++) line += " 0";
  RunLine(line);
  EXPECT_EQ(eval_weights.king_safety_shield[15], 0);
  EXPECT_NE(king_safety_table[15][15], before);
  // With the shield at 0 this reduces to tropism * 180 / 100. A tropism of 50 would give 150 * 180
  // - 18000 = 9000, and then 90.
  EXPECT_EQ(king_safety_table[15][15],
            ((100 * (eval_weights.king_safety_tropism[15] + 100)) / 100 * 180 - 18000) / 100);
}

TEST_F(PersonalityCommand, ChangesWaitUntilNoSearchRuns) {
  modes.own_search_active = 1;
  int result = 0;
  RunLine("personality 1 4", &result);
  EXPECT_EQ(result, kCommandBusy);
  // Listing changes no term, so it is allowed even while a search is marked active.
  RunLine("personality list", &result);
  EXPECT_EQ(result, kCommandDone);
  modes.own_search_active = 0;
  EXPECT_EQ(search_params.check_extension, saved_[0]);
}

TEST_F(PersonalityCommand, SaveAndLoadRestoreEveryTerm) {
  std::string out = RunLine("personality save " + directory_ + "/test");
  EXPECT_TRUE(Contains(out, "saving to file \"" + directory_ + "/test.zpf\"\n")) << out;
  std::string file = ReadText(directory_ + "/test.zpf");
  // rfind with position 0 can match only at the start, which makes this a "begins with" test.
  EXPECT_EQ(file.rfind("# Zabrel v23.4 ZV personality file\n", 0), 0u) << file;
  EXPECT_TRUE(Contains(file, "\npersonality   1       1\n")) << file;
  EXPECT_TRUE(Contains(file, "\npersonality   7 0 120 120 310 310 400 400 500 \n")) << file;
  EXPECT_EQ(file.substr(file.size() - 5), "exit\n");
  // The same name with ".zpf" names the same file.
  RunLine("personality save " + directory_ + "/test.zpf");
  EXPECT_EQ(ReadText(directory_ + "/test.zpf"), file);

  std::vector<int32_t> before = AllTermValues();
  RunLine("personality 1 2");
  RunLine("personality 22 -40");
  std::string pawn_boards = "personality 31";
  for (int i = 0; i < 256; i++) {
    pawn_boards += ' ';
    // The values cycle through -100 to 100: i = 200 gives 100, i = 201 starts again at -100, and i
    // = 255 gives -46.
    pawn_boards += std::to_string(i % 201 - 100);
  }
  RunLine(pawn_boards);
  // If the terms had not changed first, the comparison after loading would pass even when the load
  // did nothing.
  ASSERT_NE(AllTermValues(), before);
  ASSERT_NE(search_params.check_extension, before[0]);
  // The last of the 256 numbers, which shows that so long a line is taken to its end.
  ASSERT_EQ(eval_weights.pawn_psq[1][1][63], 255 % 201 - 100);
  out = RunLine("personality load " + directory_ + "/test");
  EXPECT_TRUE(Contains(out, "Loading personality file " + directory_ + "/test.zpf\n")) << out;
  EXPECT_EQ(AllTermValues(), before);
  EXPECT_EQ(modes.loading_personality, 0);
}

TEST_F(PersonalityCommand, BadLinesAreReportedAndTheRestIsTaken) {
  const std::string path = directory_ + "/bad.zpf";
  WriteText(path,
            "# Zabrel v23.4 ZV personality file\n"
            "personality  22       5 -> draw score\n"
            "personality 300 1\n"
            "personality   1 2 3\n"
            "zzz such words here\n"
            "personality   2       4\r\n"
            "personality load " +
                path +
                "\n"
                "exit\n"
                "personality   4       7\n");
  chmod(path.c_str(), 0444);  // a read-only file is read all the same
  std::string out = RunLine("personality load " + path);
  // The words after "->" are not counted as values, or this single-value term would have been
  // refused.
  EXPECT_EQ(settings.draw_score, 5);
  // The line ending in a carriage return and a newline is read like the others.
  EXPECT_EQ(search_params.null_move_reduction, 4);
  EXPECT_TRUE(Contains(out, "ERROR.  evaluation term 300 is not defined\n")) << out;
  EXPECT_TRUE(Contains(out, "this eval term requires exactly 1 value.\n")) << out;
  EXPECT_TRUE(Contains(out, "\"zzz such words here\" in " + path + " is not a command\n")) << out;
  // A file that loads itself is not loaded again.
  EXPECT_TRUE(Contains(out, "a personality file is being loaded already\n")) << out;
  // "exit" ends the file.
  EXPECT_EQ(search_params.lmr_min_reduction, saved_[3]);
  EXPECT_EQ(search_params.check_extension, saved_[0]);
}

TEST_F(PersonalityCommand, AMissingFileIsPassedOverAndAnUnwritableSaveReported) {
  std::string out = RunLine("personality load " + directory_ + "/none");
  // Comparing the whole output shows that no error follows the loading message.
  EXPECT_EQ(out, "Loading personality file " + directory_ + "/none.zpf\n");
  // Saving does not create missing directories, and the error repeats the name as typed, without
  // ".zpf".
  out = RunLine("personality save " + directory_ + "/no/such/dir/x");
  EXPECT_EQ(out, "ERROR.  Unable to open " + directory_ + "/no/such/dir/x for writing\n");
}

}  // namespace
