// The command interpreter: one ordered chain of word tests. The first test
// that the first token passes selects the handler, so a short token means
// the earliest word of the chain that it begins.
#include "frontend/interpreter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/print.h"
#include "engine/settings.h"
#include "epd/epd.h"
#include "frontend/child_process.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/startup.h"

namespace {

using CommandHandler = int (*)(SearchBlock*);

enum class Match : unsigned char {
  kPrefix,       // the token equals the word or begins it
  kExact,        // the token equals the word
  kSecondToken,  // the second token equals the word ("create")
  kFenToken      // the first token holds more than three '/'
};

enum class Busy : unsigned char {
  kRuns,           // runs during a search as well
  kRefused,        // result 2 while busy, before any argument is read
  kOwnRule,        // the handler applies its own busy rule
  kChangeRefused,  // refused while busy unless it only lists or saves
  kClearRefused    // refused while busy with the single argument "clear"
};

// Whether the handler's arguments are split at '/' like the command word
// or re-split so that file paths and texts such as 1/2-1/2 stay whole.
enum class Args : unsigned char { kSlashSplit, kWhole };

struct ChainTest {
  int number;
  const char* word;
  Match match;
  Busy busy;
  Args args;
  CommandHandler handler;
  const char* not_token;  // a token that passes the test but means another word
};

int DoNothing(SearchBlock*) { return kCommandDone; }
// Interface noise that means something only to an xboard peer.
int XboardOnly(SearchBlock*) { return settings.xboard_mode ? kCommandDone : kCommandNotCommand; }

template <int kAdjustment>
int BenchVariant(SearchBlock* block) {
  CommandBench(block, kAdjustment);
  return kCommandDone;
}

constexpr Match P = Match::kPrefix;
constexpr Match E = Match::kExact;
constexpr Busy R = Busy::kRuns;
constexpr Busy B = Busy::kRefused;
constexpr Busy O = Busy::kOwnRule;
constexpr Args S = Args::kSlashSplit;
constexpr Args W = Args::kWhole;

// Commands that free or replace what a running search or its output uses
// (the log, the tablebase cache and files, the hash tables, personality
// files, book learning) are refused while busy.
constexpr ChainTest kChain[] = {
    {1, ".", P, R, S, CommandDot, nullptr},
    {2, "accepted", P, R, S, DoNothing, nullptr},
    {3, "adaptive", P, R, S, CommandAdaptive, nullptr},
    {4, "alarm", P, R, S, CommandAlarm, nullptr},
    {5, "analyze", P, B, S, CommandAnalyzeMode, nullptr},
    {6, "annotate", P, B, W, CommandAnnotateWord, nullptr},
    {7, "annotateh", P, B, W, CommandAnnotateWord, nullptr},
    {8, "annotatet", P, B, W, CommandAnnotateWord, nullptr},
    {9, "batch", P, R, S, CommandBatch, nullptr},
    {10, "beep", P, R, S, XboardOnly, nullptr},
    {11, "bench", P, R, S, BenchVariant<0>, nullptr},
    {12, "bench1", P, R, S, BenchVariant<-1>, nullptr},
    {13, "bench-1", P, R, S, BenchVariant<-1>, nullptr},
    {14, "bench2", P, R, S, BenchVariant<-2>, nullptr},
    {15, "bench-2", P, R, S, BenchVariant<-2>, nullptr},
    {16, "bench3", P, R, S, BenchVariant<-3>, nullptr},
    {17, "bench-3", P, R, S, BenchVariant<-3>, nullptr},
    {18, "bench+1", P, R, S, BenchVariant<1>, nullptr},
    {19, "bench+2", P, R, S, BenchVariant<2>, nullptr},
    {20, "bench+3", P, R, S, BenchVariant<3>, nullptr},
    {21, "bk", P, R, S, CommandBk, nullptr},
    {22, "white", E, B, S, CommandWhite, nullptr},
    {23, "black", E, B, S, CommandBlack, nullptr},
    {24, "bogus", P, R, S, XboardOnly, nullptr},
    {25, "bookw", E, R, S, CommandBookw, nullptr},
    {26, "book", E, R, W, CommandBookWord, nullptr},
    {27, "create", Match::kSecondToken, R, W, CommandBookWord, nullptr},
    {28, "channel", P, R, S, CommandChannel, nullptr},
    {29, "cache", P, B, S, CommandCache, nullptr},
    {30, "clock", P, R, S, CommandClock, nullptr},
    {31, "computer", P, R, S, CommandComputer, nullptr},
    {32, "display", P, R, S, CommandDisplay, nullptr},
    {33, "depth", E, R, S, CommandDepth, nullptr},
    {34, "draw", P, R, S, CommandDraw, nullptr},
    {35, "easy", P, O, S, CommandEasy, nullptr},
    {36, "echo", P, R, S, DoNothing, nullptr},
    {37, "title", P, R, S, DoNothing, nullptr},
    {38, "edit", P, B, S, CommandEditMode, "ed"},
    {39, "egtb", P, B, S, CommandEgtb, nullptr},
    {40, "end", P, O, S, CommandEnd, nullptr},
    {41, "quit", P, O, S, CommandEnd, nullptr},
    {42, "eot", P, R, S, DoNothing, nullptr},
    {43, "evtest", P, B, W, CommandEvtestWord, nullptr},
    {44, "exit", P, R, S, CommandExit, nullptr},
    {45, "flag", E, R, S, CommandFlag, nullptr},
    {46, "flip", P, B, S, CommandFlip, nullptr},
    {47, "flop", P, B, S, CommandFlop, nullptr},
    {48, "force", P, O, S, CommandForce, nullptr},
    {49, "go", P, B, S, CommandGo, nullptr},
    {50, "move", P, B, S, CommandGo, nullptr},
    {51, "history", P, R, S, CommandHistory, nullptr},
    {52, "hard", P, R, S, CommandHard, nullptr},
    {53, "hash", P, B, S, CommandHash, nullptr},
    {54, "phash", P, B, S, CommandPhash, nullptr},
    {55, "hashp", P, B, S, CommandHashp, nullptr},
    {56, "help", P, R, S, CommandHelp, nullptr},
    {57, "hint", E, R, S, CommandHint, nullptr},
    {58, "input", P, B, W, CommandInput, nullptr},
    {59, "info", P, R, S, CommandInfo, nullptr},
    {60, "kibitz", P, R, S, CommandKibitz, nullptr},
    {61, "learn", P, Busy::kClearRefused, S, CommandLearn, nullptr},
    {62, "level", P, R, S, CommandLevel, nullptr},
    {63, "linelength", P, R, S, CommandLinelength, nullptr},
    {64, "list", P, R, S, CommandList, nullptr},
    {65, "load", P, B, W, CommandLoad, nullptr},
    {66, "log", P, B, W, CommandLog, nullptr},
    {67, "smpgroup", P, R, S, CommandSmpgroup, nullptr},
    {68, "smpmt", P, O, S, CommandSmpmt, nullptr},
    {69, "mt", P, O, S, CommandSmpmt, nullptr},
    {70, "cores", P, O, S, CommandSmpmt, nullptr},
    {71, "smpnice", P, R, S, CommandSmpnice, nullptr},
    {72, "smproot", P, R, S, CommandSmproot, nullptr},
    {73, "smpsn", P, R, S, CommandSmpsn, nullptr},
    {74, "memory", P, O, S, CommandMemory, nullptr},
    {75, "mn", P, R, S, CommandMn, nullptr},
    {76, "mode", P, R, S, CommandMode, nullptr},
    {77, "name", P, R, S, CommandName, nullptr},
    {78, "new", P, O, S, CommandNew, nullptr},
    {79, "noise", P, R, S, CommandNoise, nullptr},
    {80, "operator", P, R, S, CommandOperator, nullptr},
    {81, "otime", P, R, S, CommandOtime, nullptr},
    {82, "output", P, R, S, CommandOutput, nullptr},
    {83, "personality", P, Busy::kChangeRefused, W, CommandPersonality, nullptr},
    {84, "logpath", P, R, W, CommandPath, nullptr},
    {85, "bookpath", P, R, W, CommandPath, nullptr},
    {86, "tbpath", P, R, W, CommandPath, nullptr},
    {87, "perf", P, B, S, CommandPerf, nullptr},
    {88, "perft", P, B, S, CommandPerft, nullptr},
    {89, "pgn", P, R, W, CommandPgn, nullptr},
    {90, "ping", E, R, S, CommandPing, nullptr},
    {91, "playother", E, R, S, CommandPlayother, nullptr},
    {92, "ponder", P, B, S, CommandPonder, nullptr},
    {93, "post", E, R, S, CommandPost, nullptr},
    {94, "nopost", E, R, S, CommandNopost, nullptr},
    {95, "protover", E, R, S, CommandProtover, nullptr},
    {96, "random", P, R, S, XboardOnly, nullptr},
    {97, "rating", P, R, S, CommandRating, nullptr},
    {98, "remove", E, B, S, CommandRemove, nullptr},
    {99, "reset", P, O, S, CommandReset, nullptr},
    {100, "read", P, B, W, CommandRead, nullptr},
    {101, "reada", P, B, W, CommandRead, nullptr},
    {102, "rejected", P, R, S, CommandRejected, nullptr},
    {103, "resign", P, R, S, CommandResign, nullptr},
    {104, "result", P, R, W, CommandResult, nullptr},
    {105, "savegame", P, R, W, CommandSavegame, nullptr},
    {106, "savepos", P, R, W, CommandSavepos, nullptr},
    {107, "scale", E, R, S, DoNothing, nullptr},
    {108, "search", P, B, S, CommandSearch, nullptr},
    {109, "settc", P, B, S, CommandSettc, nullptr},
    {110, "setboard", P, B, W, CommandSetboard, nullptr},
    {kFenTestNumber, "", Match::kFenToken, B, W, CommandFenLine, nullptr},
    {111, "score", P, B, S, CommandScoreWord, nullptr},
    {112, "sd", P, R, S, CommandSd, nullptr},
    {113, "show", P, R, S, CommandShow, nullptr},
    {114, "skill", P, R, S, CommandSkill, nullptr},
    {115, "sn", P, R, S, CommandSn, nullptr},
    {116, "speech", P, R, S, CommandSpeech, nullptr},
    {117, "st", E, R, S, CommandSt, nullptr},
    {118, "surplus", P, R, S, CommandSurplus, nullptr},
    {119, "swindle", P, R, S, CommandSwindle, nullptr},
    {120, "tags", P, R, S, CommandTags, nullptr},
    {121, "test", P, B, W, CommandTestWord, nullptr},
    {122, "time", P, O, S, CommandTime, nullptr},
    {123, "timebook", P, R, S, CommandTimebook, nullptr},
    {124, "timeleft", P, R, S, CommandTimeleft, nullptr},
    {125, "trace", P, R, S, CommandTrace, nullptr},
    {126, "tt", P, R, S, CommandTt, nullptr},
    {127, "undo", E, B, S, CommandUndo, nullptr},
    {128, "usage", P, R, S, CommandUsage, nullptr},
    {129, "variant", P, B, S, CommandVariant, nullptr},
    {130, "whisper", P, R, S, CommandWhisper, nullptr},
    {131, "wild", P, R, S, CommandWild, nullptr},
    {132, "white", P, B, S, CommandWhite, nullptr},
    {133, "xboard", P, R, S, CommandXboard, nullptr},
    {134, "winboard", P, R, S, CommandXboard, nullptr},
    {135, "?", P, R, S, DoNothing, nullptr},
};

bool Passes(const ChainTest& test, int token_count, char** tokens) {
  const char* first = tokens[0];
  if (test.not_token && strcmp(first, test.not_token) == 0) return false;
  switch (test.match) {
    case Match::kPrefix:
      return MatchCommandWord(test.word, first);
    case Match::kExact:
      return strcmp(test.word, first) == 0;
    case Match::kSecondToken:
      return token_count > 1 && strcmp(test.word, tokens[1]) == 0;
    case Match::kFenToken:
      return CountChar(first, '/') > 3;
  }
  return false;
}

const ChainTest* FindChainTest(int token_count, char** tokens) {
  for (const ChainTest& test : kChain)
    if (Passes(test, token_count, tokens)) return &test;
  return nullptr;
}

bool RefusedWhileBusy(const ChainTest& test) {
  switch (test.busy) {
    case Busy::kRefused:
      return true;
    // Loading or setting terms rebuilds tables that the search reads.
    case Busy::kChangeRefused:
      return !(input.token_count == 2 && strcmp(input.tokens[1], "list") == 0) &&
             !(input.token_count == 3 && strcmp(input.tokens[1], "save") == 0);
    case Busy::kClearRefused:
      return input.token_count == 2 && MatchCommandWord("clear", input.tokens[1]);
    case Busy::kRuns:
    case Busy::kOwnRule:
      return false;
  }
  return false;
}

// A built line may end in a newline (or a carriage return from a file);
// it means the same as the line without it.
void CutLineEnd(char* line) {
  size_t length = strlen(line);
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = 0;
}

// "!": the rest of the line runs as a shell command, but only when the
// line was typed at standard input; lines from files, arguments and
// built lines never reach the shell.
int ShellEscape(bool typed_at_stdin) {
  if (settings.xboard_mode) return kCommandDone;
  if (!typed_at_stdin) {
    printf("shell escape refused: only lines typed at the console may run \"!\"\n");
    return kCommandDone;
  }
  const char* const arguments[] = {"sh", "-c", input.command_buffer + 1, nullptr};
  if (!RunAndWait("/bin/sh", arguments)) printf("ERROR  unable to run the shell\n");
  return kCommandDone;
}

int nesting_depth = 0;

int Interpret(SearchBlock* block, bool typed_at_stdin) {
  CutLineEnd(input.command_buffer);
  // Step 1: a line with seven or more '/' is FEN text and keeps its slashes.
  const char* delimiters = CommandLineDelimiters(input.command_buffer);
  const bool fen_text = delimiters == kFenDelimiters;
  SplitCommandBuffer(delimiters);
  // Step 2: an empty line or a comment.
  if (input.token_count == 0 || input.tokens[0][0] == '#') return kCommandDone;
  // Step 3: the EPD command layer, once start-up has finished.
  if (startup.initialised && GlueIsCommand(input.command_buffer)) {
    if (SearchIsBusy()) return kCommandBusy;
    GlueDispatch(input.command_buffer);
    return kCommandDone;
  }
  // Step 4: the shell escape.
  if (input.command_buffer[0] == '!') return ShellEscape(typed_at_stdin);
  // Step 5: the chain.
  const ChainTest* test = FindChainTest(input.token_count, input.tokens);
  if (!test) return kCommandNotCommand;
  if (SearchIsBusy() && RefusedWhileBusy(*test)) return kCommandBusy;
  if (test->args == Args::kWhole && !fen_text) SplitCommandBuffer(kFenDelimiters);
  return test->handler(block);
}

}  // namespace

bool SearchIsBusy() { return modes.own_search_active.load() || modes.pondering.load(); }

int CommandChainNumber(int token_count, char** tokens) {
  if (token_count == 0) return 0;
  const ChainTest* test = FindChainTest(token_count, tokens);
  return test ? test->number : 0;
}

const char* CommandChainWord(int index) {
  constexpr int kTests = int(sizeof kChain / sizeof kChain[0]);
  return index >= 0 && index < kTests ? kChain[index].word : nullptr;
}

int InterpretCommand(SearchBlock* block) {
  bool typed_at_stdin = input.command_from_stdin != 0;
  input.command_from_stdin = 0;
  // Lines that commands build (or read from personality files) come back
  // here; a chain of files that load each other stops at a fixed depth.
  if (nesting_depth >= kMaxCommandNesting) {
    CutLineEnd(input.command_buffer);
    printf("ERROR.  commands nested more than %d deep, \"%s\" ignored\n", kMaxCommandNesting,
           input.command_buffer);
    return kCommandDone;
  }
  nesting_depth++;
  int result = Interpret(block, typed_at_stdin);
  nesting_depth--;
  return result;
}

int InterpretLine(SearchBlock* block, const char* line) {
  snprintf(input.command_buffer, sizeof input.command_buffer, "%s", line);
  return InterpretCommand(block);
}
