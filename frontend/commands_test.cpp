// The "test" command: runs a problem file (titled problems, or an EPD file
// with "bm"/"am" operations), searches each position and scores the
// program's answers.
#include "frontend/commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "engine/display.h"
#include "engine/driver.h"
#include "engine/hash_tables.h"
#include "engine/movetext.h"
#include "engine/paths.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"

namespace {

constexpr int kLineSize = 4096;
constexpr int kBoxWidth = 70;

// Token buffers of the problem lines (the interpreter's own tokens are
// overwritten by every line it runs).
struct ProblemTokens {
  char storage[kTokenSlots][kTokenSize];
  char* slots[kTokenSlots];
  ProblemTokens() {
    for (int i = 0; i < kTokenSlots; i++) slots[i] = storage[i];
  }
};

// Counters of one run.
struct TestTotals {
  int positions = 0;
  int right = 0;
  int wrong = 0;
  uint64_t nodes = 0;
  int64_t depth_sum = 0;
  int64_t time_sum = 0;  // centiseconds until each search last changed its best move
};

// Reads one line into `line` (newline cut, the first carriage return made a
// blank); the rest of an over-long line is skipped. false at end of file.
bool ReadProblemLine(FILE* file, char* line) {
  if (!fgets(line, kLineSize, file)) return false;
  size_t length = strlen(line);
  if (length > 0 && line[length - 1] == '\n') {
    line[--length] = 0;
  } else if (length == kLineSize - 1) {
    int c;
    while ((c = fgetc(file)) != EOF && c != '\n') {
    }
  }
  if (char* cr = strchr(line, '\r')) *cr = ' ';
  return true;
}

void PrintBoxRule() {
  char rule[kBoxWidth + 2];
  memset(rule, '=', kBoxWidth);
  rule[kBoxWidth] = '\n';
  rule[kBoxWidth + 1] = 0;
  LevelPrint(kPrintAlways, "%s", rule);
}

// Books stay closed for the rest of the run, so that every answer is
// searched.
void CloseBooks() { CloseBookFiles(); }

// Starts a new solution list.
void ClearSolutions() {
  search.test_solution_count = 0;
  search.test_avoid_moves = 0;
}

// Reads one solution token: a final '?' marks a move to avoid, a final '!'
// is dropped. The move is listed, or the position is shown when the token
// names no move.
void AddSolutionToken(SearchBlock* block, const char* token) {
  char text[kTokenSize];
  snprintf(text, sizeof(text), "%s", token);
  size_t length = strlen(text);
  if (length > 0 && text[length - 1] == '?') {
    text[--length] = 0;
    search.test_avoid_moves = 1;
  }
  if (length > 0 && text[length - 1] == '!') text[--length] = 0;
  const PackedMove move = ParseMoveText(block, text, 0, game.wtm, 0, 0);
  if (!move) {
    PrintBoard(stdout, &block->position);
    return;
  }
  if (search.test_solution_count >= kTestSolutionMax) return;
  search.test_solutions[search.test_solution_count++] = move;
  LevelPrint(kPrintAlways, "%d. %s", search.test_solution_count, MoveToSan(block, move, 0, game.wtm));
  LevelPrint(kPrintAlways, search.test_avoid_moves ? "? " : "  ");
}

// Searches the position for the side to move and judges the answer.
void SearchTestPosition(SearchBlock* block, TestTotals& totals) {
  WipeHashTables();
  SearchRequest request;
  request.wtm = game.wtm;
  request.previous_line = PreviousLine::kForgotten;
  request.own_search = OwnSearch::kOwn;
  SearchDriver(request);
  totals.nodes += block->node_count.load(std::memory_order_relaxed);
  totals.depth_sum += search.deepening_depth;
  totals.time_sum += search.best_move_time - search.search_begin_time;
  totals.positions++;

  const PackedMove answer = block->pv[0].moves[1];
  bool listed = false;
  for (int i = 0; i < search.test_solution_count; i++)
    if (SameMove(search.test_solutions[i], answer)) listed = true;
  const bool right = search.test_avoid_moves ? !listed : listed;
  if (right) {
    totals.right++;
    LevelPrint(kPrintAlways, "----------------------> solution correct (%d/%d).\n", totals.right,
               totals.positions);
  } else {
    totals.wrong++;
    LevelPrint(kPrintAlways, "----------------------> solution incorrect (%d/%d).\n", totals.right,
               totals.positions);
  }
}

void PrintSummary(const TestTotals& totals) {
  if (totals.positions == 0) return;
  const int64_t time = std::max<int64_t>(totals.time_sum, 1);
  LevelPrint(kPrintAlways, "\n\n\n");
  LevelPrint(kPrintAlways, "test results summary:\n\n");
  LevelPrint(kPrintAlways, "total positions searched..........%12d\n", totals.positions);
  LevelPrint(kPrintAlways, "number right......................%12d\n", totals.right);
  LevelPrint(kPrintAlways, "number wrong......................%12d\n", totals.wrong);
  LevelPrint(kPrintAlways, "percentage right..................%12d\n", 100 * totals.right / totals.positions);
  LevelPrint(kPrintAlways, "percentage wrong..................%12d\n", 100 * totals.wrong / totals.positions);
  LevelPrint(kPrintAlways, "total nodes searched..............%12llu\n", (unsigned long long)totals.nodes);
  LevelPrint(kPrintAlways, "average search depth..............%12.1f\n",
             double(totals.depth_sum) / double(totals.positions));
  LevelPrint(kPrintAlways, "nodes per second..................%12d\n",
             int(100 * totals.nodes / uint64_t(time)));
  LevelPrint(kPrintAlways, "total time........................%12s\n",
             FormatCentiseconds(unsigned(std::max<int64_t>(totals.time_sum, 0))));
}

void FinishRun(const TestTotals& totals) {
  PrintSummary(totals);
  settings.test_exit_count = 99;
  SetInputStream(nullptr);
  ClearSolutions();
}

// Runs `text` through the command interpreter, as typed.
void RunCommandLine(SearchBlock* block, const char* text) {
  snprintf(input.command_buffer, sizeof(input.command_buffer), "%s", text);
  InterpretCommand(block);
}

// The title box of a titled problem file: the words, then blanks up to the
// frame.
void PrintTitleWords(char** tokens, int count) {
  PrintBoxRule();
  LevelPrint(kPrintAlways, "! ");
  int width = 2;
  for (int i = 1; i < count && width <= 65; i++) {
    LevelPrint(kPrintAlways, "%s ", tokens[i]);
    width += int(strlen(tokens[i])) + 1;
  }
  // Blanks up to the frame: the closing mark stands in column 70, as the
  // rules above and below are wide.
  for (; width < kBoxWidth - 1; width++) printf(" ");
  LevelPrint(kPrintAlways, "!\n");
  PrintBoxRule();
}

// The title of an EPD record: the text between the first two double quotes
// after "id", or the word after "id" when it is not quoted.
void PrintEpdTitle(const char* operations) {
  // The "id" operation: the word at an operation's start, not inside
  // another operation's text.
  const char* id = operations;
  while ((id = strstr(id, "id")) != nullptr) {
    const bool starts = id == operations || id[-1] == ' ' || id[-1] == ';';
    if (starts && (id[2] == ' ' || id[2] == '"')) break;
    id += 2;
  }
  if (!id) return;
  char title[kLineSize];
  title[0] = 0;
  const char* open = strchr(id, '"');
  const char* close = open ? strchr(open + 1, '"') : nullptr;
  if (open && close) {
    snprintf(title, sizeof(title), "%.*s", int(close - open - 1), open + 1);
  } else {
    const char* word = id + 2;
    while (*word == ' ') word++;
    size_t length = strcspn(word, " ;");
    snprintf(title, sizeof(title), "%.*s", int(length), word);
  }
  PrintBoxRule();
  LevelPrint(kPrintAlways, "! ");
  LevelPrint(kPrintAlways, "%s ", title);
  for (int i = int(strlen(title)); i < 66; i++) LevelPrint(kPrintAlways, " ");
  LevelPrint(kPrintAlways, "!\n");
  PrintBoxRule();
}

// Keeps the first four fields of an EPD record (placement, side, castling,
// en passant), the part that sets the position.
void CopyEpdPosition(const char* record, char* position, size_t size) {
  const char* end = record;
  for (int field = 0; field < 4 && *end; field++) {
    while (*end == ' ' || *end == '\t') end++;
    while (*end && *end != ' ' && *end != '\t') end++;
  }
  snprintf(position, size, "%.*s", int(end - record), record);
}

}  // namespace

int RunEpdProblemFile(SearchBlock* block, const char* file_name) {
  FILE* file = OpenRegularFileForReading(file_name);
  if (!file) return 0;
  CloseBooks();
  TestTotals totals;
  static char line[kLineSize];
  char position[kLineSize];
  char operations[kLineSize];
  static ProblemTokens problem_tokens;
  char** tokens = problem_tokens.slots;
  static char token_text[kLineSize];
  while (ReadProblemLine(file, line)) {
    char* op = strstr(line, " bm ");
    if (!op) op = strstr(line, " am ");
    if (!op) {
      LevelPrint(kPrintAlways, "Error am/bm field missing, input string follows\n%s\n", line);
      continue;
    }
    snprintf(operations, sizeof(operations), "%s", op + 1);
    *op = 0;
    PrintEpdTitle(operations);
    CopyEpdPosition(line, position, sizeof(position));
    RunCommandLine(block, position);

    // The moves of the bm (am) operation: up to the ';' that ends it, or a
    // token "c0".
    ClearSolutions();
    if (!strncmp(operations, "am", 2)) search.test_avoid_moves = 1;
    snprintf(token_text, sizeof(token_text), "%.*s", int(strcspn(operations, ";")), operations);
    const int count = SplitIntoTokens(token_text, tokens, " ;");
    LevelPrint(kPrintAlways, "solution ");
    for (int i = 1; i < count && i < kTokenSlots; i++) {
      if (!strcmp(tokens[i], "c0")) break;
      AddSolutionToken(block, tokens[i]);
    }
    LevelPrint(kPrintAlways, "\n");
    SearchTestPosition(block, totals);
  }
  fclose(file);
  FinishRun(totals);
  return totals.positions;
}

void CommandTest(SearchBlock* block, const char* file_name) {
  FILE* file = OpenRegularFileForReading(file_name);
  if (!file) return;
  LevelPrint(kPrintAlways, "\n");
  static char line[kLineSize];
  if (!ReadProblemLine(file, line) || !strstr(line, "title")) {
    fclose(file);
    RunEpdProblemFile(block, file_name);
    return;
  }
  CloseBooks();
  TestTotals totals;
  static ProblemTokens problem_tokens;
  char** tokens = problem_tokens.slots;
  static char token_text[kLineSize];
  do {
    if (!strcmp(line, "end")) break;
    snprintf(token_text, sizeof(token_text), "%s", line);
    const int count = SplitIntoTokens(token_text, tokens, " ;");
    if (count == 0) continue;
    if (!strcmp(tokens[0], "title")) {
      PrintTitleWords(tokens, count);
    } else if (!strcmp(tokens[0], "solution")) {
      ClearSolutions();
      LevelPrint(kPrintAlways, "solution ");
      for (int i = 1; i < count && i < kTokenSlots; i++) AddSolutionToken(block, tokens[i]);
      LevelPrint(kPrintAlways, "\n");
      SearchTestPosition(block, totals);
    } else {
      RunCommandLine(block, line);
    }
  } while (ReadProblemLine(file, line));
  fclose(file);
  FinishRun(totals);
}
