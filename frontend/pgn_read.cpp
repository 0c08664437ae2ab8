// The PGN scanner: lines, tag pairs, movetext words, and the comments and
// variations that the main line skips.
#include <cstdio>
#include <cstring>

#include "engine/movetext.h"
#include "engine/position.h"
#include "engine/print.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "frontend/arguments.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/pgn.h"

PgnScanState pgn_scan;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "0-0" or "0-0-0" at the start of `text`, followed by nothing or a check,
// mate or annotation mark (so "0-0-1" or "0-0/" are not castling).
bool BeginsWithZeroCastling(const char* text) {
  if (strncmp(text, "0-0", 3) != 0) return false;
  const char* rest = text + 3;
  if (strncmp(rest, "-0", 2) == 0) rest += 2;
  return *rest == 0 || strchr("+#!?", *rest) != nullptr;
}

// Skips a leading move number: digits followed by dots ("12.", "12...",
// "..."), so that "12.Nf3" and "12.0-0" keep their moves. Castling with
// zeros and results have no dots and stay whole.
const char* SkipMoveNumber(const char* word) {
  const char* p = word;
  while (IsDigit(*p)) p++;
  if (*p != '.') return word;
  while (*p == '.') p++;
  return p;
}

// Step 1: reading lines.

// One physical line, or the next piece of a line longer than the buffer.
// Pieces are cut at a blank so that no word is split; a word longer than
// the whole buffer is dropped. A tag line or '%' line that does not fit
// loses its rest. Returns false at the end of the stream.
bool ReadFileLine(FILE* stream, bool* continuation) {
  char* line = pgn_scan.pgn_line;
  int length = pgn_scan.carry_length;
  memcpy(line, pgn_scan.carry, size_t(length));
  pgn_scan.carry_length = 0;
  *continuation = pgn_scan.continuing_line != 0;
  pgn_scan.continuing_line = 0;
  bool ended = false, at_end = false;
  while (length < kPgnLineSize - 1) {
    int c = getc(stream);
    if (c == EOF || c == '\n') {
      ended = true;
      at_end = c == EOF;
      break;
    }
    line[length++] = c ? char(c) : ' ';
  }
  line[length] = 0;
  if (at_end && length == 0 && !*continuation) return false;
  if (ended) return true;
  // The buffer is full: does the line go on?
  int c = getc(stream);
  if (c == '\n' || c == EOF) return true;
  int first = 0;
  while (first < length && IsBlank(line[first])) first++;
  if (!*continuation && (line[first] == '[' || line[0] == '%')) {
    while (c != EOF && c != '\n') c = getc(stream);
    return true;
  }
  pgn_scan.continuing_line = 1;
  if (IsBlank(char(c))) return true;  // the cut falls between words
  int cut = length;
  while (cut > 0 && !IsBlank(line[cut - 1])) cut--;
  if (cut == 0) {
    // One word fills the buffer: it is no move, so it goes.
    line[0] = 0;
    while (c != EOF && c != '\n' && !IsBlank(char(c))) c = getc(stream);
    if (c == EOF || c == '\n') pgn_scan.continuing_line = 0;
    return true;
  }
  // The broken word starts the next piece.
  ungetc(c, stream);
  pgn_scan.carry_length = length - cut;
  memcpy(pgn_scan.carry, line + cut, size_t(pgn_scan.carry_length));
  line[cut] = 0;
  return true;
}

// The next line into pgn_line, counted in pgn_line_number; '%' escape lines
// are counted and passed over. False at the end of the stream.
bool ReadPgnLine(FILE* stream, bool* continuation) {
  for (;;) {
    *continuation = false;
    if (stream == stdin) {
      if (TakeInputLine(1, pgn_scan.pgn_line) != 1) return false;
    } else if (!ReadFileLine(stream, continuation)) {
      return false;
    }
    pgn_scan.line_position = 0;
    for (char* c = pgn_scan.pgn_line; *c; c++)
      if (IsBlank(*c)) *c = ' ';
    if (*continuation) return true;
    pgn_scan.pgn_line_number++;
    if (pgn_scan.pgn_line[0] != '%') return true;
  }
}

char* LineRest() { return pgn_scan.pgn_line + pgn_scan.line_position; }

void SkipBlanks() {
  while (pgn_scan.pgn_line[pgn_scan.line_position] == ' ') pgn_scan.line_position++;
}

void DropLineRest() { pgn_scan.line_position = int(strlen(pgn_scan.pgn_line)); }

// Tag pairs.

// Copies a quoted PGN string starting after its opening quote, undoing the
// escapes \" and \\ and cutting the value to fit its store (at a character
// boundary of UTF-8 text; `*cut_off` tells whether it was cut). Returns the
// position after the closing quote, or null when the string does not close
// on the line.
const char* ReadTagValue(const char* p, char* value, size_t size, bool* cut_off) {
  size_t used = 0;
  bool cut = false;
  for (; *p && *p != '"'; p++) {
    if (*p == '\\' && (p[1] == '"' || p[1] == '\\')) p++;
    if (used + 1 < size)
      value[used++] = *p;
    else
      cut = true;
  }
  *cut_off = cut;
  if (*p != '"') return nullptr;
  if (cut && used > 0) {
    // Drop a character whose bytes did not all fit.
    size_t start = used - 1;
    while (start > 0 && (static_cast<unsigned char>(value[start]) & 0xc0) == 0x80) start--;
    unsigned lead = static_cast<unsigned char>(value[start]);
    size_t bytes = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    if (used - start < bytes) used = start;
  }
  value[used] = 0;
  return p + 1;
}

// The full-move number, the sixth field of a FEN; 1 when it has none or
// the field is no move number.
int FenMoveNumber(const char* fen) {
  char text[16] = "";
  if (sscanf(fen, "%*s %*s %*s %*s %*s %15s", text) != 1) return 1;
  int64_t number = 0;
  return ReadWholeInteger(text, 1, kMoveNumberMax, &number) ? int(number) : 1;
}

// A FEN tag that cannot be set up refuses its game: the message names the
// tag, and the game's movetext is passed over.
void RefuseGameOfFenTag(const char* value) {
  LevelPrint(kPrintAlways, "ERROR.  FEN tag at line %d cannot be set up (\"%.40s%s\"), game skipped\n",
             pgn_scan.pgn_line_number, value, strlen(value) > 40 ? "..." : "");
  pgn_scan.game_refused = 1;
}

enum TagPairKind : int { kOtherTag = 0, kFenTagSetUp = 1, kFenTagRefused = 2 };

// The tag pair at the line position: stores a known tag (names match
// exactly, so "WhiteElo" never sets the white name and "EventDate" never
// the event) and sets up the position of a FEN tag as "setboard" does. A
// FEN value that is cut, does not close on its line or is no position the
// program can set up refuses the game. The line position moves past the
// pair's closing `"]`; a pair without a complete quoted value uses up the
// line.
int ReadTagPair() {
  const char* p = LineRest() + 1;  // after '['
  while (*p == ' ') p++;
  char name[32];
  size_t length = 0;
  while (*p && *p != ' ' && *p != '"' && *p != ']') {
    if (length + 1 < sizeof name) name[length++] = *p;
    p++;
  }
  name[length] = 0;
  const bool fen = strcmp(name, "FEN") == 0;
  const char* quote = strchr(p, '"');
  char value[kTextSize] = "";
  bool cut = false;
  const char* end = quote ? ReadTagValue(quote + 1, value, sizeof value, &cut) : nullptr;
  if (!end) {
    DropLineRest();
    if (!fen) return kOtherTag;
    RefuseGameOfFenTag(value);
    return kFenTagRefused;
  }
  while (*end == ' ') end++;
  if (*end == ']') end++;
  pgn_scan.line_position = int(end - pgn_scan.pgn_line);

  struct KnownTag {
    const char* name;
    char* store;
  };
  const KnownTag known[] = {
      {"Event", players.pgn_event},           {"Site", players.pgn_site},
      {"Round", players.pgn_round},           {"Date", players.pgn_date},
      {"WhiteElo", players.white_player_elo}, {"White", players.white_player_name},
      {"BlackElo", players.black_player_elo}, {"Black", players.black_player_name},
      {"Result", game.game_result_text},
  };
  for (const KnownTag& tag : known)
    if (strcmp(name, tag.name) == 0) snprintf(tag.store, kTextSize, "%s", value);
  if (!fen) return kOtherTag;
  // The rest of the line outlives the set-up, which uses the command buffer.
  if (cut || SetUpFenText(RootBlock(), value) != kSetUpAccepted) {
    RefuseGameOfFenTag(value);
    return kFenTagRefused;
  }
  pgn_scan.fen_move_number = FenMoveNumber(value);
  return kFenTagSetUp;
}

// "e.p." after an en-passant capture, as older files write it, alone or
// glued to the move (with a check mark after it): no part of the move.
bool IsEnPassantMark(const char* text) {
  if (strncmp(text, "e.p.", 4) != 0) return false;
  return strspn(text + 4, "+#!?") == strlen(text + 4);
}

// Step 3: a movetext word outside comments and variations.

// Takes the next word of the line into `word` (kPgnLineSize bytes). A word
// ends at a blank, before a '{' or '(' that follows other text (so "e4{good"
// gives "e4" and then "{good"), and at a ';', which comments out the rest
// of the line. False when the line holds no further word.
bool TakeWord(char* word) {
  for (;;) {
    SkipBlanks();
    char* p = LineRest();
    if (!*p) return false;
    if (*p == ';') {
      DropLineRest();
      continue;
    }
    size_t length = 0;
    while (p[length] && p[length] != ' ' && p[length] != ';' &&
           !(length > 0 && (p[length] == '{' || p[length] == '(')))
      length++;
    memcpy(word, p, length);
    word[length] = 0;
    pgn_scan.line_position += int(length);
    return true;
  }
}

// The number after "play" in a comment that begins right after the
// candidate, looked for inside that comment only.
int PlayValueAfterCandidate() {
  const char* p = LineRest();
  while (*p == ' ') p++;
  if (*p != '{') return 0;
  const char* close = strchr(p, '}');
  if (!close) return 0;
  const char* play = strstr(p, "play");
  if (!play || play > close) return 0;
  play += 4;
  while (*play == ' ') play++;
  return TextToInt(play);
}

// Step 4: a comment or variation, which starts at the line position (the
// word there holds a '{' or '('). Returns kPgnEnd at the end of the
// stream, else 1 with a suggestion (or an empty text) in `suggestion`.
int SkipCommentOrVariation(FILE* stream, char* suggestion) {
  int braces = 0, parentheses = 0, brackets = 0;
  int first_line = pgn_scan.pgn_line_number;
  suggestion[0] = 0;
  for (;;) {
    SkipBlanks();
    char* p = LineRest();
    if (!*p) {
      bool continuation;
      if (!ReadPgnLine(stream, &continuation)) return kPgnEnd;
      if (pgn_scan.pgn_line_number - first_line >= kPgnSkipLineLimit) {
        LevelPrint(kPrintAlways, "ERROR.  comment spans over %d lines, starting at line %d\n",
                   kPgnSkipLineLimit, first_line);
        // The line just read is looked at afresh: it may begin the next game.
        pgn_scan.line_waiting = 1;
        pgn_scan.pgn_in_moves = 0;
        return 1;
      }
      continue;
    }
    // One word, cleaned of its brackets; the part after the bracket that
    // closes everything goes back to the line, and a ';' outside braces
    // comments out the rest of the line.
    char cleaned[kPgnLineSize];
    size_t length = 0;
    bool closed = false, comment_to_line_end = false;
    for (; p[length] && p[length] != ' ' && !closed; length++) {
      char c = p[length];
      if (c == ';' && braces == 0) {
        comment_to_line_end = true;
        break;
      }
      cleaned[length] = strchr("(){}[]", c) ? ' ' : c;
      if (c == '{') braces++;
      if (c == '}' && braces > 0) braces--;
      if (braces == 0 && c != '{' && c != '}') {
        if (c == '(') parentheses++;
        if (c == ')' && parentheses > 0) parentheses--;
        if (c == '[') brackets++;
        if (c == ']' && brackets > 0) brackets--;
      }
      closed = cleaned[length] == ' ' && braces == 0 && parentheses == 0 && brackets == 0;
    }
    cleaned[length] = 0;
    if (comment_to_line_end)
      DropLineRest();
    else
      pgn_scan.line_position += int(length);
    if (!suggestion[0]) {
      const char* piece = cleaned;
      while (*piece == ' ') piece++;
      size_t size = 0;
      while (piece[size] && piece[size] != ' ') size++;
      if (size > 0) {
        char held[kPgnSuggestionSize + 1];
        if (size > kPgnSuggestionSize) size = kPgnSuggestionSize;
        memcpy(held, piece, size);
        held[size] = 0;
        const char* move = SkipMoveNumber(held);
        if (IsLetter(*move) || BeginsWithZeroCastling(move)) memcpy(suggestion, held, size + 1);
      }
    }
    if (braces == 0 && parentheses == 0 && brackets == 0) return 1;
  }
}

bool IsTagLine() {
  SkipBlanks();
  return *LineRest() == '[';
}

}  // namespace

int ScanPgn(FILE* stream, int mode) {
  pgn_scan.pgn_play_value = 0;
  if (!stream) {
    pgn_scan.pgn_line_number = 0;
    pgn_scan.pgn_in_moves = 0;
    pgn_scan.pgn_line[0] = 0;
    pgn_scan.line_position = 0;
    pgn_scan.carry_length = 0;
    pgn_scan.continuing_line = 0;
    pgn_scan.line_waiting = 0;
    pgn_scan.tags_begin_game = 1;
    pgn_scan.one_game = 0;
    pgn_scan.movetext_seen = 0;
    pgn_scan.game_refused = 0;
    return 0;
  }
  if (mode == kPgnLineNumber) return pgn_scan.pgn_line_number;
  if (mode == kPgnDropLine) {
    pgn_scan.pgn_in_moves = 0;
    pgn_scan.line_waiting = 0;
    mode = kPgnMainLine;
  }
  char word[kPgnLineSize];
  for (;;) {
    // Step 1: a new line; a tag line is read at once.
    if (!pgn_scan.pgn_in_moves) {
      bool continuation = false;
      if (!pgn_scan.line_waiting && !ReadPgnLine(stream, &continuation)) return kPgnEnd;
      pgn_scan.line_waiting = 0;
      pgn_scan.pgn_in_moves = 1;
      if (!continuation && IsTagLine()) {
        if (pgn_scan.tags_begin_game) {
          // The next game's tags: a scan of one game ends before them.
          if (pgn_scan.one_game && pgn_scan.movetext_seen) {
            pgn_scan.line_waiting = 1;
            pgn_scan.pgn_in_moves = 0;
            return kPgnTagLine;
          }
          // Each game's tags start from the defaults.
          StartReadGameTags();
          pgn_scan.tags_begin_game = 0;
          pgn_scan.game_refused = 0;
        }
        // Tags that share a line are all read; a FEN tag's position is set
        // up and the scan goes on after it, other tags give a tag result,
        // and so does a refused FEN tag, at once.
        bool only_fen = true;
        while (IsTagLine()) {
          const int kind = ReadTagPair();
          if (kind == kFenTagRefused) {
            DropLineRest();
            return kPgnTagLine;
          }
          if (kind != kFenTagSetUp) only_fen = false;
        }
        if (!only_fen) return kPgnTagLine;
      }
    }
    // Step 2: the next word.
    if (!TakeWord(word)) {
      pgn_scan.pgn_in_moves = 0;
      continue;
    }
    if (!strchr(word, '{') && !strchr(word, '(')) {
      // Step 3: a move candidate, or a move number, NAG or other mark.
      const char* rest = SkipMoveNumber(word);
      if (IsEnPassantMark(rest)) continue;
      if (IsLetter(*rest) || strchr(rest, '-')) {
        // A tag line after a game's moves begins the next game.
        pgn_scan.tags_begin_game = 1;
        if (pgn_scan.game_refused) continue;
        pgn_scan.movetext_seen = 1;
        snprintf(input.command_buffer, sizeof input.command_buffer, "%s", rest);
        pgn_scan.pgn_play_value = PlayValueAfterCandidate();
        return kPgnCandidate;
      }
      continue;
    }
    // Step 4: a comment or variation; the word goes back to the line.
    pgn_scan.line_position -= int(strlen(word));
    char suggestion[kPgnSuggestionSize + 1];
    if (SkipCommentOrVariation(stream, suggestion) == kPgnEnd) return kPgnEnd;
    // Step 5: a suggested move found in it, when suggestions are asked for.
    if (mode == kPgnSuggestions && suggestion[0] && !pgn_scan.game_refused) {
      snprintf(input.command_buffer, sizeof input.command_buffer, "%s", suggestion);
      return kPgnSuggestion;
    }
  }
}

int NextPgnMove(SearchBlock* block, const char* text, int ply, int side) {
  const char* p = SkipMoveNumber(text);
  if (!BeginsWithZeroCastling(p))
    while (*p && strchr("0123456789./-", *p)) p++;
  if (!IsLetter(*p) && !BeginsWithZeroCastling(p)) return 0;
  if (strcmp(p, "exit") == 0) return kPgnExit;
  // A NAG glued to the move ("e4$1") is not part of it.
  char move[kPgnSuggestionSize + 1];
  size_t length = strcspn(p, "$");
  if (length > kPgnSuggestionSize) return 0;
  memcpy(move, p, length);
  move[length] = 0;
  // "exd6e.p." and "exd6e.p.+": the mark goes, a check sign stays.
  for (char* mark = strstr(move, "e.p."); mark; mark = strstr(mark + 1, "e.p."))
    if (mark > move && IsEnPassantMark(mark)) {
      memmove(mark, mark + 4, strlen(mark + 4) + 1);
      break;
    }
  return int(ParseMoveText(block, move, ply, side, 1, 0));
}

GameTagState game_tags;

void StartReadGameTags() {
  if (!game_tags.from_read_game) {
    game_tags.kept = players;
    game_tags.from_read_game = 1;
  }
  players = Players{};
  snprintf(game.game_result_text, sizeof game.game_result_text, "*");
}

void EndReadGameTags() {
  if (!game_tags.from_read_game) return;
  players = game_tags.kept;
  game_tags.from_read_game = 0;
}

void KeepTagForLaterGames(char (Players::*tag)[kTextSize]) {
  if (game_tags.from_read_game) memcpy(game_tags.kept.*tag, players.*tag, kTextSize);
}

bool PgnLineUsedUp() {
  const char* rest = pgn_scan.pgn_line + pgn_scan.line_position;
  return !pgn_scan.pgn_in_moves || rest[strspn(rest, " ")] == 0;
}

bool IsPgnResult(const char* word) {
  return strcmp(word, "1-0") == 0 || strcmp(word, "0-1") == 0 || strcmp(word, "1/2-1/2") == 0 ||
         strcmp(word, "*") == 0;
}
