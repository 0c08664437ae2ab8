// Reading games in PGN text. One scanner serves "read", "annotate" and the
// book builder: ScanPgn walks a stream word by word, stores the tags the
// program knows (in `players` and game.game_result_text), sets up the
// position of a FEN tag through "setboard" on the root block, skips
// comments, variations, NAGs and move numbers, and hands back one move
// candidate at a time in input.command_buffer. NextPgnMove turns a
// candidate into a move of a position.
//
// A loop over the games of a file:
//
//   ScanPgn(nullptr, kPgnMainLine);            // reset before each file
//   for (int r; (r = ScanPgn(file, kPgnMainLine)) != kPgnEnd;) {
//     if (r == kPgnTagLine) { ... a new game begins once moves were seen ... }
//     else if (IsPgnResult(input.command_buffer)) { ... the game ends ... }
//     else {
//       int move = NextPgnMove(block, input.command_buffer, 0, wtm);
//       ... move > 0: play it; 0: no move of the position ...
//     }
//   }
#pragma once

#include <cstdio>

#include "book/book_hooks.h"
#include "engine/search_block.h"
#include "engine/settings.h"

constexpr int kPgnLineSize = 4096;
// A comment or variation still open after this many lines is abandoned.
constexpr int kPgnSkipLineLimit = 100;
// Longest candidate taken from inside a comment or variation.
constexpr int kPgnSuggestionSize = 64;

// The scanner's modes and results are in book/book_hooks.h, where the book
// builder reads them too.

// NextPgnMove's answer to the word "exit".
constexpr int kPgnExit = -1;

struct PgnScanState {
  char pgn_line[kPgnLineSize] = "";  // the current line; words are taken from line_position on
  int line_position = 0;
  int pgn_line_number = 0;  // lines read since the last reset
  int pgn_in_moves = 0;     // 1 while pgn_line holds unread text
  // The number after "play" in a comment that directly follows the last
  // candidate, else 0 (the book builder reads it).
  int pgn_play_value = 0;
  // The full-move number of the last FEN tag read (1 when it gives none).
  int fen_move_number = 0;
  // A line longer than the buffer is handed out in pieces cut at blanks;
  // `carry` holds the start of the next piece.
  char carry[kPgnLineSize] = "";
  int carry_length = 0;
  int continuing_line = 0;  // the next read continues a cut line
  int line_waiting = 0;     // pgn_line holds a line read but not yet looked at
  // The next tag line begins a game's tags: the stores take their
  // defaults first (set at a reset and by every movetext word).
  int tags_begin_game = 1;
  // With one_game set, the scan ends at the tag line that begins the next
  // game: it gives kPgnTagLine without reading the line's tags ("read"
  // takes one game). The line stays for a later call.
  int one_game = 0;
  int movetext_seen = 0;  // a movetext word came since the last reset
  // The current game's FEN tag could not be set up: the game is refused
  // and its movetext passed over, up to the next game's tags.
  int game_refused = 0;
};

extern PgnScanState pgn_scan;

// Scans `stream` on (see the modes and results above). A null stream resets
// the scanner for a new stream. The stream stdin means the program's command
// input, read through the input buffer.
int ScanPgn(FILE* stream, int mode);

// True when the current line holds no further word, so that the next scan
// reads a new line (a console reader prompts then).
bool PgnLineUsedUp();

// The move that `text` names for `side` in the position of ply_status[ply]
// of `block`; 0 when it names no move (results, move numbers, other words),
// kPgnExit for "exit". Never prints.
int NextPgnMove(SearchBlock* block, const char* text, int ply, int side);

// Tags that a game read from a file (or typed at "read") brought belong
// to that game. The tags in force before it are kept and come back when a
// new game begins; "pgn" and "name" set the kept copy too, so what they set
// stays for later games.
struct GameTagState {
  Players kept;
  int from_read_game = 0;  // the tag stores hold a read game's tags
};

extern GameTagState game_tags;

// The tag stores take their defaults for a game about to be read (the
// tags in force are kept for later games when they are not a read game's).
void StartReadGameTags();
// A new game begins: a read game's tags give way to the kept ones.
void EndReadGameTags();
// A tag value set by a command ("pgn", "name") holds for later games too.
void KeepTagForLaterGames(char (Players::*tag)[kTextSize]);

// True for the game-termination words "1-0", "0-1", "1/2-1/2" and "*".
bool IsPgnResult(const char* word);

// Writes one PGN tag pair line, the value's '"' and '\' escaped.
void WriteTagPair(FILE* out, const char* name, const char* value);
