// The EPD command layer: the 26 commands whose words begin with "epd", the
// dispatcher, and the handlers that need only the kit and the bridge.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/hooks.h"
#include "engine/paths.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "epd/bridge.h"
#include "epd/epd.h"
#include "epd/epd_commands.h"
#include "epd/epd_hooks.h"
#include "epd/glue_help.h"
#include "epd/glue_state.h"
#include "epd/kit_epd.h"
#include "epd/kit_san.h"
#include "epd/kit_tools.h"

// Runs typed command lines. GlueDispatch splits a line into epd_glue.tokens, finds the first token
// in kGlueCommands, checks the parameter count and the file name lengths, then calls the row's
// handler, which reads its arguments back through Parameter. A handler returns nonzero for
// success, and a 0 makes the dispatcher add a closing fault line. The engine and the kit board
// hold the position separately, so a command that shows it copies engine to kit first, while
// epdlrec and epdpfga carry a record's position from kit to engine. Commands that walk a file here
// share NextRecord, and the rest pass file names on to the kit.
EpdGlue epd_glue;

namespace {

using Handler = int (*)();

// A parameter count the dispatcher does not check.
constexpr int kUnchecked = -1;

// The parameters (numbered from 1) that name files. The pipe base name of
// "epdcomm" has a limit of its own.
constexpr unsigned kFile1 = 1u << 1;
constexpr unsigned kFile2 = 1u << 2;
constexpr unsigned kFile3 = 1u << 3;

// One row of the command table. Bit n of `file_parameters` marks parameter n as a file name, and
// bit 0, the command word itself, is not looked at.
struct GlueCommand {
  const char* word;
  const char* description;
  int parameters;
  Handler handler;  // null: succeeds at once
  unsigned file_parameters = 0;
};

// Declared ahead because the table below needs their addresses. The dispatcher checks the
// parameter count before it calls a handler, so handlers index Parameter without testing the token
// count again.
int CommandEpdapgn();
int CommandEpdbfix();
int CommandNotImplemented();
int CommandEpddpgn();
int CommandEpddsml();
int CommandEpddstr();
int CommandEpddtpv();
int CommandEpdenum();
int CommandEpdhelp();
int CommandEpdlrec();
int CommandEpdmore();
int CommandEpdpfdn();
int CommandEpdpfdr();
int CommandEpdpfga();
int CommandEpdpflc();
int CommandEpdpfop();
int CommandEpdscor();
int CommandEpdshow();
int CommandEpdspgn();
int CommandEpdstpv();

// Must equal the number of rows written below: a larger value would leave rows with a null word,
// which GlueCommandIndex would hand to strcmp.
constexpr int kGlueCommandCount = 26;

// A row's place is also the index passed to GlueCommandHelp, so inserting or moving a row means
// changing the help texts in step.
const GlueCommand kGlueCommands[kGlueCommandCount] = {
    {"epdapgn", "Append PGN game to <file>", 1, CommandEpdapgn, kFile1},
    {"epdbfix", "Fix <file1> data for Bookup input <file2>", 2, CommandEpdbfix, kFile1 | kFile2},
    {"epdcert", "Display certain score for the current position", kUnchecked, nullptr},
    {"epdcics", "Slave to ICS at <hostname> and <portnumber>", 2, CommandNotImplemented},
    {"epdcomm", "Slave to Duplex using <pipefile-basename>", 1, CommandEpdcomm},
    {"epddpgn", "Display game using PGN", 0, CommandEpddpgn},
    {"epddsml", "Display SAN move list", 0, CommandEpddsml},
    {"epddstr", "Display PGN Seven Tag Roster", 0, CommandEpddstr},
    {"epddtpv", "Display PGN tag pair <tag-name> value", 1, CommandEpddtpv},
    {"epdenum", "Enumerate to <depth> from <file1> to <file2>", 3, CommandEpdenum, kFile2 | kFile3},
    {"epdhelp", "Display EPD glue command descriptions", 0, CommandEpdhelp},
    {"epdlink", "Slave to Argus at <hostname> and <portnumber>", 2, CommandNotImplemented},
    {"epdlpgn", "Load PGN game from <file>", 1, CommandNotImplemented, kFile1},
    {"epdlrec", "Load EPD record from <file> <line-number>", 2, CommandEpdlrec, kFile1},
    {"epdmore", "Display more help for <command>", 1, CommandEpdmore},
    {"epdnoop", "No operation", kUnchecked, nullptr},
    {"epdpfdn", "Normalize EPD data from <file1> to <file2>", 2, CommandEpdpfdn, kFile1 | kFile2},
    {"epdpfdr", "Repair EPD data from <file1> to <file2>", 2, CommandEpdpfdr, kFile1 | kFile2},
    {"epdpfga", "Analyze EPD data from <file1> to <file2>", 2, CommandEpdpfga, kFile1 | kFile2},
    {"epdpflc", "Locate mating cooks in result <file>", 1, CommandEpdpflc, kFile1},
    {"epdpfop", "Purge EPD <opcode> from <file1> to <file2>", 3, CommandEpdpfop, kFile2 | kFile3},
    {"epdscor", "Score benchmark EPD results from <file>", 1, CommandEpdscor, kFile1},
    {"epdshow", "Show EPD four fields for the current position", 0, CommandEpdshow},
    {"epdspgn", "Save PGN game to <file>", 1, CommandEpdspgn, kFile1},
    {"epdstpv", "Set PGN tag pair <tag-name> to <value>", 2, CommandEpdstpv},
    {"epdtest", "EPD glue developer testing", 0, CommandNotImplemented},
};

// The tokens after the command word.
const std::string& Parameter(int n) { return epd_glue.tokens[size_t(n)]; }

// The tokens include the command word, hence the plus one: "epdpfop" takes three parameters and
// needs four tokens. `expected` also indexes the messages, so it must lie in 0..3; kUnchecked must
// not get here, and a command with four parameters would need another message.
int ParameterCountFits(int expected) {
  if (int(epd_glue.tokens.size()) == expected + 1) return 1;
  static const char* const kMessages[4] = {
      "This command takes no parameters.", "This command takes one parameter.",
      "This command takes two parameters", "This command takes three parameters"};
  GlueWriteLine(kMessages[expected]);
  return 0;
}

// A whole positive number no larger than `limit`; 0 for anything else.
long PositiveNumber(const std::string& text, long limit) {
  // Nine digits at most, leading zeros included, keep the value within a 32-bit long, so strtol
  // cannot overflow.
  if (text.empty() || text.size() > 9) return 0;
  // Refuses signs, spaces and decimal points, some of which strtol would accept or stop at without
  // complaint.
  for (char c : text)
    if (c < '0' || c > '9') return 0;
  long value = strtol(text.c_str(), nullptr, 10);
  // The text "0" also ends up as 0, so callers need only one test for bad input.
  return value <= limit ? value : 0;
}

// The index of a tag of the Seven Tag Roster, -1 (with the list) when
// there is none of that name.
int RosterIndex(const std::string& name) {
  // The comparison is exact, including case. Callers can fail without a message of their own,
  // since the list of names has already been printed.
  for (int i = 0; i < kit::kRosterSize; i++)
    if (name == kit::kRosterTags[i]) return i;
  GlueWrite("Unknown tag name; available tag names are:");
  for (const char* tag : kit::kRosterTags) printf("   %s", tag);
  GlueWriteLine("");
  return -1;
}

// Every file name among the parameters fits the limit that the engine's
// own commands keep (a message for the first that does not).
bool FileParametersFit(const GlueCommand& command) {
  // Shifting by 32 or more would be undefined for a 32-bit mask, hence the second bound. For
  // epdenum the mask is 4 | 8 = 12: bit 1 is 0, so the depth is passed over, while bits 2 and 3
  // are 1 and both names are measured.
  for (size_t n = 1; n < epd_glue.tokens.size() && n < 32; n++)
    if ((command.file_parameters >> n & 1) && !FileNameFits(Parameter(int(n)).size())) return false;
  return true;
}

// Returning 0 makes the dispatcher print its fault line after this message.
int CommandNotImplemented() {
  GlueWriteLine("This command is not yet implemented.");
  return 0;
}

int CommandEpdapgn() {
  // The text is made before the file is opened, so a failure there neither creates nor changes the
  // file.
  std::string pgn;
  if (!GlueGamePGN(&pgn)) return 0;
  FILE* file = fopen(Parameter(1).c_str(), "a");
  if (!file) return 0;
  fputs(pgn.c_str(), file);
  // Closing writes out what is still buffered, so a full disk may show only here.
  return fclose(file) == 0;
}

int CommandEpdspgn() {
  std::string pgn;
  if (!GlueGamePGN(&pgn)) return 0;
  // Mode "w" empties an existing file, which is why the PGN text has to be ready by now.
  FILE* file = fopen(Parameter(1).c_str(), "w");
  if (!file) return 0;
  fputs(pgn.c_str(), file);
  return fclose(file) == 0;
}

int CommandEpddpgn() {
  std::string pgn;
  if (!GlueGamePGN(&pgn)) return 0;
  GlueWrite(pgn.c_str());
  return 1;
}

// Opens the two files of a record-by-record command.
int OpenFilePair(const std::string& input, const std::string& output, FILE** in, FILE** out) {
  *in = kit::OpenInputFile(input.c_str());
  // The input comes first, so a missing input file leaves the output untouched. On 0 neither file
  // stays open; on 1 the caller must close both.
  if (!*in) return 0;
  *out = kit::OpenOutputFile(output.c_str(), *in, input.c_str());
  if (!*out) {
    fclose(*in);
    return 0;
  }
  return 1;
}

// Reads the next record of a file, skipping blank lines; 1 a record, 0 the
// end, -1 a line that is no record (reported).
int NextRecord(FILE* file, const std::string& name, long* line_number, kit::EpdRecord* record) {
  std::string line, error;
  while (true) {
    // Each line read is counted, blank or not, so the reported numbers match what an editor shows.
    // The caller starts the count at 0 and keeps it between calls.
    int status = kit::ReadRecordLine(file, &line);
    if (status == 0) return 0;
    (*line_number)++;
    if (status < 0) {
      printf("Line %ld of %s is longer than %d characters.\n", *line_number, name.c_str(),
             int(kit::kMaxRecordLine));
      return -1;
    }
    // A blank line must be skipped before parsing, which would otherwise report it as a bad record
    // and end the caller's loop.
    if (kit::Tokenize(line).empty()) continue;
    if (kit::ParseEpdRecord(line, record, &error)) return 1;
    printf("Line %ld of %s is no EPD record: %s.\n", *line_number, name.c_str(), error.c_str());
    return -1;
  }
}

int CommandEpdbfix() {
  FILE *in, *out;
  if (!OpenFilePair(Parameter(1), Parameter(2), &in, &out)) return 0;
  kit::EpdRecord record;
  long line_number = 0;
  int status;
  while ((status = NextRecord(in, Parameter(1), &line_number, &record)) > 0) {
    // Starts from the bare position, so of the input's operations only "ce" and "pv" are copied,
    // and one that is absent is left out.
    kit::EpdRecord fixed = kit::RecordFromPosition(record.position);
    for (const char* opcode : {"ce", "pv"})
      if (const kit::Operation* operation = kit::FindOperation(record, opcode))
        fixed.operations.push_back(*operation);
    fprintf(out, "%s\n", kit::WriteEpdRecord(fixed).c_str());
  }
  // fclose stands first in the condition so that the output is closed even when a bad line ended
  // the loop. Records written before that line stay in the file.
  int ok = fclose(out) == 0 && status == 0;
  fclose(in);
  return ok;
}

int CommandEpddsml() {
  // The kit board may lag behind the engine's game, so it is refreshed before moves are generated
  // from it.
  GlueSyncKitFromEngine();
  std::vector<kit::Move> moves;
  int count = kit::GenerateLegalMoves(epd_glue.kit.position, &moves);
  if (count == 0)
    GlueWriteLine("No moves are available.");
  else if (count == 1)
    GlueWriteLine("There is 1 move available.");
  else
    printf("There are %hd moves available.\n", short(count));
  std::vector<std::string> texts;
  for (const kit::Move& m : moves) texts.push_back(kit::MoveToSan(epd_glue.kit.position, m));
  // Plain character order puts capitals first, so piece moves such as "Nf3" come before pawn moves
  // such as "e4".
  std::sort(texts.begin(), texts.end());
  size_t column = 0;
  for (const std::string& san : texts) {
    // Keeps each line to 78 characters. At column 74, "Nf3" gives 74 + 1 + 3 = 78 and still fits,
    // while "Nxd4" gives 79 and starts a new line without the leading space.
    if (column + 1 + san.size() < 79) {
      printf(" %s", san.c_str());
      column += 1 + san.size();
    } else {
      printf("\n%s", san.c_str());
      column = san.size();
    }
  }
  // With no moves nothing was printed, so there is no line to end.
  if (column) printf("\n");
  return 1;
}

int CommandEpddstr() {
  // Tags come out in the order the game holds them, not the roster's, and tags outside the roster
  // are passed over.
  for (const auto& tag : epd_glue.glue_game->tags) {
    bool roster = false;
    for (const char* name : kit::kRosterTags) roster |= tag.first == name;
    if (roster) printf("[%s \"%s\"]\n", tag.first.c_str(), tag.second.c_str());
  }
  return 1;
}

int CommandEpddtpv() {
  if (RosterIndex(Parameter(1)) < 0) return 0;
  const std::string* value = kit::TagValue(*epd_glue.glue_game, Parameter(1));
  // A roster tag that the game does not hold is shown with an empty value and still counts as
  // success.
  printf("[%s \"%s\"]\n", Parameter(1).c_str(), value ? value->c_str() : "");
  return 1;
}

int CommandEpdstpv() {
  if (RosterIndex(Parameter(1)) < 0) return 0;
  std::string value = Parameter(2);
  // The command line is split at white space, so a value with spaces has to be typed with
  // underscores: "New_York" is stored as "New York".
  for (char& c : value)
    if (c == '_') c = ' ';
  kit::SetTag(epd_glue.glue_game.get(), Parameter(1), value);
  // The result that ends the movetext follows the Result tag.
  if (Parameter(1) == "Result" && kit::ResultCodeOfText(value) >= 0)
    epd_glue.glue_game->result = kit::ResultCodeOfText(value);
  return 1;
}

int CommandEpdenum() {
  // 0 stands for text that is no number as well as for a depth out of range, so one message covers
  // both.
  long depth = PositiveNumber(Parameter(1), kit::kMaxEnumerationDepth);
  if (depth == 0) {
    printf("The depth must be a whole number from 1 to %d.\n", kit::kMaxEnumerationDepth);
    return 0;
  }
  uint64_t total = 0;
  if (!kit::EnumerateFile(int(depth), Parameter(2).c_str(), Parameter(3).c_str(), &total)) return 0;
  printf("Enumeration to depth %" PRId64 " totals %" PRId64 "\n", int64_t(depth), int64_t(total));
  return 1;
}

// Waits for the user's <return> through the program's input, as "help"
// does: only for a user at standard input (an interface's or a file's
// lines are commands, not key presses). False when no more waits are due:
// no user, or the end of input.
bool WaitForReturn() {
  if (settings.xboard_mode || !epd_hooks.reading_standard_input()) return false;
  // The prompt has to be visible before the program blocks for input.
  fflush(stdout);
  return epd_hooks.take_input_line(1) > 0;
}

int CommandEpdhelp() {
  constexpr int kPageSize = 10;
  bool reading = WaitForReturn();
  // The 26 commands make pages of 10, 10 and 6, and the prompt follows the first two only. Once a
  // wait returns false, `reading` stays false and the remaining pages print without a stop.
  for (int first = 0; first < kGlueCommandCount; first += kPageSize) {
    GlueWriteLine("Available EPD glue command list");
    GlueWriteLine("-------------------------------");
    for (int i = first; i < first + kPageSize && i < kGlueCommandCount; i++)
      printf("%s: %s\n", kGlueCommands[i].word, kGlueCommands[i].description);
    if (first + kPageSize < kGlueCommandCount) {
      GlueWriteLine("");
      GlueWriteLine("Press <return> for more command help");
      if (reading) reading = WaitForReturn();
      GlueWriteLine("");
    }
  }
  return 1;
}

int CommandEpdmore() {
  // Looks up the parameter, not the command word being run, so "epdmore epdenum" shows the help
  // for epdenum.
  int index = GlueCommandIndex(Parameter(1).c_str());
  if (index < 0) {
    printf("Unknown command: %s\n", Parameter(1).c_str());
    return 0;
  }
  GlueWrite(GlueCommandHelp(index));
  return 1;
}

int CommandEpdlrec() {
  long wanted = PositiveNumber(Parameter(2), 1000000000L);
  if (wanted == 0) {
    GlueWriteLine("The record number must be a whole number from 1 up.");
    return 0;
  }
  FILE* file = kit::OpenInputFile(Parameter(1).c_str());
  if (!file) return 0;
  kit::EpdRecord record;
  long line_number = 0, records = 0;
  int status;
  while ((status = NextRecord(file, Parameter(1), &line_number, &record)) > 0)
    if (++records == wanted) break;
  fclose(file);
  // Leaving the loop by the break keeps `status` positive, so 0 or less means the record was not
  // reached. For -1 NextRecord has already printed the reason.
  if (status <= 0) {
    if (status == 0) printf("%s holds only %ld records.\n", Parameter(1).c_str(), records);
    return 0;
  }
  // A fresh board carries no move history over from the earlier game.
  kit::Board loaded;
  loaded.position = record.position;
  // The checks take no argument and work on epd_glue.kit, so the new board has to be put in place
  // first. The copy brings the old one back if either step refuses.
  kit::Board kept = epd_glue.kit;
  epd_glue.kit = loaded;
  if (!GlueKitPositionAcceptable() || !GlueSetUpEngineFromKit()) {
    epd_glue.kit = kept;
    return 0;
  }
  return 1;
}

int CommandEpdpfdn() { return kit::NormalizeFile(Parameter(1).c_str(), Parameter(2).c_str()); }
int CommandEpdpfdr() { return kit::RepairFile(Parameter(1).c_str(), Parameter(2).c_str()); }
// The opcode is parameter 1 and the files are 2 and 3, which is why the table marks kFile2 and
// kFile3 for this command.
int CommandEpdpfop() {
  return kit::PurgeOperationFile(Parameter(1).c_str(), Parameter(2).c_str(), Parameter(3).c_str());
}

int CommandEpdshow() {
  GlueSyncKitFromEngine();
  printf("%s\n", kit::FourFields(epd_glue.kit.position).c_str());
  return 1;
}

// 1 when `text` names one of the operation's moves: the same legal move
// when the position can be played on, else the same text.
bool OperandNamesMove(const kit::Position& p, const kit::Operation& operation, const std::string& text) {
  kit::Move wanted;
  // The fault test comes first, so moves are matched only on a position that can be played on.
  bool parsed = kit::PositionFault(p).empty() && kit::MatchMoveText(p, text, &wanted);
  for (const kit::Operand& operand : operation.operands) {
    kit::Move m;
    // Comparing moves instead of text lets two spellings of the same move agree.
    if (parsed && kit::MatchMoveText(p, operand.text, &m) && kit::SameMove(m, wanted)) return true;
    if (operand.text == text) return true;
  }
  return false;
}

int CommandEpdpflc() {
  FILE* file = kit::OpenInputFile(Parameter(1).c_str());
  if (!file) return 0;
  kit::EpdRecord record;
  long line_number = 0, number = 0;
  int status;
  while ((status = NextRecord(file, Parameter(1), &line_number, &record)) > 0) {
    // Counts every record read, including those passed over below, so the printed number is the
    // record's place in the file without blank lines.
    number++;
    const std::string* ce = kit::FirstOperand(record, "ce");
    const std::string* pv = kit::FirstOperand(record, "pv");
    const kit::Operation* bm = kit::FindOperation(record, "bm");
    // A record needs all three operations and a "ce" of at least 30720. atol gives 0 for text that
    // is no number, so such a record is passed over too.
    if (!ce || !pv || !bm || atol(ce->c_str()) <= 30719) continue;
    // Only the first move of "pv" is compared. A record is reported when that move is not among
    // its "bm" moves.
    if (OperandNamesMove(record.position, *bm, *pv)) continue;
    printf("PFLC: record %ld:   cook: %s", number, pv->c_str());
    if (const std::string* id = kit::FirstOperand(record, "id")) printf("   ID: %s", id->c_str());
    printf("\n");
  }
  fclose(file);
  return status == 0;
}

// `count` is a divisor, so callers must not pass 0. The frequency divides total nodes by total
// seconds: 3000000 nodes in 20 seconds print as 150000.00 Hz.
void PrintScoreBlock(const char* name, const kit::ScoreReport& r, const kit::ScoreSums& sums, int64_t count) {
  if (r.has_acd)
    printf("%s acd: %" PRId64 "   mean %s acd: %.2f\n", name, sums.acd, name,
           double(sums.acd) / double(count));
  if (r.has_acn)
    printf("%s acn: %" PRId64 "   mean %s acn: %.2f\n", name, sums.acn, name,
           double(sums.acn) / double(count));
  if (r.has_acs)
    printf("%s acs: %" PRId64 "   mean %s acs: %.2f\n", name, sums.acs, name,
           double(sums.acs) / double(count));
  if (r.has_acn && r.has_acs && sums.acs != 0)
    printf("%s mean node frequency: %.2f Hz\n", name, double(sums.acn) / double(sums.acs));
}

int CommandEpdscor() {
  kit::ScoreReport r;
  if (!kit::ScoreFile(Parameter(1).c_str(), &r)) return 0;
  printf("total: %" PRId64 "\n", r.total);
  // Returns before the percentages and means, which would divide by zero. A file without records
  // still counts as success.
  if (r.total == 0) return 1;
  PrintScoreBlock("total", r, r.all, r.total);
  // With 45 solved out of 60 this prints 75.00.
  printf("solve: %" PRId64 "   solve percent: %.2f\n", r.solved, double(r.solved) * 100.0 / double(r.total));
  if (r.solved) PrintScoreBlock("solve", r, r.solve, r.solved);
  printf("unsol: %" PRId64 "   unsol percent: %.2f\n", r.unsolved,
         double(r.unsolved) * 100.0 / double(r.total));
  if (r.unsolved) PrintScoreBlock("unsol", r, r.unsol, r.unsolved);
  return 1;
}

// General analysis: every record searched by the engine, its results
// written into acd, acn, acs, ce and pv.
int CommandEpdpfga() {
  FILE *in, *out;
  // Comes before the game is put aside, so a file that cannot be opened leaves the game as it was.
  if (!OpenFilePair(Parameter(1), Parameter(2), &in, &out)) return 0;
  kit::EpdRecord record;
  long line_number = 0, number = 0;
  int status, ok = 1;
  SearchBlock* root = RootBlock();
  // The searches borrow the game; at the end the last position searched is
  // set up as the game's, or the game comes back when none was.
  epd_hooks.save_game(root, kEpdAnalysisGame);
  kit::Position last_searched;
  bool searched = false;
  while ((status = NextRecord(in, Parameter(1), &line_number, &record)) > 0) {
    number++;
    // Step 1: the record becomes the kit position, when it is a playable one.
    epd_glue.kit = kit::Board();
    epd_glue.kit.position = record.position;
    // An unplayable record ends the whole run. `status` is still positive at the break, so `ok`
    // has to be cleared by hand; lines already written stay in the output.
    if (!GlueKitPositionAcceptable()) {
      ok = 0;
      break;
    }
    // Step 2: the record's number.
    std::string heading = "PFGA: EPD record: " + std::to_string(number);
    if (const std::string* id = kit::FirstOperand(record, "id")) heading += "   ID: " + *id;
    printf("%s\n", heading.c_str());
    if (FILE* log = engine_hooks.log_stream()) fprintf(log, "%s\n", heading.c_str());
    // Step 3: the search.
    GlueSyncEngineFromKit();
    root->ply_status[1] = root->ply_status[0];
    // Cleared so that the depth read after the search belongs to this record and not to the one
    // before.
    search.deepening_depth = 0;
    settings.ponder = 0;
    time_t begin = time(nullptr);
    // Kept apart from epd_glue.kit, which the next record overwrites even when that record turns
    // out to be unplayable.
    last_searched = epd_glue.kit.position;
    searched = true;
    int value = GlueSearch(game.wtm);
    // The principal variation is checked and named on the kit board, so that board must show the
    // engine's position again.
    GlueSyncKitFromEngine();
    // Step 4: the results.
    int64_t seconds = int64_t(time(nullptr) - begin);
    uint64_t nodes = root->node_count.load(std::memory_order_relaxed);
    // A result of 0 is written as 1 here and in the next two operations. A search that ends within
    // the same clock second, for example, gets an "acs" of 1.
    kit::SetIntegerOperation(&record, "acd", search.deepening_depth ? search.deepening_depth : 1);
    kit::SetIntegerOperation(&record, "acn", nodes ? static_cast<long long>(nodes) : 1);
    kit::SetIntegerOperation(&record, "acs", seconds ? seconds : 1);
    kit::SetIntegerOperation(&record, "ce", GlueScoreToKit(value));
    // Both belong to whatever analysis the record held before and would not fit the new line.
    kit::DeleteOperation(&record, "pm");
    kit::DeleteOperation(&record, "pv");
    // The line is cut at its first move that is not legal (a line that
    // ends in a hash hit may carry one).
    std::vector<std::string> line;
    const PvRecord& pv = root->pv[0];
    // Each move is played on the kit board so that the next one is tested and named in the
    // position it arises from. The count says how many to take back afterwards.
    int executed = 0;
    // The moves start at index 1 and end before `pathl`: a `pathl` of 4 gives moves 1 to 3, and 1
    // gives an empty line.
    for (int ply = 1; ply < pv.pathl && ply < kPlyArray; ply++) {
      kit::Move m = GlueMoveToKit(pv.moves[ply]);
      if (!KitMoveIsLegal(m)) break;
      line.push_back(kit::MoveToSan(epd_glue.kit.position, m));
      kit::ExecuteMove(&epd_glue.kit, m);
      executed++;
    }
    while (executed--) kit::RetractMove(&epd_glue.kit);
    kit::SetOperation(&record, "pv", line);
    // Step 5: the record, with the results, to the output file.
    fprintf(out, "%s\n", kit::WriteEpdRecord(record).c_str());
    // Finished records reach the file at once, so a long run that is cut short keeps them.
    fflush(out);
  }
  if (status < 0) ok = 0;
  if (fclose(out) != 0) ok = 0;
  fclose(in);
  // Runs after an early break as well, so the borrowed root block is given back on each path. It
  // must precede the set-up below, which would otherwise be overwritten by the restored game.
  epd_hooks.restore_game(root, kEpdAnalysisGame);
  if (searched) {
    epd_glue.kit = kit::Board();
    epd_glue.kit.position = last_searched;
    if (!GlueSetUpEngineFromKit()) ok = 0;
  }
  return ok;
}

}  // namespace

void GlueWriteLine(const char* text) { printf("%s\n", text); }
// Adds no newline. The text is passed as data, not as a format, so a percent sign in it prints as
// it is.
void GlueWrite(const char* text) { fputs(text, stdout); }

int GlueCommandIndex(const char* word) {
  for (int i = 0; i < kGlueCommandCount; i++)
    if (strcmp(word, kGlueCommands[i].word) == 0) return i;
  return -1;
}

// Puts the kit at the initial position and makes a new glue game, whose tags the PGN commands read
// and change.
void GlueStartUp() {
  GlueWriteLine("EPD Kit revision date: 1996.04.21");
  epd_glue.kit = kit::Board();
  epd_glue.kit.position = kit::InitialPosition();
  epd_glue.glue_game = std::make_unique<kit::Game>(kit::NewGame());
}

// More than a test: it replaces epd_glue.tokens, so calling it while a handler runs would change
// the parameters that handler sees and invalidate references from Parameter. An empty line leaves
// no tokens and gives 0.
int GlueIsCommand(const char* line) {
  epd_glue.tokens = kit::Tokenize(line);
  return !epd_glue.tokens.empty() && GlueCommandIndex(epd_glue.tokens[0].c_str()) >= 0;
}

int GlueDispatch(const char* line) {
  int index = GlueIsCommand(line) ? GlueCommandIndex(epd_glue.tokens[0].c_str()) : -1;
  if (index < 0) {
    GlueWriteLine("EG fault: can't locate valid EG command");
    return 0;
  }
  const GlueCommand& command = kGlueCommands[index];
  // The tag commands dereference the glue game without a test, so one is made here in case
  // GlueStartUp has not run.
  if (!epd_glue.glue_game) epd_glue.glue_game = std::make_unique<kit::Game>(kit::NewGame());
  int result = 1;
  // kUnchecked has to be ruled out first, because ParameterCountFits would use -1 as a message
  // index. A row with a null handler falls through all branches and keeps the result 1.
  if (command.parameters != kUnchecked && !ParameterCountFits(command.parameters))
    result = 0;
  else if (!FileParametersFit(command))
    result = 0;
  else if (command.handler)
    result = command.handler();
  if (!result) printf("EG fault: a problem occurred during %s processing\n", command.word);
  // A program reading this output through a pipe would otherwise wait for text still held in the
  // buffer.
  fflush(stdout);
  return result;
}
