// Command handlers that the interpreter calls. The handlers of command
// words take the root block, read their arguments from `input.tokens` and
// `input.token_count`, and return an interpreter result (1 done, 0 not a
// command, 2 refused while busy, 3 done and a kept ponder search dropped,
// -1 search now). The interpreter has already refused the words that never
// run during a search; the handlers below that say "busy rule" apply their
// own.
#pragma once

#include <cstdint>

#include "engine/search_block.h"

// Handlers with their own arguments, living with their subsystems.
// Benchmark: the fixed positions searched to fixed depths; `adjustment`
// (-3..3) changes the depths.
void CommandBench(SearchBlock* block, int adjustment);
// Runs a test suite (EPD problem file) and prints the summary.
void CommandTest(SearchBlock* block, const char* file_name);
int RunEpdProblemFile(SearchBlock* block, const char* file_name);
// Evaluation symmetry test over the positions of a file.
void CommandEvtest(SearchBlock* block, const char* file_name);
// The "score" command: the term-by-term breakdown of the evaluation.
void CommandScore(SearchBlock* block);
void CommandAnalyze(SearchBlock* block);
// Returns false when the edited position was refused and the previous one kept.
bool CommandEdit(SearchBlock* block);
// "annotate", "annotateh", "annotatet": reads the tokens and the command
// buffer itself.
void CommandAnnotate();
// "book" and every line whose second token is "create"; the tokens are
// split with " \t;" so that '=' and '/' stay inside them.
void CommandBook(SearchBlock* block, int token_count, char** tokens);

// Game commands.
int CommandSetboard(SearchBlock* block);
int CommandFenLine(SearchBlock* block);
int CommandEnd(SearchBlock* block);  // "end" and "quit"
int CommandEditMode(SearchBlock* block);
int CommandAnalyzeMode(SearchBlock* block);
int CommandAnnotateWord(SearchBlock* block);
int CommandNew(SearchBlock* block);    // busy rule: sets the request, then 3
int CommandForce(SearchBlock* block);  // busy rule: 3
int CommandGo(SearchBlock* block);     // "go" and "move"
int CommandWhite(SearchBlock* block);
int CommandBlack(SearchBlock* block);
int CommandUndo(SearchBlock* block);
int CommandRemove(SearchBlock* block);
int CommandReset(SearchBlock* block);  // busy rule: 2 once a game file is open
int CommandResign(SearchBlock* block);
int CommandFlip(SearchBlock* block);
int CommandFlop(SearchBlock* block);
int CommandSearch(SearchBlock* block);
int CommandMn(SearchBlock* block);
int CommandWild(SearchBlock* block);
int CommandInput(SearchBlock* block);
int CommandExit(SearchBlock* block);  // 0 while the analyze mode runs

// Time-control commands.
int CommandSt(SearchBlock* block);
int CommandSd(SearchBlock* block);
int CommandDepth(SearchBlock* block);
int CommandTime(SearchBlock* block);  // busy rule: 2 at the console
int CommandLevel(SearchBlock* block);
int CommandSettc(SearchBlock* block);
int CommandTimeleft(SearchBlock* block);
int CommandClock(SearchBlock* block);
int CommandSn(SearchBlock* block);
int CommandOperator(SearchBlock* block);
int CommandSurplus(SearchBlock* block);
int CommandTimebook(SearchBlock* block);
int CommandUsage(SearchBlock* block);
int CommandFlag(SearchBlock* block);
int CommandTt(SearchBlock* block);
// The clocks an xboard interface sent ("time", "otim") go to the side the
// program now plays ("go" calls it); a new game forgets them.
void GiveInterfaceClocksToSideToMove();
void ForgetInterfaceClocks();

// Help and information commands.
int CommandPerft(SearchBlock* block);
int CommandPerf(SearchBlock* block);
int CommandScoreWord(SearchBlock* block);
int CommandHelp(SearchBlock* block);
int CommandInfo(SearchBlock* block);
int CommandDisplay(SearchBlock* block);
int CommandShow(SearchBlock* block);
int CommandOutput(SearchBlock* block);
int CommandLinelength(SearchBlock* block);
int CommandNoise(SearchBlock* block);
int CommandAlarm(SearchBlock* block);
int CommandSpeech(SearchBlock* block);
// What "perf" measures: `repeats` generations of the root position's
// moves, then as many generations with every move made and taken back.
struct PerfCounts {
  int64_t generated = 0, made = 0;
  double generate_seconds = 0, make_seconds = 0;
};
PerfCounts MeasureMoveGeneration(SearchBlock* block, int repeats);

// Engine settings commands.
int CommandTestWord(SearchBlock* block);
int CommandEvtestWord(SearchBlock* block);
int CommandBookWord(SearchBlock* block);
int CommandHash(SearchBlock* block);
int CommandHashp(SearchBlock* block);
int CommandPhash(SearchBlock* block);
int CommandMemory(SearchBlock* block);
int CommandAdaptive(SearchBlock* block);
int CommandCache(SearchBlock* block);
int CommandEgtb(SearchBlock* block);
// The tablebase line from the position of `block` with `side` to move.
void PrintTablebaseMoves(SearchBlock* block, int side);
int CommandPath(SearchBlock* block);  // "bookpath", "logpath", "tbpath"
int CommandLog(SearchBlock* block);
int CommandSmpmt(SearchBlock* block);  // "smpmt", "mt", "cores"; busy rule: 3
int CommandSmpgroup(SearchBlock* block);
int CommandSmproot(SearchBlock* block);
int CommandSmpnice(SearchBlock* block);
int CommandSmpsn(SearchBlock* block);
int CommandPonder(SearchBlock* block);
int CommandSkill(SearchBlock* block);
int CommandSwindle(SearchBlock* block);
int CommandTrace(SearchBlock* block);
int CommandBatch(SearchBlock* block);
int CommandLearn(SearchBlock* block);
int CommandBookw(SearchBlock* block);
int CommandMode(SearchBlock* block);
int CommandPersonality(SearchBlock* block);
// Start-up: the terms of "zabrel.zpf" in the working directory, when it is
// there. Only its "personality" lines that set terms are taken.
void LoadDefaultPersonality(SearchBlock* block);
// A size argument of "hash", "hashp", "phash", "adaptive" and "cache": a
// number of bytes with the suffixes K and M; false for any other text,
// which ReportSizeNotUnderstood then names.
bool ReadSizeArgument(const char* text, int64_t* size);
void ReportSizeNotUnderstood(const char* text);
// The largest power of two not above n (0 for n below 1).
int64_t LargestPowerOfTwoAtMost(int64_t n);
// Adaptive table sizing: the byte sizes for a search of `seconds` at `nps`
// nodes per second, the transposition table held between its bounds and
// the pawn table placed as far between its own.
struct AdaptiveSizes {
  int64_t optimal, hash, pawn;
};
AdaptiveSizes ComputeAdaptiveSizes(int64_t seconds, int64_t nps, int64_t hash_min, int64_t hash_max,
                                   int64_t pawn_min, int64_t pawn_max);
// Sizes the tables for the time control (when "adaptive" gave a speed).
void AdaptHashSizes(SearchBlock* block);
// Runs a "hash" or "hashp" line of the interface's "memory" command.
void RunInterfaceSizingLine(SearchBlock* block, const char* line);

// xboard protocol and chess-server commands.
int CommandDot(SearchBlock* block);     // 0 outside xboard mode
int CommandXboard(SearchBlock* block);  // "xboard", "winboard"
int CommandProtover(SearchBlock* block);
int CommandRejected(SearchBlock* block);
int CommandPing(SearchBlock* block);
int CommandPost(SearchBlock* block);
int CommandNopost(SearchBlock* block);
int CommandHard(SearchBlock* block);
int CommandEasy(SearchBlock* block);
int CommandOtime(SearchBlock* block);
int CommandComputer(SearchBlock* block);
int CommandName(SearchBlock* block);
int CommandList(SearchBlock* block);
int CommandRating(SearchBlock* block);
int CommandPlayother(SearchBlock* block);
int CommandVariant(SearchBlock* block);
int CommandBk(SearchBlock* block);
int CommandHint(SearchBlock* block);
int CommandKibitz(SearchBlock* block);
int CommandWhisper(SearchBlock* block);
int CommandChannel(SearchBlock* block);
int CommandDraw(SearchBlock* block);
int CommandResult(SearchBlock* block);
// How "memory" divides a total of MiB: the largest power of two for the
// transposition table, the largest power of two of the rest (0 when none)
// for the pawn table. The 32-bit program holds the total below 2 GiB.
void SplitMemoryTotal(int64_t megabytes, int64_t* hash_megabytes, int64_t* pawn_megabytes);

// Game record commands.
int CommandHistory(SearchBlock* block);
int CommandLoad(SearchBlock* block);
int CommandPgn(SearchBlock* block);
int CommandRead(SearchBlock* block);  // "read" and "reada"
int CommandSavegame(SearchBlock* block);
int CommandSavepos(SearchBlock* block);
int CommandTags(SearchBlock* block);

// Under "variant nocastle" the block's position loses its castling rights.
void DropCastlingIfForbidden(SearchBlock* block);
// The position tail of "setboard", a FEN line and "edit": move 1, a "pass"
// record when black is to move, the kept line forgotten, and "savepos *".
void FinishPositionSetup(SearchBlock* block, bool clear_game_over);
// A position was refused: under an interface, which holds that position,
// the user is told and no move is made or searched until a new game, a
// position that is set up, or an edit.
void RefusePositionForInterface();
// Sets up the position of FEN text (a PGN FEN tag, an EPD record) as
// "setboard" does, the position tail included; kSetUpAccepted, or
// kSetUpRefused with the game left as it was (no interface is told: the
// text did not come from it). The command buffer is used.
int SetUpFenText(SearchBlock* block, const char* fen);
// "mn": sets the move number from its text, or refuses a text that is no
// usable number with a message.
void SetMoveNumberFromText(const char* text);
