// The command chain: which test each token reaches, the busy results, the
// nested lines and the shell escape.
#include "frontend/interpreter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/settings.h"
#include "frontend/input.h"

namespace {

// Gives the number of the test that a line reaches, or 0 if it reaches none. The delimiters are
// chosen from the line itself, because a FEN must keep its slashes while "sd/6" is split at them.
// The slots are allocated here since the plain TESTs that call this have no fixture to do it.
int ChainNumberOf(const char* line) {
  AllocateTokens();
  int count = SplitIntoTokens(line, input.tokens, CommandLineDelimiters(line));
  return CommandChainNumber(count, input.tokens);
}

// Every word of the chain with the shortest token that reaches it.
struct ChainWord {
  // The number expected from CommandChainNumber. The table leaves out 27, the "create" test, which
  // depends on the second token and is checked in TheSpecialTests.
  int number;
  const char* word;
  // The shortest token that gives `number`. It depends on the other words as well: "a" goes to
  // accepted (2), so analyze needs "an" and annotate needs "ann". A new word in the chain can
  // therefore lengthen the entry of another one. Where it equals `word`, no abbreviation is taken.
  const char* shortest;
};

// clang-format off
constexpr ChainWord kChainWords[] = {
    {1, ".", "."},          {2, "accepted", "a"},     {3, "adaptive", "ad"},    {4, "alarm", "al"},
    {5, "analyze", "an"},   {6, "annotate", "ann"},   {7, "annotateh", "annotateh"},
    {8, "annotatet", "annotatet"},                    {9, "batch", "b"},        {10, "beep", "be"},
    {11, "bench", "ben"},   {12, "bench1", "bench1"}, {13, "bench-1", "bench-"},
    {14, "bench2", "bench2"},                         {15, "bench-2", "bench-2"},
    {16, "bench3", "bench3"},                         {17, "bench-3", "bench-3"},
    {18, "bench+1", "bench+"},                        {19, "bench+2", "bench+2"},
    {20, "bench+3", "bench+3"},                       {21, "bk", "bk"},         {22, "white", "white"},
    {23, "black", "black"}, {24, "bogus", "bo"},      {25, "bookw", "bookw"},   {26, "book", "book"},
    {28, "channel", "c"},   {29, "cache", "ca"},      {30, "clock", "cl"},      {31, "computer", "co"},
    {32, "display", "d"},   {33, "depth", "depth"},   {34, "draw", "dr"},       {35, "easy", "e"},
    {36, "echo", "ec"},     {37, "title", "t"},       {38, "edit", "edi"},      {39, "egtb", "eg"},
    {40, "end", "en"},      {41, "quit", "q"},        {42, "eot", "eo"},        {43, "evtest", "ev"},
    {44, "exit", "ex"},     {45, "flag", "flag"},     {46, "flip", "f"},        {47, "flop", "flo"},
    {48, "force", "fo"},    {49, "go", "g"},          {50, "move", "m"},        {51, "history", "h"},
    {52, "hard", "ha"},     {53, "hash", "has"},      {54, "phash", "p"},       {55, "hashp", "hashp"},
    {56, "help", "he"},     {57, "hint", "hint"},     {58, "input", "i"},       {59, "info", "inf"},
    {60, "kibitz", "k"},    {61, "learn", "l"},       {62, "level", "lev"},     {63, "linelength", "li"},
    {64, "list", "lis"},    {65, "load", "lo"},       {66, "log", "log"},       {67, "smpgroup", "s"},
    {68, "smpmt", "smpm"},  {69, "mt", "mt"},         {70, "cores", "cor"},     {71, "smpnice", "smpn"},
    {72, "smproot", "smpr"},                          {73, "smpsn", "smps"},    {74, "memory", "me"},
    {75, "mn", "mn"},       {76, "mode", "mod"},      {77, "name", "n"},        {78, "new", "ne"},
    {79, "noise", "no"},    {80, "operator", "o"},    {81, "otime", "ot"},      {82, "output", "ou"},
    {83, "personality", "pe"},                        {84, "logpath", "logp"},  {85, "bookpath", "boo"},
    {86, "tbpath", "tb"},   {87, "perf", "perf"},     {88, "perft", "perft"},   {89, "pgn", "pg"},
    {90, "ping", "ping"},   {91, "playother", "playother"},                     {92, "ponder", "po"},
    {93, "post", "post"},   {94, "nopost", "nopost"}, {95, "protover", "protover"},
    {96, "random", "r"},    {97, "rating", "rat"},    {98, "remove", "remove"}, {99, "reset", "re"},
    {100, "read", "rea"},   {101, "reada", "reada"},  {102, "rejected", "rej"}, {103, "resign", "resi"},
    {104, "result", "resu"},                          {105, "savegame", "sa"},  {106, "savepos", "savep"},
    {107, "scale", "scale"},                          {108, "search", "se"},    {109, "settc", "set"},
    {110, "setboard", "setb"},                        {111, "score", "sc"},     {112, "sd", "sd"},
    {113, "show", "sh"},    {114, "skill", "sk"},     {115, "sn", "sn"},        {116, "speech", "sp"},
    {117, "st", "st"},      {118, "surplus", "su"},   {119, "swindle", "sw"},   {120, "tags", "ta"},
    {121, "test", "te"},    {122, "time", "tim"},     {123, "timebook", "timeb"},
    {124, "timeleft", "timel"},                       {125, "trace", "tr"},     {126, "tt", "tt"},
    {127, "undo", "undo"},  {128, "usage", "u"},      {129, "variant", "v"},    {130, "whisper", "w"},
    {131, "wild", "wi"},    {132, "white", "whit"},   {133, "xboard", "x"},     {134, "winboard", "win"},
    {135, "?", "?"},
};
// clang-format on

TEST(CommandChain, EveryWordIsReachedByItsShortestTokenAndNotByOneLess) {
  for (const ChainWord& w : kChainWords) {
    EXPECT_EQ(ChainNumberOf(w.shortest), w.number) << w.shortest;
    // Word 22 is reached by its full text only; its prefixes go to 132.
    if (w.number != 22 && w.number != 132) {
      // Row 132 also has "white" as its word, but the full text gives 22, so this check would fail
      // for it.
      EXPECT_EQ(ChainNumberOf(w.word), w.number) << w.word;
    }
    std::string shorter(w.shortest, strlen(w.shortest) - 1);
    // One-letter tokens such as "q" have nothing shorter to try.
    if (!shorter.empty()) {
      // The shorter token may belong to another word or to none: "an" cut to "a" gives 2, while
      // "edi" cut to "ed" gives 0. Only the row's own number is ruled out.
      EXPECT_NE(ChainNumberOf(shorter.c_str()), w.number) << shorter;
    }
  }
}

// Cases that the table cannot express: tokens that fall between two words, the test on the second
// token, and whole FEN lines. Where two tests could match, the expected number shows which one
// wins.
TEST(CommandChain, TheSpecialTests) {
  EXPECT_EQ(ChainNumberOf("ed"), 0);
  // "whi" still belongs to whisper; white takes over at "whit".
  EXPECT_EQ(ChainNumberOf("whi"), 130);
  EXPECT_EQ(ChainNumberOf("bench1x"), 0);
  EXPECT_EQ(ChainNumberOf("books create big.bin games.pgn"), 27);
  EXPECT_EQ(ChainNumberOf("anything create"), 27);
  // The word bench wins over the "create" test, which catches only lines whose first token has not
  // matched an earlier word.
  EXPECT_EQ(ChainNumberOf("bench create"), 11);
  // "create" counts only as the second token, so alone it reaches nothing.
  EXPECT_EQ(ChainNumberOf("create"), 0);
  EXPECT_EQ(ChainNumberOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), kFenTestNumber);
  // The line holds a full FEN, yet the command word in front decides.
  EXPECT_EQ(ChainNumberOf("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"), 110);
  // With fewer than seven '/' the slashes separate tokens.
  EXPECT_EQ(ChainNumberOf("8/8/8/8 w"), 0);
  EXPECT_EQ(ChainNumberOf("xyzzy"), 0);
}

// Runs lines through the interpreter with a clean set of modes.
class Interpreter : public ::testing::Test {
 protected:
  // Lines change the global settings and clocks, so the values found here are put back in
  // TearDown.
  void SetUp() override {
    AllocateTokens();
    saved_xboard = settings.xboard_mode;
    saved_clocks = clocks;
  }
  void TearDown() override {
    // A search flag left set would make later lines answer as busy, and the request flags would
    // look as if a later test had raised them.
    modes.own_search_active = 0;
    modes.pondering = 0;
    settings.xboard_mode = saved_xboard;
    clocks = saved_clocks;
    game.new_game_requested = 0;
    game.quit_requested = 0;
  }
  // The result of a line and what it printed.
  int Run(const char* line, std::string* printed = nullptr) {
    testing::internal::CaptureStdout();
    int result = InterpretLine(nullptr, line);
    // The capture has to be ended even if the caller does not want the text, because a second
    // CaptureStdout may not start while one is running.
    std::string text = testing::internal::GetCapturedStdout();
    if (printed) *printed = text;
    return result;
  }
  int saved_xboard = 0;
  Clocks saved_clocks;
};

TEST_F(Interpreter, CommentsEmptyLinesAndUnknownWords) {
  EXPECT_EQ(Run(""), kCommandDone);
  EXPECT_EQ(Run("   ; "), kCommandDone);
  EXPECT_EQ(Run("# sd 9"), kCommandDone);
  // The "# sd 9" line must not have set the depth: the text behind '#' is not run.
  EXPECT_EQ(clocks.depth_limit, saved_clocks.depth_limit);
  // A move such as "e4" is no command. The separate result lets the caller tell it from a line
  // that was handled.
  EXPECT_EQ(Run("e4"), kCommandNotCommand);
  EXPECT_EQ(Run("ed"), kCommandNotCommand);
}

// These words are in the chain in either mode, but outside xboard mode they are answered as if
// they were not commands.
TEST_F(Interpreter, XboardNoiseCountsOnlyInXboardMode) {
  for (const char* word : {".", "beep", "bogus", "random"}) {
    settings.xboard_mode = 0;
    EXPECT_EQ(Run(word), kCommandNotCommand) << word;
    settings.xboard_mode = 1;
    EXPECT_EQ(Run(word), kCommandDone) << word;
  }
}

TEST_F(Interpreter, SearchLimitsAndTheirMessages) {
  std::string printed;
  EXPECT_EQ(Run("st 2.5", &printed), kCommandDone);
  // The time is kept in hundredths of a second, so 2.5 becomes 250.
  EXPECT_EQ(clocks.fixed_move_time, 250);
  EXPECT_EQ(printed, "search time set to 2.50.\n");
  Run("sd=5");
  EXPECT_EQ(clocks.depth_limit, 5);
  // Both '=' and '/' separate tokens on this line, so "sd=5" and "sd/6" read like "sd 5" and "sd
  // 6".
  Run("sd/6");
  EXPECT_EQ(clocks.depth_limit, 6);
  Run("depth 7", &printed);
  EXPECT_EQ(clocks.depth_limit, 7);
  EXPECT_EQ(printed, "search depth set to 7.\n");
  Run("sd", &printed);
  EXPECT_EQ(printed, "usage:  sd <depth>\n");
  Run("depth", &printed);
  EXPECT_EQ(printed, "usage:  depth <n>\n");
  Run("st", &printed);
  EXPECT_EQ(printed, "usage:  st <time>\n");
  // The usage answers to a missing argument leave the limit set by "depth 7" as it was.
  EXPECT_EQ(clocks.depth_limit, 7);
  // "s" is smpgroup and "stx" is nothing: "st" is an exact word.
  EXPECT_EQ(Run("stx 3"), kCommandNotCommand);
}

// These lines go straight to InterpretLine and not through TakeInputLine, which would have removed
// the newline and turned the carriage return into a blank. Neither may end up in the argument.
TEST_F(Interpreter, BuiltLinesEndingInANewlineWork) {
  Run("sd 9\n");
  EXPECT_EQ(clocks.depth_limit, 9);
  Run("sd=11\r\n");
  EXPECT_EQ(clocks.depth_limit, 11);
  Run("st 1.5\n");
  EXPECT_EQ(clocks.fixed_move_time, 150);
}

// The handlers take these arguments from input.tokens, which still holds the split after the line
// has run. A split at '/' would leave "games" as the file name in the first case.
TEST_F(Interpreter, FilePathsAndResultTextsReachTheirHandlersWhole) {
  struct Case {
    const char* line;
    const char* argument;
  } cases[] = {
      {"savegame games/a.pgn", "games/a.pgn"},        {"evtest dir/f.epd", "dir/f.epd"},
      {"personality load dir/x.zpf", "x.zpf"},        {"result 1/2-1/2", "1/2-1/2"},
      {"input dir/no-such-file", "dir/no-such-file"},
  };
  for (const Case& c : cases) {
    Run(c.line);
    int last = c.line[0] == 'p' ? 2 : 1;
    EXPECT_NE(strstr(input.tokens[last], c.argument), nullptr) << c.line << " gave " << input.tokens[last];
    // The search above would accept "x.zpf" without its directory, so the slash is checked
    // separately.
    EXPECT_NE(strchr(input.tokens[last], '/'), nullptr) << c.line;
  }
}

// What a line may do during the program's own search. The same word can give different results by
// its argument: "learn clear" is busy but "learn 1" is done at once, and "smpmt 2" asks for the
// ponder search to be dropped while a bare "smpmt" does not.
TEST_F(Interpreter, BusyResults) {
  modes.own_search_active = 1;
  struct Case {
    const char* line;
    int result;
  } cases[] = {
      // clang-format off
      {"hash 1M", kCommandBusy},       {"hashp 1M", kCommandBusy},     {"phash 1M", kCommandBusy},
      {"log off", kCommandBusy},      {"cache 1M", kCommandBusy},
      {"egtb", kCommandBusy},          {"learn clear", kCommandBusy},  {"learn 1", kCommandDone},
      {"personality load x", kCommandBusy},                            {"personality 1 2", kCommandBusy},
      {"personality list", kCommandDone},
      {"setboard 8/8/8/8/8/8/8/8 w", kCommandBusy},                    {"perft 3", kCommandBusy},
      {"input x", kCommandBusy},       {"white", kCommandBusy},        {"go", kCommandBusy},
      {"force", kCommandDropPonder},   {"smpmt 2", kCommandDropPonder}, {"mt=2", kCommandDropPonder},
      {"smpmt", kCommandDone},         {"time 5", kCommandBusy},       {"noise 100", kCommandDone},
      {"sd 4", kCommandDone},          {"end", kCommandDone},          {"quit", kCommandDone},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", kCommandBusy},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.line), c.result) << c.line;
  // "end" and "quit" only raise this flag and return, so the loop above can go on to its next
  // case. The depth below comes from "sd 4" in the same table.
  EXPECT_EQ(game.quit_requested.load(), 1);
  EXPECT_EQ(clocks.depth_limit, 4);
  // "new" asks for the new game even while busy.
  EXPECT_EQ(Run("new"), kCommandDropPonder);
  EXPECT_EQ(game.new_game_requested, 1);
  // The xboard form of "time" runs at once.
  settings.xboard_mode = 1;
  EXPECT_EQ(Run("time 5"), kCommandDone);
  modes.own_search_active = 0;
  modes.pondering = 1;
  // A ponder search counts as busy for this command just as the program's own search does.
  EXPECT_EQ(Run("hash 1M"), kCommandBusy);
}

// "easy" and "memory" during the program's own search are kept for its end
// (the tables are not resized under it); a ponder search stops for them.
TEST_F(Interpreter, EasyAndMemoryWaitForTheOwnSearch) {
  // Pondering has to be on first, or the unchanged 1 below would not show that "easy" was put off.
  settings.ponder = 1;
  modes.own_search_active = 1;
  EXPECT_EQ(Run("easy"), kCommandDone);
  EXPECT_EQ(Run("memory 64"), kCommandDone);
  EXPECT_EQ(settings.ponder, 1);
  EXPECT_EQ(game.easy_pending, 1);
  EXPECT_EQ(game.memory_pending, 64);
  // "hard" after it wins.
  EXPECT_EQ(Run("hard"), kCommandDone);
  // "hard" withdraws the waiting "easy", so pondering is not switched off when the search ends.
  EXPECT_EQ(game.easy_pending, 0);
  modes.own_search_active = 0;
  modes.pondering = 1;
  EXPECT_EQ(Run("easy"), kCommandBusy);
  EXPECT_EQ(Run("memory 32"), kCommandBusy);
  // A busy answer stores nothing: the 64 from before is still waiting, not the 32 just refused.
  EXPECT_EQ(game.memory_pending, 64);
  modes.pondering = 0;
  // TearDown does not touch memory_pending, so the request is withdrawn here.
  game.memory_pending = -1;
}

TEST_F(Interpreter, ShellEscapeOnlyForLinesTypedAtStandardInput) {
  std::string printed;
  Run("!echo not run", &printed);
  EXPECT_NE(printed.find("shell escape refused"), std::string::npos) << printed;
  // The mark that the main loop sets is used once: a nested or later line
  // never inherits it.
  input.command_from_stdin = 1;
  Run("sd 3");
  // Any line uses up the mark, even one without '!', so the escape that follows is refused again.
  EXPECT_EQ(input.command_from_stdin, 0);
  Run("!echo not run", &printed);
  EXPECT_NE(printed.find("shell escape refused"), std::string::npos) << printed;
  settings.xboard_mode = 1;
  // The mark was used up above and must be set again, so that this case differs from the refused
  // ones in being marked as typed.
  input.command_from_stdin = 1;
  EXPECT_EQ(Run("!echo quiet", &printed), kCommandDone);
  // Neither the refusal nor any output of echo may appear, since in xboard mode standard output
  // carries the protocol.
  EXPECT_EQ(printed, "");
}

}  // namespace
