// Engine settings commands: skill and its once-per-game rule, the on/off
// switches, and the directory commands.
#include <gtest/gtest.h>

#include <string>

#include "engine/paths.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "frontend/game_flow.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/logfiles.h"
#include "test_support.h"

namespace {

// Feeds settings commands to the interpreter as a user would type them and compares the printed
// text with the global records they change. RunLine prepares the token storage, then captures
// standard output around one InterpretLine call on the root block; the flush comes before the
// capture is read so buffered text is included. The fixture keeps copies of the search terms and
// directories and puts them back after a test, while the settings return to their defaults. Within
// a test the lines build on one another, so their order matters.
std::string RunLine(const std::string& line) {
  AllocateTokens();
  testing::internal::CaptureStdout();
  InterpretLine(RootBlock(), line.c_str());
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

class SettingsCommands : public testing::Test {
 protected:
  void SetUp() override {
    FreshRootBlock();
    saved_params_ = search_params;
    saved_paths_ = paths;
    settings.display_mask = 0xcff;
    // A value left over from an earlier test would make the first skill command here fail with the
    // once-per-game error.
    game.skill_changed = 0;
  }
  void TearDown() override {
    search_params = saved_params_;
    paths = saved_paths_;
    settings = Settings();
    game.skill_changed = 0;
    // A stream left here would make later directory commands behave as if a log were open.
    log_files.log_stream = nullptr;
  }
  SearchParameters saved_params_;
  Paths saved_paths_;
};

TEST_F(SettingsCommands, SkillScalesTheSearchTermsOncePerGame) {
  std::string out = RunLine("skill 50");
  EXPECT_EQ(out, "skill level set to 50%\n");
  EXPECT_EQ(settings.skill_level, 50);
  // 3, 1, 1 and 2 at full strength, halved with integer division.
  EXPECT_EQ(search_params.null_move_reduction, 1);
  // 1 x 50 / 100 truncates to 0, so a term of 1 vanishes at any level below 100.
  EXPECT_EQ(search_params.check_extension, 0);
  EXPECT_EQ(search_params.lmr_min_reduction, 0);
  EXPECT_EQ(search_params.lmr_max_reduction, 1);
  EXPECT_EQ(RunLine("skill 70"), "ERROR:  skill can only be changed one time in a game\n");
  EXPECT_EQ(settings.skill_level, 50);
  // The next game may set it again, from the full-strength terms.
  ResetForNextGame(1);
  // The expected 2 below shows that scaling restarts from 3; applied to the already halved 1, 70%
  // would give 0.
  RunLine("skill 70");
  EXPECT_EQ(settings.skill_level, 70);
  EXPECT_EQ(search_params.null_move_reduction, 2);  // 3 x 70 / 100
  EXPECT_EQ(search_params.lmr_max_reduction, 1);    // 2 x 70 / 100
  // The level was just changed in this game, yet a missing argument still gets the usage line, not
  // the once-per-game error.
  EXPECT_EQ(RunLine("skill"), "usage:  skill <1-100>\n");
}

// A level out of range is refused and changes nothing: neither the level
// nor the terms, and the game's one change is still to come.
TEST_F(SettingsCommands, SkillOutOfRangeChangesNothing) {
  // Both neighbours of the range, a negative number, a word, and a number too large for 32 bits.
  for (const char* level : {"0", "101", "-5", "abc", "99999999999"}) {
    ResetForNextGame(1);
    // The accepted "skill 50" at the end of the previous pass left level 50 and reduced terms, so
    // both are put back before the next refusal is checked.
    settings.skill_level = 100;
    search_params = saved_params_;
    EXPECT_EQ(RunLine(std::string("skill ") + level), "ERROR: skill range is 1-100 only\n") << level;
    EXPECT_EQ(settings.skill_level, 100) << level;
    EXPECT_EQ(search_params.null_move_reduction, 3) << level;
    EXPECT_EQ(search_params.check_extension, 1) << level;
    EXPECT_EQ(search_params.lmr_min_reduction, 1) << level;
    EXPECT_EQ(search_params.lmr_max_reduction, 2) << level;
    EXPECT_EQ(RunLine("skill 50"), "skill level set to 50%\n") << level;
    EXPECT_EQ(settings.skill_level, 50) << level;
    EXPECT_EQ(search_params.null_move_reduction, 1) << level;
  }
}

TEST_F(SettingsCommands, Switches) {
  struct Case {
    const char* line;
    // A pointer to member lets one table check different int fields of the settings.
    int Settings::*field;
    int value;
    const char* printed;
  };
  const Case cases[] = {
      {"swindle off", &Settings::swindle_on, 0, ""},
      {"swindle on", &Settings::swindle_on, 1, ""},
      {"swindle maybe", &Settings::swindle_on, 1, "usage:  swindle on|off\n"},
      {"swindle", &Settings::swindle_on, 1, "usage:  swindle on|off\n"},
      {"batch on", &Settings::batch_on, 1, ""},
      {"batch off", &Settings::batch_on, 0, ""},
      {"batch", &Settings::batch_on, 0, "usage:  batch on|off\n"},
      {"trace 7", &Settings::trace_depth, 7,
       "Sorry, but I can't display traces unless compiled with -DTRACE\ntrace=7\n"},
      {"trace", &Settings::trace_depth, 7,
       "Sorry, but I can't display traces unless compiled with -DTRACE\nusage:  trace <depth>\n"},
  };
  // The rows share one settings record and must stay in order: "swindle maybe" expects the 1 left
  // by "swindle on", and a bare "trace" the 7 stored before it.
  for (const Case& c : cases) {
    // The comparison is exact, so an empty string means the command must print nothing. The trace
    // rows hold only in a build without TRACE, where the depth is stored despite the notice.
    EXPECT_EQ(RunLine(c.line), c.printed) << c.line;
    EXPECT_EQ(settings.*c.field, c.value) << c.line;
  }
}

TEST_F(SettingsCommands, Directories) {
  // No log open (as on the command line): every directory can be set.
  RunLine("bookpath /books/main");
  // An equals sign separates the command from its path just as a space does.
  RunLine("logpath=/var/zabrel");
  // The parentheses only enclose the list: they are dropped, and the semicolon between the paths
  // is kept.
  RunLine("tbpath (/tb/a;/tb/b)");
  EXPECT_STREQ(paths.bookpath, "/books/main");
  EXPECT_STREQ(paths.logpath, "/var/zabrel");
  EXPECT_STREQ(paths.tbpath, "/tb/a;/tb/b");
  EXPECT_EQ(RunLine("tbpath (/tb/c"), "ERROR multiple paths must be enclosed in ( and )\n");
  EXPECT_STREQ(paths.tbpath, "/tb/a;/tb/b");
  EXPECT_EQ(RunLine("bookpath"), "usage:  bookpath|perspath|logpath|tbpath <path>\n");
  // Longer than the directory can hold: refused, not cut.
  std::string long_path = "/" + std::string(140, 'd');
  EXPECT_NE(RunLine("tbpath " + long_path).find("ERROR"), std::string::npos);
  EXPECT_STREQ(paths.tbpath, "/tb/a;/tb/b");
  // The longest path tried that must fit: 127 characters plus the terminating zero.
  RunLine("tbpath " + std::string(127, 't'));
  EXPECT_EQ(std::string(paths.tbpath), std::string(127, 't'));
  // With a log open the book and log directories stay as they are.
  FILE* log = fopen("/dev/null", "w");
  ASSERT_NE(log, nullptr);
  log_files.log_stream = log;
  EXPECT_EQ(RunLine("bookpath /elsewhere"), "ERROR -- this must be used on command line only\n");
  // The shortened command name falls under the same rule as the full one.
  EXPECT_EQ(RunLine("logp /elsewhere"), "ERROR -- this must be used on command line only\n");
  RunLine("tbpath /tb/new");
  // The pointer is cleared before the stream is closed, so the log record never refers to a closed
  // file.
  log_files.log_stream = nullptr;
  fclose(log);
  EXPECT_STREQ(paths.bookpath, "/books/main");
  EXPECT_STREQ(paths.logpath, "/var/zabrel");
  EXPECT_STREQ(paths.tbpath, "/tb/new");
}

}  // namespace
