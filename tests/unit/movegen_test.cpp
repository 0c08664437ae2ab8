// Move generation: fixed output orders, and the special generators against
// a brute-force filter of the pseudo-legal moves over many real positions.
#include "engine/movegen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "board_walk.h"
#include "engine/makemove.h"
#include "engine/settings.h"
#include "test_support.h"

namespace {

// Checks the move generators in two ways: small fixed positions pin down output order and single
// rules, and walks over many positions compare the special generators with a filter of the
// pseudo-legal moves. The helpers copy generator output into vectors, and Consequences supplies
// the filter by making a move, testing both kings and taking it back. A position must be set up
// first, since game.wtm then gives the side to generate for. The ply passed in selects the
// ply_status entry that has to match the board.
std::vector<PackedMove> Captures(SearchBlock* block, int ply, int side) {
  PackedMove list[kMaxMovesPerPosition];
  // The pointer pair selects the vector's range constructor, so the moves are copied out before
  // the local array goes away.
  return {list, ListCaptures(block, ply, side, list)};
}
std::vector<PackedMove> Quiet(SearchBlock* block, int ply, int side) {
  PackedMove list[kMaxMovesPerPosition];
  return {list, ListQuietMoves(block, ply, side, list)};
}
// Captures come first and quiet moves after them; the legal-list test compares against this exact
// order.
std::vector<PackedMove> PseudoLegal(SearchBlock* block, int ply, int side) {
  std::vector<PackedMove> all = Captures(block, ply, side), quiet = Quiet(block, ply, side);
  all.insert(all.end(), quiet.begin(), quiet.end());
  return all;
}

bool KingAttacked(SearchBlock* block, int side) {
  // The side is 1 for white and 0 for black, so side ^ 1 names the attacker.
  return SquareUnderFire(&block->position, block->position.king_square[side], side ^ 1);
}

// Makes the move at `ply` and reports (own king safe, enemy king attacked).
std::pair<bool, bool> Consequences(SearchBlock* block, int ply, int side, PackedMove m) {
  PlayMoveAtPly(block, ply, m, side);
  // Both kings must be tested before the take-back, because the move changes the block's position
  // in place. The first flag is negated: true means the mover's own king is not attacked.
  std::pair<bool, bool> r{!KingAttacked(block, side), KingAttacked(block, side ^ 1)};
  TakeBackMove(block, ply, m, side);
  return r;
}

TEST(MoveGeneration, InitialPositionOrder) {
  SearchBlock* block = FreshRootBlock();
  EXPECT_TRUE(Captures(block, 0, 1).empty());
  std::vector<PackedMove> white = Quiet(block, 0, 1);
  ASSERT_EQ(white.size(), 20u);
  // The 20 moves split into 4 knight moves at 0 to 3, 8 double pushes at 4 to 11 and 8 single
  // pushes at 12 to 19, which is why the checks below use the indices 4 and 12.
  EXPECT_EQ(white[0], PackMove(G1, H3, kKnight));
  EXPECT_EQ(white[1], PackMove(G1, F3, kKnight));
  EXPECT_EQ(white[4], PackMove(H2, H4, kPawn));  // double pushes before single ones
  EXPECT_EQ(white[12], PackMove(H2, H3, kPawn));
  std::vector<PackedMove> black = Quiet(block, 0, 0);
  ASSERT_EQ(black.size(), 20u);
  EXPECT_EQ(black[0], PackMove(B8, A6, kKnight));
}

TEST(MoveGeneration, PromotionOrder) {
  SearchBlock* block = FreshRootBlock();
  ASSERT_EQ(SetUpFen(block, "r3k3/1PP5/8/8/8/8/8/4K3 w - -"), 0);
  std::vector<PackedMove> captures = Captures(block, 0, 1);
  // Queen promotions are listed with the captures even when they take nothing. Here the two
  // straight pushes come before b7xa8.
  std::vector<PackedMove> expected = {PackMove(B7, B8, kPawn, 0, kQueen), PackMove(C7, C8, kPawn, 0, kQueen),
                                      PackMove(B7, A8, kPawn, kRook, kQueen)};
  EXPECT_EQ(captures, expected);
  std::vector<PackedMove> quiet = Quiet(block, 0, 1);
  std::vector<PackedMove> promotions;
  // King moves are in the quiet list too; the filter drops them and keeps the promotions in their
  // generated order.
  for (PackedMove m : quiet)
    if (MovePromote(m)) promotions.push_back(m);
  // Underpromotions belong to the quiet list even when they capture, as b7xa8 does. The c-pawn's
  // pushes precede the b-pawn's here, the reverse of the queen promotions above.
  expected = {PackMove(C7, C8, kPawn, 0, kRook),      PackMove(C7, C8, kPawn, 0, kBishop),
              PackMove(C7, C8, kPawn, 0, kKnight),    PackMove(B7, B8, kPawn, 0, kRook),
              PackMove(B7, B8, kPawn, 0, kBishop),    PackMove(B7, B8, kPawn, 0, kKnight),
              PackMove(B7, A8, kPawn, kRook, kRook),  PackMove(B7, A8, kPawn, kRook, kBishop),
              PackMove(B7, A8, kPawn, kRook, kKnight)};
  EXPECT_EQ(promotions, expected);
}

TEST(MoveGeneration, EnPassantAndCastling) {
  SearchBlock* block = FreshRootBlock();
  ASSERT_EQ(SetUpFen(block, "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3"), 0);
  std::vector<PackedMove> captures = Captures(block, 0, 0);
  // The move word names a captured pawn although e3 itself is empty; the pawn taken stands on e4.
  EXPECT_NE(std::find(captures.begin(), captures.end(), PackMove(D4, E3, kPawn, kPawn)), captures.end());

  auto has = [&](int ply, int side, PackedMove m) {
    std::vector<PackedMove> q = Quiet(block, ply, side);
    return std::find(q.begin(), q.end(), m) != q.end();
  };
  // f1 empty but attacked: no short castling.
  ASSERT_EQ(SetUpFen(block, "4k3/8/8/8/8/8/5r2/R3K2R w KQ -"), 0);
  EXPECT_FALSE(has(0, 1, PackMove(E1, G1, kKing)));
  // b1 attacked, b1..d1 empty, e1..c1 safe: long castling.
  ASSERT_EQ(SetUpFen(block, "1r2k3/8/8/8/8/8/8/R3K2R w KQ -"), 0);
  EXPECT_TRUE(has(0, 1, PackMove(E1, C1, kKing)));
  EXPECT_TRUE(has(0, 1, PackMove(E1, G1, kKing)));
  // The rook on c8 covers c1, where the king would land, so long castling goes. In the case
  // before, only b1 was attacked, which the king never crosses.
  ASSERT_EQ(SetUpFen(block, "2r1k3/8/8/8/8/8/8/R3K2R w KQ -"), 0);
  EXPECT_FALSE(has(0, 1, PackMove(E1, C1, kKing)));
}

TEST(MoveGeneration, EvasionEdgeCases) {
  SearchBlock* block = FreshRootBlock();
  auto evasions = [&]() {
    PackedMove list[kMaxMovesPerPosition];
    std::vector<PackedMove> v(list, ListEvasions(block, 0, game.wtm, list));
    // A set is enough here because the cases below ask only about membership, not order.
    return std::set<PackedMove>(v.begin(), v.end());
  };
  // The king itself blocks the rook's file, so e3 becomes attacked only when the king steps back
  // to it. The generator has to look through the king's old square; d3 lies off the file and is
  // fine.
  ASSERT_EQ(SetUpFen(block, "4r1k1/8/8/8/4K3/8/8/8 w - -"), 0);
  std::set<PackedMove> e = evasions();
  EXPECT_FALSE(e.count(PackMove(E4, E3, kKing)));
  EXPECT_TRUE(e.count(PackMove(E4, D3, kKing)));
  // The checking rook stands undefended next to the king, so taking it is an evasion, with the
  // rook in the captured field.
  ASSERT_EQ(SetUpFen(block, "6k1/8/8/4r3/4K3/8/8/8 w - -"), 0);
  EXPECT_TRUE(evasions().count(PackMove(E4, E5, kKing, kRook)));
  // A pinned knight cannot block.
  ASSERT_EQ(SetUpFen(block, "4r1k1/8/8/8/8/8/2N5/r3K3 w - -"), 0);
  for (PackedMove m : evasions()) EXPECT_NE(MovePiece(m), kKnight);
  // Double check: king moves only.
  ASSERT_EQ(SetUpFen(block, "4r1k1/8/8/8/8/3n4/8/R3K3 w - -"), 0);
  for (PackedMove m : evasions()) EXPECT_EQ(MovePiece(m), kKing);
}

// Over every position of a walk: evasions are exactly the legal moves when
// in check; quiet checks are exactly the checking quiet moves of the kinds
// they cover; every generated move fits its position.
TEST(MoveGeneration, SpecialGeneratorsAgreeWithBruteForce) {
  std::vector<std::string> fens = PerftSuiteFens("epd/perft.epd", 120);
  fens.push_back("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
  fens.push_back("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -");
  int in_check_nodes = 0, check_moves = 0;
  for (const std::string& fen : fens) {
    SearchBlock* block = FreshRootBlock();
    ASSERT_EQ(SetUpFen(block, fen.c_str()), 0) << fen;
    // An ASSERT inside the callback returns from the callback alone, not from the test, so the
    // walk can go on after a failure.
    WalkLegalTree(block, 2, game.wtm, [&](SearchBlock* b, int ply, int side) {
      std::vector<PackedMove> pseudo = PseudoLegal(b, ply, side);
      std::set<PackedMove> legal, checking;
      for (PackedMove m : pseudo) {
        // Generated moves must fit the position they came from, except one that takes a king,
        // which MoveFitsPosition must refuse.
        ASSERT_EQ(MoveFitsPosition(b, ply, side, m), MoveCaptured(m) != kKing) << fen << " " << std::hex << m;
        auto [safe, gives_check] = Consequences(b, ply, side, m);
        if (safe) legal.insert(m);
        // Captures, promotions, king moves (castling included) and double pawn pushes are left out
        // of the comparison. A double push spans two ranks, a difference of 16 squares in either
        // direction.
        bool covered =
            MoveCaptured(m) == 0 && MovePromote(m) == 0 && MovePiece(m) != kKing &&
            !(MovePiece(m) == kPawn && (MoveTo(m) - MoveFrom(m) == 16 || MoveFrom(m) - MoveTo(m) == 16));
        // Own-king safety is not asked for here, so the expected checks are pseudo-legal: a move
        // that exposes its own king still counts if it gives check.
        if (covered && gives_check) checking.insert(m);
      }
      if (KingAttacked(b, side)) {
        in_check_nodes++;
        PackedMove list[kMaxMovesPerPosition];
        std::vector<PackedMove> ev(list, ListEvasions(b, ply, side, list));
        std::set<PackedMove> evasions(ev.begin(), ev.end());
        // The set swallows repeats, so a vector longer than its set means that a move was listed
        // twice.
        ASSERT_EQ(ev.size(), evasions.size()) << fen << " duplicate evasion";
        ASSERT_EQ(evasions, legal) << fen << " ply " << ply;
      }
      PackedMove list[kMaxMovesPerPosition];
      std::vector<PackedMove> qc(list, ListQuietChecks(b, ply, side, list));
      std::set<PackedMove> listed;
      for (PackedMove m : qc) {
        ASSERT_TRUE(listed.insert(m).second) << fen << " duplicate quiet check " << std::hex << m;
        ASSERT_TRUE(Consequences(b, ply, side, m).second) << fen << " not a check " << std::hex << m;
        // A promotion still has to pass the check test above, then leaves the set because the
        // expected set holds no promotions.
        if (MovePromote(m)) listed.erase(m);  // queen promotions by discovery come on top
      }
      check_moves += int(listed.size());
      ASSERT_EQ(listed, checking) << fen << " ply " << ply;
    });
  }
  // These floors keep the test from passing emptily if the walk met few checks.
  EXPECT_GT(in_check_nodes, 100);
  EXPECT_GT(check_moves, 1000);
}

// The legal list keeps the pseudo-legal moves that leave the own king safe,
// in the generators' order, and leaves the position as it was. Its lengths
// are the published one-ply perft counts.
TEST(MoveGeneration, LegalListFiltersInGenerationOrder) {
  const struct {
    const char* fen;
    size_t moves;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 20},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 48},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 14},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 6},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 44},
  };
  for (const auto& c : cases) {
    SearchBlock* block = FreshRootBlock();
    ASSERT_EQ(SetUpFen(block, c.fen), 0) << c.fen;
    const int side = game.wtm;
    // Set-up fills ply 0, while generation below runs at ply 1, so the castling rights and
    // en-passant square must be carried over.
    block->ply_status[1] = block->ply_status[0];
    std::vector<PackedMove> expected;
    for (PackedMove m : PseudoLegal(block, 1, side))
      if (Consequences(block, 1, side, m).first) expected.push_back(m);
    const uint64_t key = block->position.hash_key;
    PackedMove list[kMaxMovesPerPosition];
    std::vector<PackedMove> legal(list, ListLegalMoves(block, 1, side, list));
    // Comparing vectors rather than sets makes the order part of the check.
    EXPECT_EQ(legal, expected) << c.fen;
    EXPECT_EQ(legal.size(), c.moves) << c.fen;
    EXPECT_EQ(block->position.hash_key, key) << c.fen;
  }
}

// A move word from one position is accepted by MoveFitsPosition in another
// exactly when the other position's generators produce the same word.
TEST(MoveGeneration, MoveFitsPositionMatchesGenerationElsewhere) {
  std::vector<std::string> fens = PerftSuiteFens("epd/perft.epd", 60);
  fens.push_back("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
  std::set<PackedMove> pool[2];
  SearchBlock* block = FreshRootBlock();
  for (const std::string& fen : fens) {
    ASSERT_EQ(SetUpFen(block, fen.c_str()), 0);
    WalkLegalTree(block, 1, game.wtm, [&](SearchBlock* b, int ply, int side) {
      // Moves are pooled by side, so a word is later tried only for the colour that could have
      // produced it.
      for (PackedMove m : PseudoLegal(b, ply, side)) pool[side].insert(m);
    });
  }
  // Non-castling two-file king moves never come from a generator.
  pool[1].insert(PackMove(D4, F4, kKing));
  // This is the e8g8 castling word with the bishop's code added from bit 15 up. It differs from
  // the plain castling word, so it must be refused even where castling is possible.
  pool[0].insert(PackMove(E8, G8, kKing) | PackedMove(kBishop) << 15);
  for (const std::string& fen : fens) {
    ASSERT_EQ(SetUpFen(block, fen.c_str()), 0);
    WalkLegalTree(block, 1, game.wtm, [&](SearchBlock* b, int ply, int side) {
      std::vector<PackedMove> here = PseudoLegal(b, ply, side);
      std::set<PackedMove> generated(here.begin(), here.end());
      for (PackedMove m : pool[side]) {
        // The expected answer comes from generation on the spot, with king captures again counted
        // as not fitting.
        bool expected = generated.count(m) && MoveCaptured(m) != kKing;
        ASSERT_EQ(MoveFitsPosition(b, ply, side, m), expected ? 1 : 0) << fen << " " << std::hex << m;
      }
    });
  }
}

TEST(MoveGeneration, PieceShieldsKing) {
  SearchBlock* block = FreshRootBlock();
  // The line a5, b4, c3, d2, e1 is open except for the pawn, so moving the pawn off it would
  // expose the king.
  ASSERT_EQ(SetUpFen(block, "4k3/8/8/b7/8/8/3P4/4K3 w - -"), 0);
  EXPECT_EQ(PieceShieldsKing(block, 1, D2), 1);  // bishop a5
  ASSERT_EQ(SetUpFen(block, "4k3/8/8/b7/8/2N5/3P4/4K3 w - -"), 0);
  EXPECT_EQ(PieceShieldsKing(block, 1, D2), 0);  // the knight stands in front of it
  // With two pieces on the diagonal neither shields alone: if one leaves, the other still blocks.
  EXPECT_EQ(PieceShieldsKing(block, 1, C3), 0);
  ASSERT_EQ(SetUpFen(block, "4k3/8/8/8/8/8/8/4KN1r w - -"), 0);
  EXPECT_EQ(PieceShieldsKing(block, 1, F1), 1);
  ASSERT_EQ(SetUpFen(block, "4k3/8/8/8/8/8/8/4KN1b w - -"), 0);
  EXPECT_EQ(PieceShieldsKing(block, 1, F1), 0);  // a bishop does not pin along a rank
}

}  // namespace
