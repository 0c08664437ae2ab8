// The calls the book builder makes up into the program around it: the PGN
// reader's entry points. The front end fills the record when the program
// starts. Until then every hook does the least it can (the scan ends at
// once, no word names a move), so code that runs the book without the
// front end builds nothing from a PGN file.
#pragma once

#include <cstdio>

struct SearchBlock;

// The PGN scanner's modes and results (the front end's reader keeps them).
enum PgnScanMode : int {
  kPgnLineNumber = -2,  // returns pgn_line_number, reads nothing
  kPgnDropLine = -1,    // drops the rest of the current line, then as kPgnMainLine
  kPgnMainLine = 0,     // comments and variations are skipped
  kPgnSuggestions = 1   // a move inside a comment or variation is handed back too
};

enum PgnScanResult : int {
  kPgnEnd = -1,       // end of the stream
  kPgnCandidate = 0,  // a word of the movetext is in input.command_buffer
  kPgnTagLine = 1,    // a tag line was read (its value stored when known)
  kPgnSuggestion = 2  // (kPgnSuggestions) a candidate from a comment or variation
};

// The size of the buffer that holds the scanner's last word.
constexpr int kPgnWordSize = 4096;

struct BookHooks {
  // ScanPgn: scans `stream` on in `mode`; a null stream resets the scanner.
  int (*scan_pgn)(FILE* stream, int mode);
  // NextPgnMove: the move `text` names for `side` at `ply` of `block`, or 0.
  int (*next_pgn_move)(SearchBlock* block, const char* text, int ply, int side);
  // The scanner's last word (input.command_buffer).
  const char* (*pgn_word)();
  // The number after "play" in a comment after the last word (pgn_scan.pgn_play_value).
  int (*pgn_play_value)();
};

extern BookHooks book_hooks;
