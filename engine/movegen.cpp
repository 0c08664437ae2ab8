// Move generation. The generators are written once for each side (a
// template argument), so that the scan order (white from the highest square
// down, black from the lowest up) and the pawn directions cost nothing.
#include "engine/movegen.h"

#include "engine/attacks.h"
#include "engine/bitboards.h"
#include "engine/makemove.h"

namespace {

// Bit 0 is a1 and bit 63 is h8, with eight bits to a rank. The pawn shifts use the file masks to
// stop captures from wrapping round the board edge.
constexpr Bitboard kFileA = 0x0101010101010101ull;
constexpr Bitboard kFileH = 0x8080808080808080ull;
constexpr Bitboard kRank1 = 0xffull, kRank2 = 0xff00ull, kRank7 = 0xff000000000000ull;
constexpr Bitboard kRank8 = 0xff00000000000000ull;

// Removes the square it returns from `set`, which is what ends the callers' loops. They test that
// the set is not empty before each call.
template <int side>
inline int NextSquare(Bitboard& set) {
  return side == kWhite ? PopHighestBit(set) : PopLowestBit(set);
}

// Per-side pawn geometry.
template <int side>
struct PawnGeometry {
  static constexpr int push = side == kWhite ? 8 : -8;
  static constexpr Bitboard last_rank = side == kWhite ? kRank8 : kRank1;
  // Also serves to find the middle square of a double push: moved forward once, it gives the rank
  // on which the single step must have landed.
  static constexpr Bitboard double_rank = side == kWhite ? kRank2 : kRank7;  // origin of double pushes
  static constexpr Bitboard promote_from = side == kWhite ? kRank7 : kRank2;
  // Captures toward the a-file side: white from = to - 7, black from = to + 9;
  // toward the h-file side: white from = to - 9, black from = to + 7.
  static constexpr int a_side_back = side == kWhite ? -7 : 9;
  static constexpr int h_side_back = side == kWhite ? -9 : 7;
  static Bitboard Forward(Bitboard set) { return side == kWhite ? set << 8 : set >> 8; }
  // Pawns on the a-file are masked out first. Otherwise a white pawn on a4, square 24, would land
  // on 24 + 7 = 31, which is h4.
  static Bitboard TowardA(Bitboard set) {
    return side == kWhite ? (set & ~kFileA) << 7 : (set & ~kFileA) >> 9;
  }
  // The h-file needs the same care: a black pawn on h5, square 39, would otherwise land on 39 - 7
  // = 32, which is a5.
  static Bitboard TowardH(Bitboard set) {
    return side == kWhite ? (set & ~kFileH) << 9 : (set & ~kFileH) >> 7;
  }
};

// Kind of the man on `square`, for a side's captures (0 when empty).
template <int side>
inline PackedMove CapturedField(const BoardPosition& p, int square) {
  // The sign is turned so that an enemy man gives a positive kind: a black man coded -3 yields 3
  // for white, placed from bit 15 up. A man of the moving side would give a negative number and
  // spoil the higher fields, so callers pass only enemy or empty squares.
  int code = p.board[square];
  return PackedMove(side == kWhite ? -code : code) << 15;
}

// Emits the moves of one man to each square of `targets`.
template <int side>
inline PackedMove* EmitTargets(const BoardPosition& p, int from, int piece, Bitboard targets,
                               PackedMove* list) {
  // The origin and kind stay the same for the whole loop, so they are packed once with destination
  // 0, and each target is then ORed in from bit 6.
  const PackedMove base = PackMove(from, 0, piece);
  while (targets) {
    int to = NextSquare<side>(targets);
    *list++ = base | PackedMove(to) << 6 | CapturedField<side>(p, to);
  }
  return list;
}

// The captured field stays 0, so `targets` must contain empty squares only.
template <int side>
inline PackedMove* EmitQuietTargets(int from, int piece, Bitboard targets, PackedMove* list) {
  const PackedMove base = PackMove(from, 0, piece);
  while (targets) *list++ = base | PackedMove(NextSquare<side>(targets)) << 6;
  return list;
}

// For a kind known only at run time, as in the loop of Evasions. Anything other than bishop or
// rook is treated as a queen.
inline Bitboard SliderAttacks(int piece, int square, Bitboard occupied) {
  if (piece == kBishop) return BishopAttacks(square, occupied);
  if (piece == kRook) return RookAttacks(square, occupied);
  return QueenAttacks(square, occupied);
}

template <int piece>
inline Bitboard SliderAttacksOf(int square, Bitboard occupied) {
  if constexpr (piece == kBishop) return BishopAttacks(square, occupied);
  if constexpr (piece == kRook) return RookAttacks(square, occupied);
  return QueenAttacks(square, occupied);
}

// The attack set ends at the first man in each direction and includes that man, of either side.
// The mask with `targets` drops squares held by own men.
template <int side, int piece>
inline PackedMove* SliderMoves(const BoardPosition& p, Bitboard men, Bitboard occupied, Bitboard targets,
                               PackedMove* list) {
  while (men) {
    int from = NextSquare<side>(men);
    list = EmitTargets<side>(p, from, piece, SliderAttacksOf<piece>(from, occupied) & targets, list);
  }
  return list;
}

template <int side, int piece>
inline PackedMove* QuietSliderMoves(Bitboard men, Bitboard occupied, Bitboard empty, PackedMove* list) {
  while (men) {
    int from = NextSquare<side>(men);
    list = EmitQuietTargets<side>(from, piece, SliderAttacksOf<piece>(from, occupied) & empty, list);
  }
  return list;
}

// Lists captures, en passant and all queen promotions, including those by a plain push; QuietMoves
// has the rest, so the two lists together repeat nothing. The moves are pseudo-legal: whether the
// own king is left under attack is not tested here. Each helper returns the position after its
// last move, and the next one continues from there.
template <int side>
PackedMove* Captures(const SearchBlock* block, int ply, PackedMove* list) {
  using G = PawnGeometry<side>;
  const BoardPosition& p = block->position;
  const Bitboard(&own)[7] = p.bitboards[side];
  const Bitboard targets = p.bitboards[side ^ 1][0];
  const Bitboard occupied = own[0] | targets;

  for (Bitboard set = own[kKnight]; set;) {
    int from = NextSquare<side>(set);
    list = EmitTargets<side>(p, from, kKnight, knight_attacks[from] & targets, list);
  }
  list = SliderMoves<side, kBishop>(p, own[kBishop], occupied, targets, list);
  list = SliderMoves<side, kRook>(p, own[kRook], occupied, targets, list);
  list = SliderMoves<side, kQueen>(p, own[kQueen], occupied, targets, list);
  {
    int from = p.king_square[side];
    list = EmitTargets<side>(p, from, kKing, king_attacks[from] & targets, list);
  }
  // Pushes to the last rank, from the lowest square up for both sides.
  for (Bitboard set = G::Forward(own[kPawn] & G::promote_from) & ~occupied; set;) {
    int to = PopLowestBit(set);
    *list++ = PackMove(to - G::push, to, kPawn, 0, kQueen);
  }
  int ep = block->ply_status[ply].ep_square;
  // Zero can stand for "no en passant" because a1 lies on the first rank, which no double push
  // passes over.
  const Bitboard pawn_targets = targets | (ep ? square_masks[ep] : 0);
  for (int wing = 0; wing < 2; wing++) {
    Bitboard set = (wing == 0 ? G::TowardA(own[kPawn]) : G::TowardH(own[kPawn])) & pawn_targets;
    // The origin is recovered from the destination: white's e5xd6 has to = 43 and back = -7, which
    // gives 36, e5.
    const int back = wing == 0 ? G::a_side_back : G::h_side_back;
    while (set) {
      int to = NextSquare<side>(set);
      // An empty target can only be the en passant square, as the other targets hold enemy men.
      // The victim is then a pawn that stands elsewhere, so its kind is filled in by hand.
      PackedMove captured = p.board[to] ? CapturedField<side>(p, to) : PackedMove(kPawn) << 15;
      PackedMove promote = (square_masks[to] & G::last_rank) ? PackedMove(kQueen) << 18 : 0;
      *list++ = PackMove(to + back, to, kPawn) | captured | promote;
    }
  }
  return list;
}

// Lists moves to empty squares, plus promotions to rook, bishop and knight both by push and by
// capture, which Captures leaves out. Apart from castling, no move is tested for the safety of the
// king.
template <int side>
PackedMove* QuietMoves(const SearchBlock* block, int ply, PackedMove* list) {
  using G = PawnGeometry<side>;
  const BoardPosition& p = block->position;
  const Bitboard(&own)[7] = p.bitboards[side];
  const Bitboard enemies = p.bitboards[side ^ 1][0];
  const Bitboard occupied = own[0] | enemies;
  const Bitboard empty = ~occupied;

  int rights = block->ply_status[ply].castle_rights[side];
  if (rights > 0) {
    const int e = kKingHome[side];
    // The king's own square, the one it crosses and the one it reaches must all be free of attack.
    // The cheap tests of right and empty squares come first, so most attack tests are avoided when
    // castling is blocked.
    if ((rights & 1) && !(occupied & (square_masks[e + 1] | square_masks[e + 2])) &&
        !SquareUnderFire(&p, e, side ^ 1) && !SquareUnderFire(&p, e + 1, side ^ 1) &&
        !SquareUnderFire(&p, e + 2, side ^ 1))
      *list++ = PackMove(e, e + 2, kKing);
    // Three squares must be empty because the rook crosses the one next to it, but that square may
    // be under attack: the king does not pass it. With the king on e1, b1 must be empty while only
    // e1, d1 and c1 are tested for attack.
    if ((rights & 2) && !(occupied & (square_masks[e - 1] | square_masks[e - 2] | square_masks[e - 3])) &&
        !SquareUnderFire(&p, e, side ^ 1) && !SquareUnderFire(&p, e - 1, side ^ 1) &&
        !SquareUnderFire(&p, e - 2, side ^ 1))
      *list++ = PackMove(e, e - 2, kKing);
  }
  for (Bitboard set = own[kKnight]; set;) {
    int from = NextSquare<side>(set);
    list = EmitQuietTargets<side>(from, kKnight, knight_attacks[from] & empty, list);
  }
  list = QuietSliderMoves<side, kBishop>(own[kBishop], occupied, empty, list);
  list = QuietSliderMoves<side, kRook>(own[kRook], occupied, empty, list);
  list = QuietSliderMoves<side, kQueen>(own[kQueen], occupied, empty, list);
  {
    int from = p.king_square[side];
    list = EmitQuietTargets<side>(from, kKing, king_attacks[from] & empty, list);
  }
  const Bitboard single = G::Forward(own[kPawn]) & empty;
  // Starts from single steps that landed on an empty square, so a man on either square stops the
  // double push. For white, e2 gives 12, then 20, then 28.
  for (Bitboard set = G::Forward(single & G::Forward(G::double_rank)) & empty; set;) {
    int to = NextSquare<side>(set);
    *list++ = PackMove(to - 2 * G::push, to, kPawn);
  }
  for (Bitboard set = single; set;) {
    int to = NextSquare<side>(set);
    int from = to - G::push;
    // The queen promotion of the same push is already in the capture list.
    if (square_masks[to] & G::last_rank) {
      *list++ = PackMove(from, to, kPawn, 0, kRook);
      *list++ = PackMove(from, to, kPawn, 0, kBishop);
      *list++ = PackMove(from, to, kPawn, 0, kKnight);
    } else {
      *list++ = PackMove(from, to, kPawn);
    }
  }
  for (int wing = 0; wing < 2; wing++) {
    // Only captures that promote are wanted here; the en passant square is not on the last rank
    // and so needs no mention.
    Bitboard set = (wing == 0 ? G::TowardA(own[kPawn]) : G::TowardH(own[kPawn])) & enemies & G::last_rank;
    const int back = wing == 0 ? G::a_side_back : G::h_side_back;
    while (set) {
      int to = NextSquare<side>(set);
      PackedMove base = PackMove(to + back, to, kPawn) | CapturedField<side>(p, to);
      *list++ = base | PackedMove(kRook) << 18;
      *list++ = base | PackedMove(kBishop) << 18;
      *list++ = base | PackedMove(kKnight) << 18;
    }
  }
  return list;
}

// Drops the discovered-check candidates of every ray from `king` that holds
// no own slider behind them.
inline Bitboard PruneCandidates(Bitboard candidates, Bitboard sliders, const Bitboard* const (&rays)[4],
                                int king) {
  // Each ray is judged alone: a blocker toward the north-west is kept only if a slider of its own
  // side also stands on the north-west ray. A slider on another ray would not be uncovered by its
  // move.
  for (const Bitboard* ray : rays)
    if ((candidates & ray[king]) && !(sliders & ray[king])) candidates &= ~ray[king];
  return candidates;
}

// A pawn that reaches the last rank is packed as a queen promotion. The caller must pass only
// pawns whose step forward leaves the line to the king.
template <int side>
inline PackedMove* DiscoveringPawnPushes(Bitboard pawns, Bitboard empty, PackedMove* list) {
  using G = PawnGeometry<side>;
  for (Bitboard set = G::Forward(pawns) & empty; set;) {
    int to = NextSquare<side>(set);
    *list++ = PackMove(to - G::push, to, kPawn, 0, (square_masks[to] & G::last_rank) ? kQueen : 0);
  }
  return list;
}

// Lists moves to empty squares that give check, first by the moving man itself and then by
// uncovering a slider behind it. Attack sets are taken from the enemy king outward: a bishop
// checks from exactly the squares a bishop on the king's square would reach. The safety of the own
// king is not tested.
template <int side>
PackedMove* QuietChecks(const SearchBlock* block, PackedMove* list) {
  using G = PawnGeometry<side>;
  const BoardPosition& p = block->position;
  const Bitboard(&own)[7] = p.bitboards[side];
  const Bitboard occupied = own[0] | p.bitboards[side ^ 1][0];
  const Bitboard empty = ~occupied;
  const int k = p.king_square[side ^ 1];
  // Without an enemy king there is nothing to check, and kNoSquare must not be used as an index
  // into the tables below.
  if (k == kNoSquare) return list;
  const Bitboard bishop_k = BishopAttacks(k, occupied), rook_k = RookAttacks(k, occupied);

  for (Bitboard set = own[kKnight]; set;) {
    int from = NextSquare<side>(set);
    list = EmitQuietTargets<side>(from, kKnight, knight_attacks[from] & knight_attacks[k] & empty, list);
  }
  for (Bitboard set = own[kBishop]; set;) {
    int from = NextSquare<side>(set);
    list = EmitQuietTargets<side>(from, kBishop, BishopAttacks(from, occupied) & bishop_k & empty, list);
  }
  for (Bitboard set = own[kRook]; set;) {
    int from = NextSquare<side>(set);
    list = EmitQuietTargets<side>(from, kRook, RookAttacks(from, occupied) & rook_k & empty, list);
  }
  for (Bitboard set = own[kQueen]; set;) {
    int from = NextSquare<side>(set);
    list = EmitQuietTargets<side>(from, kQueen, QueenAttacks(from, occupied) & (bishop_k | rook_k) & empty,
                                  list);
  }
  // The squares from which a pawn of `side` attacks the king are those an enemy pawn on the king's
  // square would attack. They are never on the last rank, so no promotion can occur here.
  for (Bitboard set = G::Forward(own[kPawn]) & empty & pawn_attacks[side ^ 1][k]; set;) {
    int to = NextSquare<side>(set);
    *list++ = PackMove(to - G::push, to, kPawn);
  }

  // Discovered checks along diagonals.
  static const Bitboard* const kDiagonalRays[4] = {ray_northwest, ray_northeast, ray_southeast,
                                                   ray_southwest};
  // The nearest own men seen diagonally from the king. Bishops and queens are left out since they
  // would already be giving check from there.
  Bitboard candidates = bishop_k & (own[kRook] | own[kKnight] | own[kPawn]);
  if (candidates) {
    // With the candidates lifted off the board, the king's diagonals run on to whatever stands
    // behind them. No own bishop or queen there means that nothing can be uncovered.
    Bitboard sliders = BishopAttacks(k, occupied & ~candidates) & (own[kBishop] | own[kQueen]);
    if (sliders) {
      candidates = PruneCandidates(candidates, sliders, kDiagonalRays, k);
      for (Bitboard set = candidates & own[kKnight]; set;) {
        int from = NextSquare<side>(set);
        // Squares from which the knight itself checks were listed above; excluding them keeps a
        // double check from appearing twice.
        list = EmitQuietTargets<side>(from, kKnight, knight_attacks[from] & empty & ~knight_attacks[k], list);
      }
      for (Bitboard set = candidates & own[kRook]; set;) {
        int from = NextSquare<side>(set);
        // A rook cannot stay on a diagonal when it moves, so each move uncovers the check; those
        // that also check directly are already listed.
        list = EmitQuietTargets<side>(from, kRook, RookAttacks(from, occupied) & empty & ~rook_k, list);
      }
      list = DiscoveringPawnPushes<side>(candidates & own[kPawn], empty, list);
    }
  }

  // Discovered checks along ranks and files.
  static const Bitboard* const kStraightRays[4] = {ray_east, ray_north, ray_west, ray_south};
  // Pawns count only on the king's rank. One on the king's file stays on that file when pushed and
  // keeps the line closed.
  candidates = rook_k & (own[kBishop] | own[kKnight] | (own[kPawn] & rank_masks[RankOf(k)]));
  if (candidates) {
    Bitboard sliders = RookAttacks(k, occupied & ~candidates) & (own[kRook] | own[kQueen]);
    if (sliders) {
      candidates = PruneCandidates(candidates, sliders, kStraightRays, k);
      for (Bitboard set = candidates & own[kKnight]; set;) {
        int from = NextSquare<side>(set);
        list = EmitQuietTargets<side>(from, kKnight, knight_attacks[from] & empty & ~knight_attacks[k], list);
      }
      for (Bitboard set = candidates & own[kBishop]; set;) {
        int from = NextSquare<side>(set);
        list = EmitQuietTargets<side>(from, kBishop, BishopAttacks(from, occupied) & empty & ~bishop_k, list);
      }
      list = DiscoveringPawnPushes<side>(candidates & own[kPawn], empty, list);
    }
  }
  return list;
}

// Unlike the capture and quiet lists, which divide the promotions between them, this gives all
// four at once. `captured` must already be shifted to its place in the word.
template <int side>
inline PackedMove* EmitPawnMove(int from, int to, PackedMove captured, PackedMove* list) {
  using G = PawnGeometry<side>;
  PackedMove base = PackMove(from, to, kPawn) | captured;
  if (square_masks[to] & G::last_rank) {
    *list++ = base | PackedMove(kQueen) << 18;
    *list++ = base | PackedMove(kRook) << 18;
    *list++ = base | PackedMove(kBishop) << 18;
    *list++ = base | PackedMove(kKnight) << 18;
  } else {
    *list++ = base;
  }
  return list;
}

// Answers a check in two stages: king steps first, then, against a single checker, captures of it
// and moves onto the squares between. King steps are tested for attack here, and other men are
// passed over when they shield the king.
template <int side>
PackedMove* Evasions(const SearchBlock* block, int ply, PackedMove* list) {
  using G = PawnGeometry<side>;
  const int enemy = side ^ 1;
  const BoardPosition& p = block->position;
  const Bitboard(&own)[7] = p.bitboards[side];
  const Bitboard(&their)[7] = p.bitboards[enemy];
  const Bitboard occupied = own[0] | their[0];
  const int ks = p.king_square[side];
  const Bitboard checkers = AttackersOf(&p, ks) & their[0];

  // Lines of the (at most two) checking sliders.
  int lines[2] = {0, 0};
  Bitboard scan = checkers;
  for (int i = 0; i < 2 && scan; i++) {
    int checker = PopLowestBit(scan);
    // A slider's attack goes on behind the king, so its direction is kept for the test of king
    // steps. A pawn's attack ends at the king, and stepping away along that diagonal is allowed.
    if (p.board[checker] != (side == kWhite ? -kPawn : kPawn)) lines[i] = square_direction[checker][ks];
  }

  const Bitboard diagonal = their[kBishop] | their[kQueen], straight = their[kRook] | their[kQueen];
  for (Bitboard set = king_attacks[ks] & ~own[0]; set;) {
    int to = NextSquare<side>(set);
    // Each test looks outward from `to` with the attack of one kind of man and asks whether an
    // enemy of that kind is met.
    if (pawn_attacks[side][to] & their[kPawn]) continue;
    if (knight_attacks[to] & their[kKnight]) continue;
    if (BishopAttacks(to, occupied) & diagonal) continue;
    if (RookAttacks(to, occupied) & straight) continue;
    if (king_attacks[to] & their[kKing]) continue;
    int direction = square_direction[ks][to];
    // The king still stands in `occupied` and hides the squares behind it. With a rook on e8 and
    // the king on e2, e1 would look free of attack; the equal direction from rook to king and from
    // king to e1 rules it out. Capturing an adjacent checker goes the opposite way and is kept.
    if (direction == lines[0] || direction == lines[1]) continue;
    *list++ = PackMove(ks, to, kKing) | CapturedField<side>(p, to);
  }
  // Clearing the lowest bit leaves something only when there are two or more checkers, and then
  // only the king can move. With no checker the list also ends here, after the king steps.
  if (checkers == 0 || (checkers & (checkers - 1)) != 0) return list;  // double check

  const int checker = LowestBit(checkers);
  // Against a knight or an adjacent checker only the capture helps, as there is no line to
  // interrupt.
  const Bitboard block_or_capture = between_masks[ks][checker] | square_masks[checker];
  for (Bitboard set = own[kKnight]; set;) {
    int from = NextSquare<side>(set);
    // A pinned man can be skipped altogether: its pin line and the line of the check meet only at
    // the king, so no move along the pin answers the check.
    if (PieceShieldsKing(block, side, from)) continue;
    list = EmitTargets<side>(p, from, kKnight, knight_attacks[from] & block_or_capture, list);
  }
  for (int piece = kBishop; piece <= kQueen; piece++)
    for (Bitboard set = own[piece]; set;) {
      int from = NextSquare<side>(set);
      if (PieceShieldsKing(block, side, from)) continue;
      list = EmitTargets<side>(p, from, piece, SliderAttacks(piece, from, occupied) & block_or_capture, list);
    }

  const Bitboard empty = ~occupied;
  // Not yet limited to block_or_capture, because a double push may block the check although its
  // middle square does not.
  const Bitboard single = G::Forward(own[kPawn]) & empty;
  for (Bitboard set = G::Forward(single & G::Forward(G::double_rank)) & empty & block_or_capture; set;) {
    int to = NextSquare<side>(set);
    int from = to - 2 * G::push;
    if (!PieceShieldsKing(block, side, from)) *list++ = PackMove(from, to, kPawn);
  }
  for (Bitboard set = single & block_or_capture; set;) {
    int to = NextSquare<side>(set);
    int from = to - G::push;
    if (!PieceShieldsKing(block, side, from)) list = EmitPawnMove<side>(from, to, 0, list);
  }
  Bitboard pawn_targets = block_or_capture & their[0];
  int ep = block->ply_status[ply].ep_square;
  // En passant helps in two ways: the capturing pawn lands on the line of the check, or the pawn
  // it removes is the checker. After d7-d5 with check, ep is 43 and the victim stands on 35, which
  // is then the checker's square.
  if (ep && ((square_masks[ep] & block_or_capture) || ep + kEnPassantOffset[side] == checker))
    pawn_targets |= square_masks[ep];
  for (int wing = 0; wing < 2; wing++) {
    Bitboard set = (wing == 0 ? G::TowardA(own[kPawn]) : G::TowardH(own[kPawn])) & pawn_targets;
    const int back = wing == 0 ? G::a_side_back : G::h_side_back;
    while (set) {
      int to = NextSquare<side>(set);
      int from = to + back;
      if (PieceShieldsKing(block, side, from)) continue;
      PackedMove captured = p.board[to] ? CapturedField<side>(p, to) : PackedMove(kPawn) << 15;
      list = EmitPawnMove<side>(from, to, captured, list);
    }
  }
  return list;
}

}  // namespace

// Writes from `list` on and returns the position after the last move, without any bound test; the
// caller provides the room. An empty result returns `list` itself.
PackedMove* ListCaptures(const SearchBlock* block, int ply, int side, PackedMove* list) {
  return side == kWhite ? Captures<kWhite>(block, ply, list) : Captures<kBlack>(block, ply, list);
}

PackedMove* ListQuietMoves(const SearchBlock* block, int ply, int side, PackedMove* list) {
  return side == kWhite ? QuietMoves<kWhite>(block, ply, list) : QuietMoves<kBlack>(block, ply, list);
}

// The ply is not used because neither castling nor en passant, the moves that depend on the ply's
// status, is listed.
PackedMove* ListQuietChecks(const SearchBlock* block, int /*ply*/, int side, PackedMove* list) {
  return side == kWhite ? QuietChecks<kWhite>(block, list) : QuietChecks<kBlack>(block, list);
}

PackedMove* ListEvasions(const SearchBlock* block, int ply, int side, PackedMove* list) {
  return side == kWhite ? Evasions<kWhite>(block, ply, list) : Evasions<kBlack>(block, ply, list);
}

// Tells whether the man on `square` is all that stands between its king and an enemy slider.
// Attacks from the square in both directions of the shared line must meet the king on one side and
// a fitting slider on the other; any man in between ends the attack and gives 0.
int PieceShieldsKing(const SearchBlock* block, int side, int square) {
  const BoardPosition& p = block->position;
  int direction = square_direction[square][p.king_square[side]];
  if (direction == 0) return 0;
  const Bitboard occupied = p.bitboards[0][0] | p.bitboards[1][0];
  const Bitboard(&their)[7] = p.bitboards[side ^ 1];
  Bitboard line, pinners;
  // A direction and its negative name the same line, so it does not matter on which side the king
  // stands. The attack set is cut down to that line, or a slider on some other line would count as
  // a pinner.
  switch (direction) {
    case 1:
    case -1:
      line = RookAttacks(square, occupied) & rank_masks[RankOf(square)];
      pinners = their[kRook] | their[kQueen];
      break;
    case 8:
    case -8:
      line = RookAttacks(square, occupied) & file_masks[FileOf(square)];
      pinners = their[kRook] | their[kQueen];
      break;
    case 7:
    case -7:
      line = BishopAttacks(square, occupied) & (ray_northwest[square] | ray_southeast[square]);
      pinners = their[kBishop] | their[kQueen];
      break;
    default:
      line = BishopAttacks(square, occupied) & (ray_northeast[square] | ray_southwest[square]);
      pinners = their[kBishop] | their[kQueen];
      break;
  }
  if (!(line & p.bitboards[side][kKing])) return 0;
  return (line & pinners) != 0;
}

// Tests whether a move word made for another position can be played here, without generating a
// list. Men, blockers, castling and en passant are compared with the position, but the shape of a
// move is taken from the word, which must therefore come from the generators. Apart from castling,
// the safety of the king is left to the caller.
int MoveFitsPosition(const SearchBlock* block, int ply, int side, PackedMove move) {
  const BoardPosition& p = block->position;
  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move), captured = MoveCaptured(move);
  if (piece == kNone || p.board[from] != (side == kWhite ? piece : -piece)) return 0;
  const int enemy = side ^ 1;
  const Bitboard occupied = p.bitboards[0][0] | p.bitboards[1][0];
  switch (piece) {
    case kPawn: {
      // Counted forward for both sides, so a pawn word of the other direction gives zero or less.
      int distance = side == kWhite ? to - from : from - to;
      if (distance <= 0) return 0;
      if (distance == 8) return p.board[to] == 0;
      // The middle square is the average of both ends: for 12 to 28 it is 20.
      if (distance == 16) return p.board[to] == 0 && p.board[(from + to) / 2] == 0;
      if (captured == kNone) return 0;
      if (p.board[to] == 0) {
        // En passant: the word must say so, and the pawn that passed must be there.
        int victim = to + kEnPassantOffset[side];
        return captured == kPawn && to == block->ply_status[ply].ep_square &&
               p.board[victim] == (side == kWhite ? -kPawn : kPawn);
      }
      break;
    }
    case kBishop:
    case kRook:
    case kQueen:
      if (between_masks[from][to] & occupied) return 0;
      break;
    case kKing:
      if (to - from == 2 || from - to == 2) {
        // Only the four castling moves move the king two files.
        int rights = block->ply_status[ply].castle_rights[side];
        // The same conditions as in QuietMoves must hold; the word alone does not prove that the
        // right still exists at this ply.
        if (from != kKingHome[side] || captured != kNone || rights <= 0) return 0;
        int e = from;
        if (to == kKingLongTo[side]) {
          if (!(rights & 2) || (occupied & (square_masks[e - 1] | square_masks[e - 2] | square_masks[e - 3])))
            return 0;
          for (int sq : {e, e - 1, e - 2})
            if (AttackersOf(&p, sq) & p.bitboards[enemy][0]) return 0;
          return 1;
        }
        if (to == kKingShortTo[side]) {
          if (!(rights & 1) || (occupied & (square_masks[e + 1] | square_masks[e + 2]))) return 0;
          for (int sq : {e, e + 1, e + 2})
            if (AttackersOf(&p, sq) & p.bitboards[enemy][0]) return 0;
          return 1;
        }
        return 0;
      }
      break;
    default:
      break;
  }
  if (captured == kKing) return 0;
  // The destination must hold exactly the man the word names, or nothing for a quiet move.
  // TakeBackMove relies on this, since it puts back the kind written in the word.
  return p.board[to] == (captured == kNone ? 0 : (side == kWhite ? -captured : captured));
}

namespace {

// Whether the pseudo-legal `move` of `side` leaves its own king safe: made
// at `ply`, tested and taken back.
bool LeavesKingSafe(SearchBlock* block, int ply, int side, PackedMove move) {
  const BoardPosition* p = &block->position;
  PlayMoveAtPly(block, ply, move, side);
  // The king's square is read after the move, as the king may be the man that moved. Playing also
  // overwrites the status of ply + 1 and the saved keys of ply, which taking back does not
  // restore.
  const bool safe = !SquareUnderFire(p, p->king_square[side], side ^ 1);
  TakeBackMove(block, ply, move, side);
  return safe;
}

}  // namespace

// The captures are written first and the quiet moves directly behind them. Legal moves are then
// packed toward the front in place, which works because `kept` cannot overtake `m`. With 40 moves
// listed and 3 illegal, *generated is 40 and the result is list + 37; what lies beyond it is left
// over.
PackedMove* ListLegalMoves(SearchBlock* block, int ply, int side, PackedMove* list, int* generated) {
  PackedMove* const end = ListQuietMoves(block, ply, side, ListCaptures(block, ply, side, list));
  if (generated) *generated = int(end - list);
  PackedMove* kept = list;
  for (PackedMove* m = list; m < end; m++)
    if (LeavesKingSafe(block, ply, side, *m)) *kept++ = *m;
  return kept;
}

int IsLegalRootMove(SearchBlock* block, int ply, int side, PackedMove move) {
  if (move == 0) return 0;
  constexpr int kScratch = 65;
  // The trial runs on a spare entry, so the status of ply + 1 and the saved keys of ply stay as
  // they are. The copy supplies the en passant square and castling rights, and playing from 65
  // writes entry 66.
  block->ply_status[kScratch] = block->ply_status[ply];
  // Only the move asked about is made: it must be among the generated ones.
  PackedMove list[kMaxMovesPerPosition];
  PackedMove* const end = ListQuietMoves(block, kScratch, side, ListCaptures(block, kScratch, side, list));
  // The whole word must match, including the captured and promotion fields, so the right squares
  // with a wrong captured kind are refused.
  for (PackedMove* m = list; m < end; m++)
    if (*m == move) return LeavesKingSafe(block, kScratch, side, move);
  return 0;
}
