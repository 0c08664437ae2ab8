// The annotate commands: every game of a PGN file is replayed, the chosen
// moves of the chosen side are searched, and the game is written with a
// variation wherever a clearly better move existed (plain text, HTML with
// board diagrams, or LaTeX). Moves that the file's own comments and
// variations suggest are searched and shown too.
//
//   annotate  <file> <color> <moves> <margin> <time> [nmoves]   -> file.can
//   annotateh ...                                               -> file.html
//   annotatet ...                                               -> file.tex
//
// The game that was in progress when the command began is put back
// afterwards, whatever path the command leaves by.
#include "frontend/annotate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/driver.h"
#include "engine/hash_tables.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "engine/paths.h"
#include "engine/position.h"
#include "engine/print.h"
#include "engine/regular_file.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "frontend/arguments.h"
#include "frontend/commands.h"
#include "frontend/game_snapshot.h"
#include "frontend/input.h"
#include "frontend/logfiles.h"
#include "frontend/pgn.h"
#include "frontend/startup.h"

namespace {

constexpr int kLastMoveDefault = 999;
constexpr int kMaxBestMoves = kRootListSize;
constexpr double kMarginPawnsMax = 320.0;
constexpr double kSearchSecondsMax = 1.0e6;
constexpr const char* kEndOfLine[] = {"", "<br>", "\\\\"};
constexpr const char* kExtensions[] = {".can", ".html", ".tex"};

// The arguments of one run and its output.
struct AnnotateRun {
  FILE* in = nullptr;
  const char* input_name = "";
  FILE* out = nullptr;  // opened when the first game is written
  char output_name[kTokenSize + 8] = "";
  bool write_failed = false;
  int format = kAnnotateText;
  const char* eol = "";
  char color[kTokenSize] = "";
  bool by_name = false;
  int first_move = 1;
  int last_move = kLastMoveDefault;
  int margin = 0;     // centipawns
  int move_time = 0;  // centiseconds
  int nmoves = 1;
  int remembered_depth = 0;
  int annotate_white = 0, annotate_black = 0;  // the side filter of the current game
};

// Writes a header or comment line with one tag value in it, escaped for
// the output format: prefix, value, suffix, end of line.
void WriteValueLine(const AnnotateRun& run, const char* prefix, const char* value, const char* suffix) {
  fputs(prefix, run.out);
  WriteEscaped(run.out, value, run.format);
  fprintf(run.out, "%s%s\n", suffix, run.eol);
}

// A tag pair of the header. In the text output it is PGN, whose tag values
// escape '"' and '\\' with a backslash; HTML shows the value as it is.
void WriteTagLine(const AnnotateRun& run, const char* name, const char* value) {
  if (run.format != kAnnotateText) {
    char prefix[32];
    snprintf(prefix, sizeof prefix, "[%s \"", name);
    WriteValueLine(run, prefix, value, "\"]");
    return;
  }
  WriteTagPair(run.out, name, value);  // the text output has no end-of-line mark
}

// A move text for the output, right-aligned in `width` columns: SAN is
// plain text except the mate sign, which LaTeX takes for a macro parameter.
void WriteMoveText(const AnnotateRun& run, int width, const char* text) {
  for (int i = int(strlen(text)); i < width; i++) fputc(' ', run.out);
  WriteEscaped(run.out, text, run.format);
}

// The "annotating ..." text of the header (with braces) and of the LaTeX
// closing lines (without).
void WriteAnnotatingLine(const AnnotateRun& run, bool braces) {
  const char* open = braces ? "{" : "";
  const char* close = braces ? "}" : "";
  if (run.by_name) {
    char prefix[64];
    snprintf(prefix, sizeof prefix, "%sannotating for player ", open);
    WriteValueLine(run, prefix, run.color, close);
    return;
  }
  const char* text = nullptr;
  if (!strcmp(run.color, "wb") || !strcmp(run.color, "bw"))
    text = "annotating both black and white moves.";
  else if (strchr(run.color, 'b'))
    text = "annotating only black moves.";
  else if (strchr(run.color, 'w'))
    text = "annotating only white moves.";
  if (text) fprintf(run.out, "%s%s%s%s\n", open, text, close, run.eol);
}

void WriteGameHeader(const AnnotateRun& run) {
  if (run.format == kAnnotateLatex) {
    fprintf(run.out, "\\textbf{\\sc ");
    WriteEscaped(run.out, players.white_player_name, run.format);
    fputc(' ', run.out);
    WriteEscaped(run.out, players.white_player_elo, run.format);
    fprintf(run.out, " -- ");
    WriteEscaped(run.out, players.black_player_name, run.format);
    fputc(' ', run.out);
    WriteEscaped(run.out, players.black_player_elo, run.format);
    fprintf(run.out, "}%s\n", run.eol);
    fprintf(run.out, "{\\em ");
    WriteEscaped(run.out, players.pgn_site, run.format);
    fprintf(run.out, ", ");
    WriteEscaped(run.out, players.pgn_date, run.format);
    fprintf(run.out, "}%s\n", run.eol);
    fprintf(run.out, "{\\small ");
    WriteEscaped(run.out, players.pgn_event, run.format);
    fprintf(run.out, ", Round: ");
    WriteEscaped(run.out, players.pgn_round, run.format);
    fprintf(run.out, "}%s\n", run.eol);
    fprintf(run.out, "\\begin{mainline}{");
    WriteEscaped(run.out, game.game_result_text, run.format);
    fprintf(run.out, "}{Zabrel v%s}\n", kVersionText);
  } else {
    WriteTagLine(run, "Event", players.pgn_event);
    WriteTagLine(run, "Site", players.pgn_site);
    WriteTagLine(run, "Date", players.pgn_date);
    WriteTagLine(run, "Round", players.pgn_round);
    WriteTagLine(run, "White", players.white_player_name);
    WriteTagLine(run, "WhiteElo", players.white_player_elo);
    WriteTagLine(run, "Black", players.black_player_name);
    WriteTagLine(run, "BlackElo", players.black_player_elo);
    WriteTagLine(run, "Result", game.game_result_text);
    fprintf(run.out, "[Annotator \"Zabrel v%s\"]%s\n", kVersionText, run.eol);
  }
  if (run.format == kAnnotateLatex) return;
  WriteAnnotatingLine(run, true);
  fprintf(run.out, "{using a scoring margin of %s pawns.}%s\n", FormatScoreShort(run.margin, 1), run.eol);
  fprintf(run.out, "{search time limit is %s}%s\n%s\n", FormatCentisecondsShort(unsigned(run.move_time)),
          run.eol, run.eol);
}

// The side filter of the current game: a side code, or the side whose
// player name holds the given name. False (with the message) when the
// colour fits neither.
bool SetSideFilter(AnnotateRun& run) {
  run.annotate_white = run.annotate_black = 0;
  if (!run.by_name) {  // a side code, checked with the arguments
    run.annotate_white = strchr(run.color, 'w') != nullptr;
    run.annotate_black = strchr(run.color, 'b') != nullptr;
    return true;
  }
  if (strstr(players.white_player_name, run.color))
    run.annotate_white = 1;
  else if (strstr(players.black_player_name, run.color))
    run.annotate_black = 1;
  else {
    LevelPrint(kPrintAlways, "Player name doesn't match any PGN name tag, retry\n");
    return false;
  }
  return true;
}

// Makes the prepared root list ready for another search: nothing handed
// out, no fail marks, no node counts.
void RearmRootList() {
  for (int i = 0; i < search.root_candidate_count; i++)
    search.root_candidates[i] = {0, search.root_candidates[i].move, i ? kRootMarkReduce : 0u};
}

void RemoveFromRootList(PackedMove move) {
  RootMoveEntry* list = search.root_candidates;
  for (int i = 0; i < search.root_candidate_count; i++) {
    if (!SameMove(list[i].move, move)) continue;
    memmove(list + i, list + i + 1, sizeof(RootMoveEntry) * size_t(search.root_candidate_count - i - 1));
    search.root_candidate_count--;
    return;
  }
}

// One annotation search from the root for `wtm`.
int RunSearch(int wtm, int keep_root_list) {
  WipeHashTables();
  if (keep_root_list) RearmRootList();
  SearchRequest request;
  request.wtm = wtm;
  request.kind = kSearchAnnotate;
  request.keep_root_list = keep_root_list != 0;
  return SearchDriver(request);
}

// The lines of one searched game move.
struct MoveSearch {
  std::vector<PvRecord> best;  // alt[i]: the best moves found, best first
  std::vector<int> values;     // value[i]
  int shown = 0;               // how many of them are shown
  PvRecord game_line = {};
  int game_value = 0;
};

void WriteVariation(SearchBlock* root, const AnnotateRun& run, int wtm, const PvRecord& line, int value) {
  const char* score = FormatScoreShort(value, wtm);
  if (run.format == kAnnotateLatex)
    fprintf(run.out, "   \\begin{variation}\\{%d:%s\\}", line.found_depth, score);
  else
    fprintf(run.out, "                ({%d:%s}", line.found_depth, score);
  fputc(' ', run.out);
  WriteMoveText(run, 0, BuildAnnotationLine(root, wtm, line));
  const char* symbol = ScoreToSymbol(value, wtm, run.format == kAnnotateHtml, run.format == kAnnotateLatex);
  if (run.format == kAnnotateLatex)
    fprintf(run.out, " %s\n   \\end{variation}\n", symbol);
  else
    fprintf(run.out, " %s)%s\n", symbol, run.eol);
}

// Searches the game move `move` of `wtm` and its best alternatives; true
// when the game move is to be annotated.
bool SearchGameMove(SearchBlock* root, const AnnotateRun& run, PackedMove move, int wtm, MoveSearch& found) {
  const int t = run.move_time;
  modes.own_search_active = 1;
  search.best_line.pathl = 0;
  search.best_line.found_depth = 0;
  clocks.fixed_move_time = t;
  clocks.depth_limit = run.remembered_depth;
  BuildRootListBetweenSearches(wtm);
  const int count = std::abs(run.nmoves);
  const bool margin_cut = run.nmoves > 0 && run.margin >= 0;
  bool game_value_known = false;
  for (int i = 0; i < count && search.root_candidate_count > 0; i++) {
    LevelPrint(kPrintAlways, "\n              Searching all legal moves.");
    LevelPrint(kPrintAlways, "----------------------------------\n");
    if (i >= 1) {
      clocks.fixed_move_time = 3 * t;
      clocks.depth_limit = found.best[0].found_depth;
    }
    const int value = RunSearch(wtm, 1);
    const PvRecord line = root->pv[0];
    if (line.pathl < 2) break;
    found.best.push_back(line);
    found.values.push_back(value);
    found.shown = i + 1;
    if (SameMove(line.moves[1], move)) {
      found.game_line = line;
      found.game_value = value;
      game_value_known = true;
    }
    RemoveFromRootList(line.moves[1]);
    // The margin test needs the game move's value; until the game move has
    // come up, every best move found is kept.
    if (margin_cut && game_value_known && value < found.game_value + run.margin) {
      found.shown = i;
      break;
    }
  }
  if (!game_value_known) {
    LevelPrint(kPrintAlways, "\n              Searching only the move played in game.");
    LevelPrint(kPrintAlways, "--------------------\n");
    game.search_only_move = move;
    search.root_candidates[0] = {0, move, 0};
    search.root_candidate_count = 1;
    clocks.depth_limit = found.best.empty() ? run.remembered_depth : found.best[0].found_depth;
    clocks.fixed_move_time = clocks.depth_limit == run.remembered_depth ? t : 3 * t;
    found.game_value = RunSearch(wtm, 1);
    found.game_line = root->pv[0];
    // Best moves within the margin of the game move are not shown.
    if (margin_cut)
      while (found.shown > 0 && found.values[found.shown - 1] < found.game_value + run.margin) found.shown--;
  }
  clocks.depth_limit = run.remembered_depth;
  clocks.fixed_move_time = t;
  game.search_only_move = 0;
  modes.own_search_active = 0;

  if (found.game_line.found_depth <= 1 || found.game_line.pathl == 0) return false;
  // Without best moves to compare (nmoves 0), only a negative margin
  // annotates, as it annotates every searched move.
  if (found.best.empty()) return run.margin < 0;
  if (found.values[0] <= found.game_value + run.margin) return false;
  return !(SameMove(found.best[0].moves[1], move) && run.margin >= 0 && run.nmoves == 1);
}

// Searches a move that the game file suggests and writes its line; true
// when a line was written.
bool SearchSuggestedMove(SearchBlock* root, AnnotateRun& run, PackedMove move, int wtm, int alt_depth,
                         bool& line_ended) {
  LevelPrint(kPrintAlways, "\n              Searching only the move suggested.");
  LevelPrint(kPrintAlways, "--------------------\n");
  modes.own_search_active = 1;
  search.best_line.pathl = 0;
  search.best_line.found_depth = 0;
  game.search_only_move = move;
  clocks.fixed_move_time = 3 * run.move_time;
  clocks.depth_limit = alt_depth;
  const int value = RunSearch(wtm, 0);
  clocks.depth_limit = run.remembered_depth;
  clocks.fixed_move_time = run.move_time;
  game.search_only_move = 0;
  modes.own_search_active = 0;
  const PvRecord line = root->pv[0];
  if (line.found_depth <= 1 || line.pathl == 0 || !SameMove(line.moves[1], move)) return false;
  if (wtm && !line_ended) {
    fprintf(run.out, "%s\n", run.eol);
    line_ended = true;
  }
  fprintf(run.out, "                ({suggested %d:%s}", line.found_depth, FormatScoreShort(value, wtm));
  // The moves alone, each made so that the next can be named.
  root->ply_status[1] = root->ply_status[0];
  int side = wtm;
  int made = 0;
  for (int ply = 1; ply < line.pathl && ply < kMaxPly; ply++) {
    if (!IsLegalRootMove(root, ply, side, line.moves[ply])) break;
    fputc(' ', run.out);
    WriteMoveText(run, 0, MoveToSan(root, line.moves[ply], ply, side));
    PlayMoveAtPly(root, ply, line.moves[ply], side);
    made = ply;
    side = Flip(side);
  }
  for (int ply = made; ply >= 1; ply--) {
    side = Flip(side);
    TakeBackMove(root, ply, line.moves[ply], side);
  }
  fprintf(run.out, " %s)%s\n",
          ScoreToSymbol(value, wtm, run.format == kAnnotateHtml, run.format == kAnnotateLatex), run.eol);
  return true;
}

void WriteGameEnd(SearchBlock* root, const AnnotateRun& run) {
  fprintf(run.out, "\n       ");
  WriteEscaped(run.out, game.game_result_text, run.format);
  fprintf(run.out, " %s\n", run.eol);
  if (run.format == kAnnotateHtml) {
    fprintf(run.out, "%s\n", run.eol);
  } else if (run.format == kAnnotateLatex) {
    WriteLatexDiagram(root, game.wtm, run.out);
    fprintf(run.out, "\\end{mainline}\n");
    fprintf(run.out, "\\begin{flushright}{\\small ");
    WriteAnnotatingLine(run, false);
    fprintf(run.out, "using a scoring margin of %s pawns.%s\n", FormatScoreShort(run.margin, 1), run.eol);
    fprintf(run.out, "search time limit is %s%s\n", FormatCentisecondsShort(unsigned(run.move_time)),
            run.eol);
    fprintf(run.out, " } \\end{flushright}");
  }
}

// Opens the output and writes the head of the document; false (with the
// message) when it cannot be opened, or when it is the input under another
// name (a link): emptying it would lose the games, and annotating them
// while they grow would never end.
bool OpenOutput(AnnotateRun& run) {
  bool is_input;
  run.out = OpenOutputApartFromInput(run.output_name, run.in, &is_input);
  if (!run.out) {
    if (is_input)
      LevelPrint(kPrintAlways, "unable to write %s, it is the input file %s\n", run.output_name,
                 run.input_name);
    else
      LevelPrint(kPrintAlways, "unable to open %s for output\n", run.output_name);
    return false;
  }
  if (run.format == kAnnotateHtml) WriteHtmlHead(run.output_name, run.out);
  if (run.format == kAnnotateLatex) WriteLatexHead(run.out);
  return true;
}

// True once a write to the output has failed (the bytes so far are
// pushed out first).
bool OutputFailed(AnnotateRun& run) {
  if (!run.write_failed && (fflush(run.out) != 0 || ferror(run.out))) run.write_failed = true;
  return run.write_failed;
}

// Writes the tail and closes the output, saying so when any write or the
// close failed.
void CloseOutput(AnnotateRun& run) {
  if (!OutputFailed(run)) {
    if (run.format == kAnnotateHtml) WriteHtmlTail(run.out);
    if (run.format == kAnnotateLatex) WriteLatexTail(run.out);
    OutputFailed(run);
  }
  if (fclose(run.out) != 0) run.write_failed = true;
  run.out = nullptr;
  if (run.write_failed)
    LevelPrint(kPrintAlways,
               "ERROR!  write to %s failed, disk probably full; the annotation is incomplete.\n",
               run.output_name);
}

// The result of the scanner that the game loop works on.
struct ScanPosition {
  int result = kPgnEnd;
  bool candidate_used = false;  // the candidate in the command buffer ended the last game
};

// Replays and annotates one game. false when the command is to end (the
// colour fits no player).
bool AnnotateGame(SearchBlock* root, AnnotateRun& run, ScanPosition& scan) {
  // Step 1: the initial position (a FEN tag sets another), tags skipped.
  game.ponder_move = 0;
  search.best_line.pathl = search.best_line.found_depth = 0;
  root->pv[0].pathl = root->pv[0].found_depth = 0;
  game.start_fen[0] = 0;
  ResetToStartPosition(root);
  root->ply_status[1] = root->ply_status[0];
  memset(root->repetition_keys, 0, sizeof root->repetition_keys);
  root->repetition_count[0] = root->repetition_count[1] = 0;
  game.wtm = 1;
  game.move_number = 1;
  game.record_move_offset = 0;
  pgn_scan.fen_move_number = 0;
  if (scan.candidate_used) scan.result = ScanPgn(run.in, kPgnMainLine);
  scan.candidate_used = false;
  bool tags_seen = false;
  for (;;) {
    while (scan.result == kPgnTagLine) {
      tags_seen = true;
      scan.result = ScanPgn(run.in, kPgnMainLine);
    }
    if (scan.result == kPgnEnd) return true;
    // Words between games that are no move (what follows an illegal move)
    // do not make a game of their own.
    if (tags_seen || NextPgnMove(root, input.command_buffer, 0, game.wtm) > 0) break;
    scan.result = ScanPgn(run.in, kPgnMainLine);
  }

  // A game that starts from its FEN tag's position is numbered from the
  // FEN's move number.
  if (game.start_fen[0] && pgn_scan.fen_move_number > 1) SetShownMoveNumber(pgn_scan.fen_move_number);

  // Step 2: the side filter and the header. The filter is tested
  // first, so that a game whose players the colour does not name leaves
  // nothing half-written.
  if (!SetSideFilter(run)) return false;
  if (!run.out && !OpenOutput(run)) return false;
  WriteGameHeader(run);

  // Step 3: the moves.
  bool line_open = false;   // a white move waits for black's on its line
  bool line_ended = false;  // the white move's line was ended by its annotation
  for (;;) {
    const int parsed = NextPgnMove(root, input.command_buffer, 0, game.wtm);
    if (parsed <= 0) {
      scan.candidate_used = true;
      break;
    }
    const PackedMove move = PackedMove(parsed);
    const int side = game.wtm;
    char san[kTokenSize];
    snprintf(san, sizeof san, "%s", MoveToSan(root, move, 0, side));
    if (OutputFailed(run)) return false;
    WriteGameRecord(NextGameRecordIndex(), san);
    LevelPrint(kPrintAlways, side ? "White(%d): %s\n" : "Black(%d): %s\n", game.move_number, san);
    if (side) {
      fprintf(run.out, "%3d.", game.move_number);
      WriteMoveText(run, 8, san);
      line_open = true;
      line_ended = false;
    } else if (line_open && !line_ended) {
      WriteMoveText(run, 8, san);
      fprintf(run.out, "\n");
      line_open = false;
    } else {
      fprintf(run.out, "%3d.%s", game.move_number, "     ...");
      WriteMoveText(run, 8, san);
      fprintf(run.out, "\n");
      line_open = false;
    }

    const bool selected = side ? run.annotate_white : run.annotate_black;
    int alt_depth = run.remembered_depth;
    if (selected && game.move_number >= run.first_move && game.move_number <= run.last_move) {
      MoveSearch found;
      const bool annotate = SearchGameMove(root, run, move, side, found);
      if (!found.best.empty()) alt_depth = found.best[0].found_depth;
      if (annotate) {
        if (side) {
          fprintf(run.out, "%s\n", run.eol);
          line_ended = true;
        }
        if (run.format == kAnnotateHtml) WriteHtmlDiagram(root, side, run.out);
        if (run.format == kAnnotateLatex) WriteLatexDiagram(root, side, run.out);
        WriteVariation(root, run, side, found.game_line, found.game_value);
        for (int i = 0; i < found.shown; i++)
          if (!SameMove(found.best[i].moves[1], move))
            WriteVariation(root, run, side, found.best[i], found.values[i]);
        if (run.format == kAnnotateHtml) fprintf(run.out, "<br>\n");
      }
    }

    // Moves that the game's comments and variations suggest.
    scan.result = ScanPgn(run.in, kPgnSuggestions);
    while (scan.result == kPgnSuggestion) {
      const int suggested = NextPgnMove(root, input.command_buffer, 0, side);
      if (suggested > 0) SearchSuggestedMove(root, run, PackedMove(suggested), side, alt_depth, line_ended);
      scan.result = ScanPgn(run.in, kPgnSuggestions);
    }
    if (side && line_ended && run.format != kAnnotateLatex) fprintf(run.out, "%s\n", run.eol);

    PlayMoveAtRoot(root, move, side);
    search.last_move = move;
    game.wtm = Flip(side);
    if (game.wtm) game.move_number++;
    if (scan.result != kPgnCandidate) break;
  }
  WriteGameEnd(root, run);
  return !OutputFailed(run);
}

constexpr const char* kAnnotateUsage = "usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n";

// Refuses one argument: what it must be, then the usage text.
bool RefuseAnnotateArgument(const char* what, const char* rule, const char* text) {
  RefuseArgument(what, rule, text);
  printf("%s", kAnnotateUsage);
  return false;
}

// The move range: "first" (to move 999) or "first-last", whole numbers
// with first <= last.
bool ReadMoveRange(AnnotateRun& run, const char* text) {
  char first[kTokenSize];
  snprintf(first, sizeof first, "%s", text);
  char* dash = strchr(first, '-');
  const char* last = dash ? dash + 1 : nullptr;
  if (dash) *dash = 0;
  int64_t from = 0, to = kLastMoveDefault;
  if (!ReadWholeInteger(first, 1, kMoveNumberMax, &from) ||
      (last && !ReadWholeInteger(last, from, kMoveNumberMax, &to)))
    return RefuseAnnotateArgument("the moves", "a move number or two joined by '-' (\"5\", \"10-20\")", text);
  run.first_move = int(from);
  run.last_move = int(to);
  return true;
}

// Reads and checks every argument; false (with the usage text) when one is
// missing or refused. Nothing is opened before this has passed.
bool ReadArguments(AnnotateRun& run) {
  SplitCommandBuffer(kMoveDelimiters);
  if (input.token_count < 6) {
    printf("%s", kAnnotateUsage);
    return false;
  }
  if (FileNameTokenRefused(1)) return false;
  if (!strcmp(input.tokens[0], "annotateh")) run.format = kAnnotateHtml;
  if (!strcmp(input.tokens[0], "annotatet")) run.format = kAnnotateLatex;
  run.eol = kEndOfLine[run.format];
  snprintf(run.color, sizeof run.color, "%s", input.tokens[2]);
  run.by_name = strlen(run.color) > 2;
  if (!run.by_name && strcmp(run.color, "w") && strcmp(run.color, "b") && strcmp(run.color, "wb") &&
      strcmp(run.color, "bw")) {
    LevelPrint(kPrintAlways, "invalid colour or player name, retry\n");
    return false;
  }
  if (!ReadMoveRange(run, input.tokens[3])) return false;
  double margin = 0, seconds = 0;
  if (!ReadDecimal(input.tokens[4], -kMarginPawnsMax, kMarginPawnsMax, &margin))
    return RefuseAnnotateArgument("the margin", "pawns from -320 to 320", input.tokens[4]);
  if (!ReadDecimal(input.tokens[5], 0, kSearchSecondsMax, &seconds))
    return RefuseAnnotateArgument("the time", "seconds from 0 to 1000000", input.tokens[5]);
  int64_t nmoves = 1;
  if (input.token_count > 6 && !ReadWholeInteger(input.tokens[6], -kMaxBestMoves, kMaxBestMoves, &nmoves))
    return RefuseAnnotateArgument("nmoves", "a whole number from -256 to 256", input.tokens[6]);
  run.margin = int(margin * 100.0);
  run.move_time = seconds < 0.01 ? 1 : int(seconds * 100.0);
  run.nmoves = int(nmoves);
  return true;
}

}  // namespace

void CommandAnnotate() {
  AnnotateRun run;
  if (!ReadArguments(run)) return;
  char input_name[kTokenSize];
  snprintf(input_name, sizeof input_name, "%s", input.tokens[1]);
  snprintf(run.output_name, sizeof run.output_name, "%s%s", input_name, kExtensions[run.format]);

  run.in = fopen(input_name, "r");
  if (!run.in || !IsRegularFile(run.in)) {
    if (run.in) fclose(run.in);
    LevelPrint(kPrintAlways, "unable to open %s for input\n", input_name);
    return;
  }
  run.input_name = input_name;

  SearchBlock* root = RootBlock();
  static SavedGame saved;
  saved.records.clear();
  SaveGame(root, saved);
  run.remembered_depth = clocks.depth_limit;
  modes.annotating = 1;
  settings.swindle_on = 0;
  settings.ponder = 0;

  ScanPgn(nullptr, kPgnMainLine);
  ScanPosition scan;
  scan.result = ScanPgn(run.in, kPgnMainLine);
  bool completed = true;
  while (scan.result != kPgnEnd) {
    if (!AnnotateGame(root, run, scan)) {
      completed = false;
      break;
    }
  }
  // A file without games still gives a document. The tail is written once,
  // after the last game, so that every game stays inside the document.
  if (completed && !run.out) OpenOutput(run);
  if (run.out) CloseOutput(run);
  fclose(run.in);
  ScanPgn(nullptr, kPgnMainLine);
  RestoreGame(root, saved);
  clocks.fixed_move_time = 0;
  game.search_only_move = 0;
  modes.own_search_active = 0;
  modes.annotating = 0;
  fflush(stdout);
}
