// The kit's board, checks and legal move generator. Moves are found on the
// mailbox by file and rank steps, made on a copy and kept when the mover's
// king is not attacked afterwards: slow next to the engine, and built from
// nothing the engine uses.
#include "epd/kit_position.h"

#include <cstdio>
#include <cstring>

namespace kit {
namespace {

// Plays chess by the rules on a 64-square array that runs from a1 = 0 to h8 = 63, with the file in
// the low three bits and the rank above them. GenerateLegalMoves filters the output of
// GeneratePseudoMoves through ApplyMove and SquareAttacked. ExecuteMove and RetractMove wrap
// ApplyMove with a history of the values that a move alone cannot restore. The check tests on a
// mover's king read king_square, so NormalizePosition has to run once a board has been filled by
// hand; ApplyMove keeps the entry current from then on.
struct Step {
  int file, rank;
};

constexpr Step kKnightSteps[8] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr Step kKingSteps[8] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr Step kBishopSteps[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
constexpr Step kRookSteps[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};

// The square one step away, -1 off the board.
inline int Target(int square, Step step) {
  // File and rank are stepped apart so that a move cannot wrap round the edge: one file right of
  // h1 (7) gives file 8 and -1, where 7 + 1 would be a2.
  int file = (square & 7) + step.file, rank = (square >> 3) + step.rank;
  if (file < 0 || file > 7 || rank < 0 || rank > 7) return -1;
  return rank * 8 + file;
}

// The first occupied square along a ray (-1 when the ray leaves the board).
inline int FirstMan(const Position& p, int square, Step step) {
  // The ray starts one step away, so a man on `square` itself is not reported.
  for (int s = Target(square, step); s >= 0; s = Target(s, step))
    if (p.board[s] != kEmpty) return s;
  return -1;
}

void AddMove(const Position& p, std::vector<Move>* list, int from, int to, int kind) {
  Move m;
  m.from = uint16_t(from);
  m.to = uint16_t(to);
  // The moving and captured men travel with the move because RetractMove rebuilds the board from
  // them.
  m.piece = uint16_t(p.board[from]);
  // In en passant the target square is empty, so the captured pawn's code is computed:
  // MakePiece(1, 0) = 6, a black pawn, when White moves.
  m.captured = uint16_t(kind == kEnPassant ? MakePiece(p.active ^ 1, 0) : p.board[to]);
  m.kind = uint16_t(kind);
  list->push_back(m);
}

void AddPawnMoves(const Position& p, std::vector<Move>* list, int from, int to, int kind) {
  int rank = to >> 3;
  if (rank == 0 || rank == 7) {
    // A pawn reaching the last rank yields four moves instead of one, the queen first. Whether it
    // captured is still told by m.captured.
    for (int k = kPromoteQueen; k >= kPromoteKnight; k--) AddMove(p, list, from, to, k);
  } else {
    AddMove(p, list, from, to, kind);
  }
}

// Every move of the side to move that obeys the men's movement, the king
// left in check or not.
void GeneratePseudoMoves(const Position& p, std::vector<Move>* list) {
  int us = p.active, them = us ^ 1;
  for (int from = 0; from < 64; from++) {
    int piece = p.board[from];
    if (piece == kEmpty || ColourOf(piece) != us) continue;
    int kind = KindOf(piece);
    auto own = [&](int s) { return p.board[s] != kEmpty && ColourOf(p.board[s]) == us; };
    auto enemy = [&](int s) { return p.board[s] != kEmpty && ColourOf(p.board[s]) == them; };
    switch (kind) {
      case 0: {
        int forward = us == kWhite ? 1 : -1;
        int start_rank = us == kWhite ? 1 : 6;
        int one = Target(from, {0, forward});
        if (one >= 0 && p.board[one] == kEmpty) {
          AddPawnMoves(p, list, from, one, kNormal);
          // This sits inside the test for the single step, so a man directly ahead blocks the
          // double step as well.
          int two = Target(one, {0, forward});
          if ((from >> 3) == start_rank && two >= 0 && p.board[two] == kEmpty)
            AddMove(p, list, from, two, kNormal);
        }
        for (int side_step = -1; side_step <= 1; side_step += 2) {
          int to = Target(from, {side_step, forward});
          // Must come before the en-passant test: an off-board target is -1, which equals
          // kNoEnPassant and would index the board out of range.
          if (to < 0) continue;
          // No generated move captures a king, here or in the cases below.
          if (enemy(to) && KindOf(p.board[to]) != 5)
            AddPawnMoves(p, list, from, to, kNormal);
          else if (to == p.ep_square && p.board[to] == kEmpty)
            AddMove(p, list, from, to, kEnPassant);
        }
        break;
      }
      case 1:
      case 5: {
        const Step* steps = kind == 1 ? kKnightSteps : kKingSteps;
        for (int i = 0; i < 8; i++) {
          int to = Target(from, steps[i]);
          if (to >= 0 && !own(to) && !(enemy(to) && KindOf(p.board[to]) == 5))
            AddMove(p, list, from, to, kNormal);
        }
        break;
      }
      default: {
        // Set 0 holds the straight rays and set 1 the diagonals; a queen (kind 4) skips neither.
        for (int set = 0; set < 2; set++) {
          if (set == 0 && kind == 2) continue;  // bishops have no straight rays
          if (set == 1 && kind == 3) continue;  // rooks have no diagonals
          const Step* steps = set == 0 ? kRookSteps : kBishopSteps;
          for (int i = 0; i < 4; i++) {
            for (int to = Target(from, steps[i]); to >= 0; to = Target(to, steps[i])) {
              if (own(to)) break;
              if (enemy(to)) {
                // An enemy king gives no move but still ends the ray, as a man that cannot be
                // passed.
                if (KindOf(p.board[to]) != 5) AddMove(p, list, from, to, kNormal);
                break;
              }
              AddMove(p, list, from, to, kNormal);
            }
          }
        }
        break;
      }
    }
  }
  // Castling: rights, empty squares between, and the king neither in check
  // nor passing over or landing on an attacked square.
  int home = us == kWhite ? 4 : 60;
  int short_bit = us == kWhite ? kWhiteShort : kBlackShort;
  int long_bit = us == kWhite ? kWhiteLong : kBlackLong;
  // The king's present and crossing squares are tested here because GenerateLegalMoves later looks
  // only at the square where the king lands.
  if (p.board[home] == MakePiece(us, 5) && (p.castling & (short_bit | long_bit)) &&
      !SquareAttacked(p, home, them)) {
    if ((p.castling & short_bit) && p.board[home + 3] == MakePiece(us, 3) && p.board[home + 1] == kEmpty &&
        p.board[home + 2] == kEmpty && !SquareAttacked(p, home + 1, them) &&
        !SquareAttacked(p, home + 2, them))
      AddMove(p, list, home, home + 2, kCastleShort);
    // The square next to the rook (b1 or b8) must be empty but may be attacked, since the king
    // does not cross it.
    if ((p.castling & long_bit) && p.board[home - 4] == MakePiece(us, 3) && p.board[home - 1] == kEmpty &&
        p.board[home - 2] == kEmpty && p.board[home - 3] == kEmpty && !SquareAttacked(p, home - 1, them) &&
        !SquareAttacked(p, home - 2, them))
      AddMove(p, list, home, home - 2, kCastleLong);
  }
}

// Castling bits lost when a man leaves or lands on a square.
int CastlingKept(int square) {
  // Returns a mask to AND into the rights. ApplyMove combines the masks of both ends of a move, so
  // a rook captured at home loses its right too: a rook taking from h1 to h8 turns 15 into 15 & ~1
  // & ~4 = 10.
  switch (square) {
    case 0:
      return ~kWhiteLong;
    case 4:
      return ~(kWhiteShort | kWhiteLong);
    case 7:
      return ~kWhiteShort;
    case 56:
      return ~kBlackLong;
    case 60:
      return ~(kBlackShort | kBlackLong);
    case 63:
      return ~kBlackShort;
    default:
      return ~0;
  }
}

}  // namespace

Position InitialPosition() {
  Position p;
  constexpr int kBackRank[8] = {3, 1, 2, 4, 5, 2, 1, 3};
  // Position gives its board no default contents, so all squares are set before the men are
  // placed.
  for (int s = 0; s < 64; s++) p.board[s] = kEmpty;
  for (int f = 0; f < 8; f++) {
    p.board[f] = int8_t(MakePiece(kWhite, kBackRank[f]));
    p.board[8 + f] = kWP;
    p.board[48 + f] = kBP;
    p.board[56 + f] = int8_t(MakePiece(kBlack, kBackRank[f]));
  }
  p.castling = kWhiteShort | kWhiteLong | kBlackShort | kBlackLong;
  NormalizePosition(&p);
  return p;
}

void NormalizePosition(Position* p) {
  // Starting from -1 marks a missing king. If a colour has several kings, the one on the highest
  // square is kept; PositionFault counts them separately.
  p->king_square[0] = p->king_square[1] = -1;
  for (int s = 0; s < 64; s++) {
    if (p->board[s] < 0 || p->board[s] > kEmpty) p->board[s] = kEmpty;
    if (p->board[s] == kWK) p->king_square[kWhite] = s;
    if (p->board[s] == kBK) p->king_square[kBlack] = s;
  }
  p->active &= 1;
  p->castling &= 15;
  // A right needs both king and rook at home: no king on e1 drops both of White's bits, no rook on
  // h1 drops only the short one.
  if (p->board[4] != kWK) p->castling &= ~(kWhiteShort | kWhiteLong);
  if (p->board[7] != kWR) p->castling &= ~kWhiteShort;
  if (p->board[0] != kWR) p->castling &= ~kWhiteLong;
  if (p->board[60] != kBK) p->castling &= ~(kBlackShort | kBlackLong);
  if (p->board[63] != kBR) p->castling &= ~kBlackShort;
  if (p->board[56] != kBR) p->castling &= ~kBlackLong;
  // An en-passant square needs the pawn that just passed it, and empty
  // squares where that pawn came from.
  if (p->ep_square != kNoEnPassant) {
    int ep = p->ep_square;
    bool fits = false;
    if (ep >= 0 && ep < 64) {
      // With White to move after d7-d5 the square is d6 (43): d6 and d7 (51) must be empty and a
      // black pawn must stand on d5 (35).
      if (p->active == kWhite && (ep >> 3) == 5)
        fits = p->board[ep] == kEmpty && p->board[ep + 8] == kEmpty && p->board[ep - 8] == kBP;
      if (p->active == kBlack && (ep >> 3) == 2)
        fits = p->board[ep] == kEmpty && p->board[ep - 8] == kEmpty && p->board[ep + 8] == kWP;
    }
    if (!fits) p->ep_square = kNoEnPassant;
  }
  if (p->halfmove_clock < 0) p->halfmove_clock = 0;
  if (p->fullmove_number < 1) p->fullmove_number = 1;
}

std::string PositionFault(const Position& p) {
  static const char* const kColourName[2] = {"white", "black"};
  int men[2] = {0, 0}, pawns[2] = {0, 0}, kings[2] = {0, 0};
  for (int s = 0; s < 64; s++) {
    int piece = p.board[s];
    if (piece == kEmpty) continue;
    int c = ColourOf(piece);
    men[c]++;
    if (KindOf(piece) == 0) {
      pawns[c]++;
      if ((s >> 3) == 0 || (s >> 3) == 7) return "a pawn on the first or last rank";
    }
    if (KindOf(piece) == 5) kings[c]++;
  }
  char text[96];
  for (int c = 0; c < 2; c++) {
    if (kings[c] != 1) {
      snprintf(text, sizeof text, "%s has %d kings", kColourName[c], kings[c]);
      return text;
    }
    // The 16 men include the king and the pawns.
    if (men[c] > 16 || pawns[c] > 8) {
      snprintf(text, sizeof text, "too many %s men", kColourName[c]);
      return text;
    }
  }
  // The loop above has proved one king a side, so the scan finds exactly one passive king. It
  // searches the board and does not depend on king_square.
  int passive = p.active ^ 1;
  for (int s = 0; s < 64; s++)
    if (p.board[s] == MakePiece(passive, 5) && SquareAttacked(p, s, p.active))
      return "the side not to move is in check";
  return "";
}

// Looks outward from the square, which works because knight, king and ray steps are symmetrical.
// Pawn attacks are not, hence the direction: for White attacking e4 (28) the squares read are d3
// (19) and f3 (21). What stands on the square itself plays no part.
int SquareAttacked(const Position& p, int square, int colour) {
  // Pawns attack from one rank behind, seen from the attacker.
  int behind = colour == kWhite ? -1 : 1;
  for (int side_step = -1; side_step <= 1; side_step += 2) {
    int s = Target(square, {side_step, behind});
    if (s >= 0 && p.board[s] == MakePiece(colour, 0)) return 1;
  }
  for (const Step& step : kKnightSteps) {
    int s = Target(square, step);
    if (s >= 0 && p.board[s] == MakePiece(colour, 1)) return 1;
  }
  for (const Step& step : kKingSteps) {
    int s = Target(square, step);
    if (s >= 0 && p.board[s] == MakePiece(colour, 5)) return 1;
  }
  for (const Step& step : kBishopSteps) {
    // Only the first man on the ray counts; a bishop or queen behind another man does not attack.
    int s = FirstMan(p, square, step);
    if (s >= 0 && (p.board[s] == MakePiece(colour, 2) || p.board[s] == MakePiece(colour, 4))) return 1;
  }
  for (const Step& step : kRookSteps) {
    int s = FirstMan(p, square, step);
    if (s >= 0 && (p.board[s] == MakePiece(colour, 3) || p.board[s] == MakePiece(colour, 4))) return 1;
  }
  return 0;
}

// A side without a king is never in check. The answer relies on king_square being up to date.
int InCheck(const Position& p) {
  int king = p.king_square[p.active];
  return king >= 0 && SquareAttacked(p, king, p.active ^ 1);
}

void ApplyMove(Position* p, const Move& m) {
  int us = p->active;
  // The man is taken from the board, not from m.piece, and must be read before its square is
  // cleared.
  int piece = p->board[m.from];
  p->board[m.from] = kEmpty;
  switch (m.kind) {
    case kEnPassant:
      // The captured pawn is one rank behind the target: White's e5xd6 lands on 43 and clears d5,
      // 43 - 8 = 35.
      p->board[m.to + (us == kWhite ? -8 : 8)] = kEmpty;
      p->board[m.to] = int8_t(piece);
      break;
    case kCastleShort:
      p->board[m.to] = int8_t(piece);
      // The rook jumps to the far side of the king: with White's king from 4 it goes from 7 to 5.
      p->board[m.from + 1] = p->board[m.from + 3];
      p->board[m.from + 3] = kEmpty;
      break;
    case kCastleLong:
      p->board[m.to] = int8_t(piece);
      // On the long side White's rook goes from 0 to 3.
      p->board[m.from - 1] = p->board[m.from - 4];
      p->board[m.from - 4] = kEmpty;
      break;
    case kPromoteKnight:
    case kPromoteBishop:
    case kPromoteRook:
    case kPromoteQueen:
      // Maps the move kind to a piece kind: kPromoteQueen gives 7 - 4 + 1 = 4.
      p->board[m.to] = int8_t(MakePiece(us, m.kind - kPromoteKnight + 1));
      break;
    default:
      p->board[m.to] = int8_t(piece);
      break;
  }
  if (KindOf(piece) == 5) p->king_square[us] = m.to;
  p->castling &= CastlingKept(m.from) & CastlingKept(m.to);
  p->ep_square = kNoEnPassant;
  // A difference of 16 is a double step: e2-e4 goes from 12 to 28 and sets 20 (e3), whether or not
  // an enemy pawn can capture there.
  if (KindOf(piece) == 0 && (m.to - m.from == 16 || m.from - m.to == 16)) p->ep_square = (m.from + m.to) / 2;
  // `piece` is still the pawn when it promotes, so a promotion resets the clock as well.
  if (KindOf(piece) == 0 || m.captured != kEmpty)
    p->halfmove_clock = 0;
  else
    p->halfmove_clock++;
  if (us == kBlack) p->fullmove_number++;
  p->active = us ^ 1;
}

// Appends to `moves` without clearing it, so the count covers this call's moves and can be less
// than the list's size.
int GenerateLegalMoves(const Position& p, std::vector<Move>* moves) {
  std::vector<Move> pseudo;
  pseudo.reserve(64);
  GeneratePseudoMoves(p, &pseudo);
  int count = 0;
  for (const Move& m : pseudo) {
    Position after = p;
    ApplyMove(&after, m);
    // ApplyMove has passed the turn: p.active still names the mover, while after.active is the
    // opponent who may attack the king. With no king on the board no move is dropped.
    int king = after.king_square[p.active];
    if (king >= 0 && SquareAttacked(after, king, after.active)) continue;
    moves->push_back(m);
    count++;
  }
  return count;
}

void ExecuteMove(Board* board, const Move& move) {
  Position& p = board->position;
  // Has to precede ApplyMove, which overwrites these four values.
  board->history.push_back({move, p.castling, p.ep_square, p.halfmove_clock, p.fullmove_number});
  ApplyMove(&p, move);
}

int RetractMove(Board* board) {
  if (board->history.empty()) return 0;
  // A copy, because pop_back destroys the entry that back() refers to.
  HistoryEntry h = board->history.back();
  board->history.pop_back();
  Position& p = board->position;
  const Move& m = h.move;
  // The side to move now is the one that would reply, so the other colour made the move.
  int us = p.active ^ 1;
  // m.piece is the man as it was before the move, which turns a promoted piece back into its pawn.
  p.board[m.from] = int8_t(m.piece);
  // Puts back the captured man, or kEmpty after a quiet move. An en-passant pawn returns to its
  // own square on the next line instead.
  p.board[m.to] = m.kind == kEnPassant ? int8_t(kEmpty) : int8_t(m.captured);
  if (m.kind == kEnPassant) p.board[m.to + (us == kWhite ? -8 : 8)] = int8_t(m.captured);
  if (m.kind == kCastleShort) {
    p.board[m.from + 3] = p.board[m.from + 1];
    p.board[m.from + 1] = kEmpty;
  }
  if (m.kind == kCastleLong) {
    p.board[m.from - 4] = p.board[m.from - 1];
    p.board[m.from - 1] = kEmpty;
  }
  if (KindOf(m.piece) == 5) p.king_square[us] = m.from;
  p.active = us;
  p.castling = h.castling;
  p.ep_square = h.ep_square;
  p.halfmove_clock = h.halfmove_clock;
  p.fullmove_number = h.fullmove_number;
  return 1;
}

uint64_t CountLeaves(Position* p, int depth) {
  if (depth <= 0) return 1;
  std::vector<Move> moves;
  GenerateLegalMoves(*p, &moves);
  // One ply from the end the list's size is already the answer, which saves playing those moves.
  // From the initial position depth 2 adds up 20 replies to 20 moves, 400.
  if (depth == 1) return moves.size();
  uint64_t total = 0;
  for (const Move& m : moves) {
    Position after = *p;
    ApplyMove(&after, m);
    total += CountLeaves(&after, depth - 1);
  }
  return total;
}

std::string SquareName(int square) {
  if (square < 0 || square > 63) return "-";
  // Square 28 gives 28 & 7 = 4, 'e', and 28 >> 3 = 3, '4'.
  char text[3] = {char('a' + (square & 7)), char('1' + (square >> 3)), 0};
  return text;
}

int SquareFromName(const char* text) {
  // An empty text fails on its first character, so the second is not read. Characters after the
  // second are ignored, which lets the move-text reader point into a longer string.
  if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return -1;
  return (text[1] - '1') * 8 + (text[0] - 'a');
}

}  // namespace kit
