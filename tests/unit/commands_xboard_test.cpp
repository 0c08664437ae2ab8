// The xboard and chess-server commands: which clock "time" and "otim" set,
// the time-forfeit claim, ping, memory, the player lists, ratings, draws
// and results.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "book/book.h"
#include "engine/paths.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "frontend/commands.h"
#include "frontend/game_flow.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "test_support.h"

namespace {

// Plays the interface's side of the xboard protocol: each line goes through the interpreter, and
// the tests check the reply, the returned command code where asked for, and the global records.
// The clock tests follow "time" (the program's clock) and "otim" (the opponent's) until "go"
// settles which colour the program plays. Index 1 is white and index 0 black. The fixture resets
// clocks, settings and game state, but not the player lists or the directories, so tests that
// change those clean up themselves.
std::string RunLine(const char* line, int* result = nullptr) {
  AllocateTokens();
  testing::internal::CaptureStdout();
  int r = InterpretLine(RootBlock(), line);
  fflush(stdout);
  if (result) *result = r;
  return testing::internal::GetCapturedStdout();
}

// Each test starts from the defaults of the records it touches.
class XboardCommands : public testing::Test {
 protected:
  void SetUp() override {
    FreshRootBlock();
    clocks = Clocks();
    settings.xboard_mode = 1;
    // This mask lacks bit 128, so messages of that level stay hidden unless a test sets a wider
    // mask.
    settings.display_mask = 0xc40;
    game.wtm = 1;
    game.move_number = 1;
    game.force_mode = 0;
    game.result_for_learning = 0;
    snprintf(game.game_result_text, sizeof game.game_result_text, "*");
    // Clocks sent in one test without a following "go" would otherwise be handed out by the first
    // "go" of the next.
    ForgetInterfaceClocks();
  }
  void TearDown() override {
    settings = Settings();
    book_options = BookOptions();
    clocks = Clocks();
    game.force_mode = 0;
    game_flow = GameFlow();
  }
};

// After "new" the program plays black: "time" is black's clock.
TEST_F(XboardCommands, TimeAndOtimRightAfterNew) {
  // White is to move and force mode is off, so the program is taken to be the side not moving,
  // black.
  RunLine("time 1000");
  RunLine("otim 2000");
  EXPECT_EQ(clocks.time_left[0], 1000);
  EXPECT_EQ(clocks.time_left[1], 2000);
}

// The interface sends the clocks, then "go": the program now plays white.
TEST_F(XboardCommands, GoHandsTheClocksToTheSideToMove) {
  RunLine("time 1000");
  RunLine("otim 2000");
  int result = 0;
  RunLine("go", &result);
  EXPECT_EQ(result, kCommandSearch);
  // The two values trade places: the program's 1000 was first booked to black and now belongs to
  // white.
  EXPECT_EQ(clocks.time_left[1], 1000);
  EXPECT_EQ(clocks.time_left[0], 2000);
}

TEST_F(XboardCommands, TimeInForceModeBelongsToTheSideToMove) {
  game.force_mode = 1;
  game.wtm = 0;
  // In force mode the program counts as the side to move, here black, so "go" later finds the
  // clocks already in place.
  RunLine("time 700");
  RunLine("otim 900");
  EXPECT_EQ(clocks.time_left[0], 700);
  EXPECT_EQ(clocks.time_left[1], 900);
  RunLine("go");
  EXPECT_EQ(clocks.time_left[0], 700);
}

// xboard starts the program as black this way: force mode, the clocks, the
// opponent's first move, then "go".
TEST_F(XboardCommands, ClocksBeforeTheOpponentsMoveInForceMode) {
  game.force_mode = 1;
  RunLine("time 700");
  RunLine("otim 900");
  // The clocks arrived while white was to move, which booked 700 to white. Now that black is to
  // move, "go" must move them across.
  game.wtm = 0;  // the opponent's move, recorded in force mode
  RunLine("go");
  EXPECT_EQ(clocks.time_left[0], 700);
  EXPECT_EQ(clocks.time_left[1], 900);
  // Without new clocks a later "go" keeps what the clocks hold.
  clocks.time_left[0] = 650;
  game.wtm = 1;
  RunLine("go");
  EXPECT_EQ(clocks.time_left[0], 650);
}

// The claim is a protocol line: it reaches the interface whatever the
// display mask hides.
TEST_F(XboardCommands, FlagClaimReachesTheInterface) {
  game.force_mode = 1;  // the program plays white, the side to move
  // The opponent's time is up, but nothing is claimed while the flag option is off.
  EXPECT_EQ(RunLine("otim 0"), "");
  clocks.flag_claims = 1;
  EXPECT_EQ(RunLine("otim 0"), "1-0 {Black ran out of time}\n");
  EXPECT_EQ(RunLine("otim 5"), "");
  game.wtm = 0;
  // Black to move in force mode makes white the opponent; a clock below zero counts as run out,
  // just like zero.
  EXPECT_EQ(RunLine("otim -10"), "0-1 {White ran out of time}\n");
}

TEST_F(XboardCommands, PingZeroIsAnsweredLikeAnyOther) {
  // Zero is a valid number to echo and must not be taken for a missing argument.
  EXPECT_EQ(RunLine("ping 0"), "pong 0\n");
  EXPECT_EQ(RunLine("ping 12"), "pong 12\n");
}

TEST_F(XboardCommands, VariantNeverStartsASearch) {
  int result = 0;
  RunLine("variant normal", &result);
  EXPECT_EQ(result, kCommandDone);
}

TEST(XboardMemory, TotalsAreSplitInPowersOfTwo) {
  struct Case {
    int64_t total, hash, pawn;
  };
  const Case cases[] = {
      {96, 64, 32}, {64, 64, 0}, {68, 64, 4}, {100, 64, 32}, {1, 1, 0}, {0, 0, 0}, {-5, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows up an output the function fails to write, since 0 is a valid answer.
    int64_t hash = -1, pawn = -1;
    SplitMemoryTotal(c.total, &hash, &pawn);
    EXPECT_EQ(hash, c.hash) << c.total;
    EXPECT_EQ(pawn, c.pawn) << c.total;
  }
  int64_t hash = 0, pawn = 0;
  SplitMemoryTotal(65536, &hash, &pawn);
  if (sizeof(TableSize) == 8) {
    EXPECT_EQ(hash, 65536);  // 64 GiB, no overflow
  } else {
    // 1024 + 512 = 1536 megabytes.
    EXPECT_EQ(hash, 1024);  // the 32-bit program holds it below 2 GiB
    EXPECT_EQ(pawn, 512);
  }
}

TEST_F(XboardCommands, ListsWarnOnDuplicatesAndRemoveTheFirstCopy) {
  settings.display_mask = 0xcff;
  // The second copy draws a warning but is stored all the same, which is why one remains after the
  // removal below.
  std::string out = RunLine("list GM +carlsen +carlsen");
  EXPECT_NE(out.find("Warning: carlsen is already in GM list.\n"), std::string::npos) << out;
  out = RunLine("list GM -carlsen");
  EXPECT_NE(out.find("carlsen removed from GM list.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("GM List:\ncarlsen\n"), std::string::npos) << out;
  out = RunLine("list P +someone");
  // P appears in the usage text, but a plain added name is not accepted for it.
  EXPECT_EQ(out, "usage:  list AK|B|C|GM|IM|P|SP +name1 -name2 etc\n");
  RunLine("list GM clear");
  out = RunLine("list GM");
  EXPECT_EQ(out, "GM List:\n");
}

TEST_F(XboardCommands, NameAppliesTheListsAndKeepsTheTypedCase) {
  RunLine("list GM +bigname");
  RunLine("list C +crafty");
  // A value different from the expected 6 proves that the name command sets the threshold.
  settings.resign_threshold = 9;
  // The list entry is lower case and the typed name is not, so the match must ignore case. With
  // white to move the opponent is white, and the program's own name goes to black.
  std::string out = RunLine("name BigName");
  EXPECT_STREQ(players.white_player_name, "BigName");
  EXPECT_STREQ(players.black_player_name, "Zabrel 23.4 ZV");
  EXPECT_EQ(book_options.book_width, 3);
  EXPECT_EQ(settings.resign_threshold, 6);
  EXPECT_EQ(settings.accept_draws, 1);
  EXPECT_NE(out.find("tellicsnoalias kibitz Hello from Zabrel v23.4 ZV! (1 cpus)\n"), std::string::npos);
  // The "vs" line is a level-128 message, hidden in xboard mode.
  EXPECT_EQ(out.find("vs"), std::string::npos) << out;
  game.wtm = 0;
  RunLine("name Crafty");
  EXPECT_STREQ(players.black_player_name, "Crafty");
  EXPECT_EQ(settings.playing_computer, 1);
  // The lists outlive the fixture, so entries left here could affect later name commands.
  RunLine("list GM clear");
  RunLine("list C clear");
}

// A server's name is data: format directives in it are printed as typed.
TEST_F(XboardCommands, NamesAreNeverFormats) {
  settings.display_mask = 0xcff;
  settings.xboard_mode = 0;
  // Used as a printf format, this name would make %s read an argument that does not exist and %n
  // write through one.
  std::string out = RunLine("name %s%n%x");
  EXPECT_NE(out.find("Zabrel 23.4 ZV vs %s%n%x\n"), std::string::npos) << out;
  out = RunLine("list B +%n%s");
  EXPECT_NE(out.find("%n%s added to B list.\n"), std::string::npos) << out;
  RunLine("list B clear");
}

TEST_F(XboardCommands, SpecialPlayerBookIsStoredAndOpened) {
  std::string dir = "/tmp/zabrel-list-book";
  std::system(("mkdir -p " + dir).c_str());
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // command opens it. Only opening it is tested, so any content will do.
  std::ofstream(dir + "/fischer.bin") << "book";
  SetPath(paths.bookpath, dir.c_str());
  settings.display_mask = 0xcff;
  std::string out = RunLine("list SP +bobby book fischer");
  EXPECT_NE(out.find("SP List:\nbobby  book=" + dir + "/fischer.bin\n"), std::string::npos) << out;
  out = RunLine("list SP +other book missing");
  EXPECT_NE(out.find("ERROR  book file " + dir + "/missing.bin can not be opened\n"), std::string::npos)
      << out;
  // A book that cannot be opened ends the command before the list is printed.
  EXPECT_EQ(out.find("SP List:"), std::string::npos) << out;
  // Cleared so that a stream found afterwards must have been opened by the name command.
  book_options.selection_book_stream = nullptr;
  RunLine("name Bobby");
  EXPECT_NE(book_options.selection_book_stream, nullptr);
  RunLine("list SP clear");
  // The fixture does not save the directories, so the book path is set back by hand.
  SetPath(paths.bookpath, ".");
}

TEST_F(XboardCommands, RatingGivesTheDrawScore) {
  RunLine("rating 0 0");
  // Ratings of zero are replaced by the defaults 2500 and 2300.
  EXPECT_EQ(settings.program_elo, 2500);
  EXPECT_EQ(settings.opponent_elo, 2300);
  EXPECT_EQ(settings.draw_score, -20);
  RunLine("rating 2400 2500");
  // The sign follows the ratings: positive against a stronger opponent, negative against a weaker
  // one.
  EXPECT_EQ(settings.draw_score, 20);
  RunLine("rating 2600 2000");
  EXPECT_EQ(settings.draw_score, -50);
  settings.playing_computer = 1;
  RunLine("rating 2600 2000");
  // Against a computer the ratings no longer count: the same pair gave -50 just before.
  EXPECT_EQ(settings.draw_score, 1);
}

TEST_F(XboardCommands, ChannelTitleKeepsSlashesAndDropsStars) {
  RunLine("channel 5 my/fav=*chan*");
  EXPECT_EQ(settings.ics_channel, 5);
  // In "logpath=/dir" the equals sign separates words; inside a title it must survive.
  EXPECT_STREQ(settings.ics_channel_title, "my/fav=chan");
}

TEST_F(XboardCommands, ResultsForLearning) {
  // The program plays white, so 1-0 is a win, stored as 300. A draw is stored as 1, distinct from
  // the 0 that SetUp starts with.
  game_flow.own_side = 1;
  RunLine("result 1-0 {White mates}");
  EXPECT_EQ(game.result_for_learning, 300);
  EXPECT_STREQ(game.game_result_text, "1-0");
  RunLine("result 1/2-1/2 {Draw agreed}");
  EXPECT_EQ(game.result_for_learning, 1);
  EXPECT_STREQ(game.game_result_text, "1/2-1/2");
  game_flow.own_side = 0;
  RunLine("result 1-0");
  // The same 1-0 is a loss once the program plays black.
  EXPECT_EQ(game.result_for_learning, -300);
  // An arbitrary marker: an unfinished game must leave both the value and the earlier result text
  // alone.
  game.result_for_learning = 77;
  RunLine("result * {aborted}");
  EXPECT_EQ(game.result_for_learning, 77);
  EXPECT_STREQ(game.game_result_text, "1-0");
}

TEST_F(XboardCommands, DrawAfterTheProgramsOfferIsAgreed) {
  game.draw_offer_pending = 0;
  game_flow.draw_offered = 0;
  EXPECT_EQ(RunLine("draw"), "");
  // Without an offer from the program, the opponent's "draw" is only noted as pending and nothing
  // is printed.
  EXPECT_EQ(game.draw_offer_pending, 1);
  game_flow.draw_offered = 1;
  EXPECT_EQ(RunLine("draw"), "1/2-1/2 {Draw agreed}\n");
  EXPECT_STREQ(game.game_result_text, "1/2-1/2");
  // The fixture does not reset this field, so it is cleared for the tests that follow.
  game.draw_offer_pending = 0;
}

TEST_F(XboardCommands, ProtoverReportsDisabledFeatures) {
  settings.feature_memory = 0;
  settings.feature_smp = 0;
  std::string out = RunLine("protover 2");
  EXPECT_NE(out.find("feature playother=1 colors=0 memory=0\nfeature smp=0\n"), std::string::npos) << out;
  // Version 1 gets no feature lines at all.
  EXPECT_EQ(RunLine("protover 1"), "");
}

}  // namespace
