// Move text: SAN out, and SAN, castling spellings and coordinates in. The
// readers resolve a text against the moves of the position, so any text that
// names exactly one legal move is accepted.
#include "engine/movetext.h"

#include <cstdio>
#include <cstring>

#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/print.h"
#include "engine/settings.h"

PackedMove scratch_moves[kScratchMoveSize];
int scratch_move_count = 0;

namespace {

constexpr int kScratchPly = 65;
constexpr char kOutputLetters[] = " PNBRQK";
constexpr char kInputLetters[] = "  PpNnBbRrQqKk";
constexpr char kLeadingLetters[] = "  PpNnBBRrQqKk";  // lower-case b is the b-file here
constexpr int kUnknown = -1;

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }

// Kind named by a piece letter of `table`, or 0 when `c` is none.
int PieceLetterKind(const char* table, char c) {
  if (c == 0) return 0;
  const char* found = strchr(table, c);
  if (!found || found - table < 2) return 0;
  return int(found - table) / 2;
}

// The caller's text up to its first "!" or "?", without trailing blanks;
// false when that is longer than any move.
bool CopyMoveText(const char* text, char (&copy)[kMaxMoveText + 1], int* length) {
  int n = 0;
  while (text[n] && text[n] != '!' && text[n] != '?') {
    if (n == kMaxMoveText) {
      *length = n;
      return false;
    }
    copy[n] = text[n];
    n++;
  }
  while (n > 0 && (copy[n - 1] == ' ' || copy[n - 1] == '\t' || copy[n - 1] == '\r' || copy[n - 1] == '\n'))
    n--;
  copy[n] = 0;
  *length = n;
  return true;
}

// What a move text says about the move; kUnknown where it says nothing.
struct MoveDescription {
  int piece = kPawn;
  int from_file = kUnknown, from_rank = kUnknown;
  int to_file = kUnknown, to_rank = kUnknown;
  int promote = kUnknown;
  bool must_capture = false;
  bool must_check = false;
};

bool Matches(const MoveDescription& d, PackedMove m) {
  if (MovePiece(m) != d.piece) return false;
  int from = MoveFrom(m), to = MoveTo(m);
  if (d.from_file != kUnknown && FileOf(from) != d.from_file) return false;
  if (d.from_rank != kUnknown && RankOf(from) != d.from_rank) return false;
  if (d.to_file != kUnknown && FileOf(to) != d.to_file) return false;
  if (d.to_rank != kUnknown && RankOf(to) != d.to_rank) return false;
  if (d.must_capture && MoveCaptured(m) == 0) return false;
  if (d.promote != kUnknown && MovePromote(m) != d.promote) return false;
  return true;
}

// Reads a SAN-like description; false when the text cannot be one.
bool DescribeMove(char* text, int side, MoveDescription* d) {
  static const char* const kShort[] = {"o-o", "o-o+", "O-O", "O-O+", "0-0", "0-0+"};
  static const char* const kLong[] = {"o-o-o", "o-o-o+", "O-O-O", "O-O-O+", "0-0-0", "0-0-0+"};
  const int home_rank = side == kWhite ? 0 : 7;
  for (int wing = 0; wing < 2; wing++)
    for (const char* spelling : wing == 0 ? kShort : kLong)
      if (strcmp(text, spelling) == 0) {
        d->piece = kKing;
        d->from_file = 4;
        d->from_rank = d->to_rank = home_rank;
        d->to_file = wing == 0 ? 6 : 2;
        return true;
      }

  if (text[0] == 'b' && text[1] == 'b') text[0] = 'B';
  if (char* plus = strchr(text, '+')) {
    *plus = 0;
    d->must_check = true;
  }
  int n = int(strlen(text));
  if (char* equals = strchr(text, '=')) {
    d->promote = PieceLetterKind(kInputLetters, equals[1]);
    if (d->promote == 0) return false;
    *equals = 0;
    n = int(equals - text);
  } else if (n > 0 && PieceLetterKind(kInputLetters, text[n - 1])) {
    d->promote = PieceLetterKind(kInputLetters, text[--n]);
    text[n] = 0;
  }
  if (n > 0 && IsRank(text[n - 1])) {
    d->to_rank = text[--n] - '1';
    text[n] = 0;
  }
  if (n > 0 && IsFile(text[n - 1])) {
    d->to_file = text[--n] - 'a';
    text[n] = 0;
  }
  char* rest = text;
  if (n > 0) {
    if (int kind = PieceLetterKind(kLeadingLetters, rest[0])) {
      d->piece = kind;
      rest++;
      n--;
    }
  }
  if (n > 0 && rest[n - 1] == 'x') {
    d->must_capture = true;
    rest[--n] = 0;
  } else if (n > 0 && rest[n - 1] == '-') {
    rest[--n] = 0;  // the move mark of "Ng1-f3" and "e2-e4"
  }
  // What is left names the origin: a file, a rank, or a file and a rank.
  // Anything longer is no move ("exclude" is no pawn move on the e-file).
  if (n > 2) return false;
  if (n > 0) {
    if (IsFile(rest[0])) {
      d->from_file = rest[0] - 'a';
      if (n == 2) {
        if (!IsRank(rest[1])) return false;
        d->from_rank = rest[1] - '1';
      }
    } else if (IsRank(rest[0]) && n == 1) {
      d->from_rank = rest[0] - '1';
    } else {
      return false;
    }
  }
  return true;
}

// Candidate moves at the scratch ply: the legal moves, or the prepared list
// of the opponent's legal moves.
PackedMove* Candidates(SearchBlock* block, int side, int use_scratch_list, PackedMove* list) {
  if (!use_scratch_list) return ListLegalMoves(block, kScratchPly, side, list);
  int count = scratch_move_count < kScratchMoveSize ? scratch_move_count : kScratchMoveSize;
  PackedMove* end = list;
  for (int i = 0; i < count; i++)
    if (scratch_moves[i]) *end++ = scratch_moves[i];
  return end;
}

// The move of `side` gives check, made at the scratch ply.
bool GivesCheck(SearchBlock* block, int side, PackedMove m) {
  PlayMoveAtPly(block, kScratchPly, m, side);
  const BoardPosition* p = &block->position;
  const bool check = SquareUnderFire(p, p->king_square[side ^ 1], side);
  TakeBackMove(block, kScratchPly, m, side);
  return check;
}

PackedMove ResolveCoordinates(SearchBlock* block, const char* text, int ply, int side, int silent,
                              int use_scratch_list) {
  if (!text[0]) return 0;
  block->ply_status[kScratchPly] = block->ply_status[ply];
  int promote = 0;
  bool well_formed = IsFile(text[0]) && IsRank(text[1]) && IsFile(text[2]) && IsRank(text[3]);
  if (well_formed) {
    if (text[4] == '=')
      promote = PieceLetterKind(kInputLetters, text[5]) ? PieceLetterKind(kInputLetters, text[5]) : kUnknown;
    else if (text[4] != 0 && text[4] != ' ')
      promote = PieceLetterKind(kInputLetters, text[4]) ? PieceLetterKind(kInputLetters, text[4]) : kUnknown;
  }
  PackedMove found = 0;
  if (well_formed) {
    const int from = SquareAt(text[0] - 'a', text[1] - '1'), to = SquareAt(text[2] - 'a', text[3] - '1');
    PackedMove list[kMaxMovesPerPosition];
    PackedMove* end = Candidates(block, side, use_scratch_list, list);
    for (PackedMove* m = list; m < end; m++) {
      if (MoveFrom(*m) != from || MoveTo(*m) != to || MovePromote(*m) != promote) continue;
      found = *m;
      break;
    }
  }
  if (!found && !silent) LevelPrint(kPrintAlways, "Illegal move: %s\n", text);
  return found;
}

}  // namespace

PackedMove ParseCoordinateMove(SearchBlock* block, const char* text, int ply, int side, int silent,
                               int use_scratch_list) {
  char copy[kMaxMoveText + 1];
  int length = 0;
  if (!CopyMoveText(text, copy, &length)) {
    if (!silent) LevelPrint(kPrintAlways, "Illegal move: %.*s\n", length, text);
    return 0;
  }
  return ResolveCoordinates(block, copy, ply, side, silent, use_scratch_list);
}

PackedMove ParseMoveText(SearchBlock* block, const char* text, int ply, int side, int silent,
                         int use_scratch_list) {
  // Step 1: a bounded copy, cut at the annotation marks.
  char shown[kMaxMoveText + 1];
  int length = 0;
  if (!CopyMoveText(text, shown, &length)) {
    if (!silent) LevelPrint(kPrintAlways, "Illegal move (unrecognizable): %.*s\n", length, text);
    return 0;
  }
  if (length == 0) return 0;
  // Step 2: coordinate text.
  if (length >= 4 && IsFile(shown[0]) && IsRank(shown[1]) && IsFile(shown[2]) && IsRank(shown[3]))
    return ResolveCoordinates(block, shown, ply, side, silent, use_scratch_list);
  // Step 3: take the description apart.
  block->ply_status[kScratchPly] = block->ply_status[ply];
  char work[kMaxMoveText + 1];
  memcpy(work, shown, sizeof work);
  if (char* mate = strchr(work, '#')) *mate = 0;
  MoveDescription d;
  if (!DescribeMove(work, side, &d)) {
    if (!silent) LevelPrint(kPrintAlways, "Illegal move (unrecognizable): %s\n", shown);
    return 0;
  }
  // Step 4: the candidates that fit; exactly one must.
  PackedMove list[kMaxMovesPerPosition];
  PackedMove* end = Candidates(block, side, use_scratch_list, list);
  PackedMove found = 0;
  int survivors = 0;
  for (PackedMove* m = list; m < end; m++) {
    if (!Matches(d, *m)) continue;
    if (!use_scratch_list && d.must_check && !GivesCheck(block, side, *m)) continue;
    if (survivors++ == 0) found = *m;
  }
  if (survivors == 1) return found;
  if (!silent)
    LevelPrint(kPrintAlways, survivors ? "Illegal move (ambiguous): %s\n" : "Illegal move: %s\n", shown);
  return 0;
}

const char* MoveToSan(SearchBlock* block, PackedMove move, int ply, int side) {
  static char san[32];
  static char long_form[32];
  if (move == 0) return strcpy(san, "null");
  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  const int captured = MoveCaptured(move), promote = MovePromote(move);
  const char to_text[3] = {char('a' + FileOf(to)), char('1' + RankOf(to)), 0};
  char promote_text[3] = "";
  if (promote) snprintf(promote_text, sizeof promote_text, "=%c", kOutputLetters[promote]);

  if (piece == kKing && (to - from == 2 || from - to == 2)) {
    strcpy(san, to == kKingLongTo[side] ? "O-O-O" : "O-O");
  } else {
    char letter[2] = {piece == kPawn ? char(0) : kOutputLetters[piece], 0};
    const char* x = captured ? "x" : "";
    snprintf(long_form, sizeof long_form, "%s%c%c%s%s%s", letter, 'a' + FileOf(from), '1' + RankOf(from), x,
             to_text, promote_text);
    if (settings.long_algebraic_output) return strcpy(san, long_form);

    char forms[3][32];
    int count = 0;
    if (piece == kPawn && !captured) {
      snprintf(forms[count++], 32, "%s%s", to_text, promote_text);
      snprintf(forms[count++], 32, "%c%s%s", 'a' + FileOf(from), to_text, promote_text);
    } else if (piece == kPawn) {
      snprintf(forms[count++], 32, "%cx%s%s", 'a' + FileOf(from), to_text, promote_text);
    } else {
      snprintf(forms[count++], 32, "%s%s%s", letter, x, to_text);
      snprintf(forms[count++], 32, "%s%c%s%s", letter, 'a' + FileOf(from), x, to_text);
      snprintf(forms[count++], 32, "%s%c%s%s", letter, '1' + RankOf(from), x, to_text);
    }
    strcpy(san, long_form);
    for (int i = 0; i < count; i++)
      if (ParseMoveText(block, forms[i], ply, side, 1, 0) == move) {
        strcpy(san, forms[i]);
        break;
      }
  }
  if (settings.long_algebraic_output) return san;

  // Check mark: make the move at the scratch ply and look for evasions.
  block->ply_status[kScratchPly] = block->ply_status[ply];
  PlayMoveAtPly(block, kScratchPly, move, side);
  const BoardPosition* p = &block->position;
  if (SquareUnderFire(p, p->king_square[side ^ 1], side)) {
    PackedMove evasions[kMaxMovesPerPosition];
    bool mate = ListEvasions(block, kScratchPly + 1, side ^ 1, evasions) == evasions;
    strcat(san, mate ? "#" : "+");
  }
  TakeBackMove(block, kScratchPly, move, side);
  return san;
}
