// Exchange evaluation on known exchanges.
#include "engine/see.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/makemove.h"
#include "engine/position.h"
#include "test_support.h"

namespace {

// Returns a fresh heap block that the caller owns, so nothing one case leaves in its block reaches
// the next.
std::unique_ptr<SearchBlock> BlockFromFen(const char* fen) {
  BuildEngineTablesForTests();
  auto block = std::make_unique<SearchBlock>();
  // These are pointers into the block's own move buffer, so they have to be set for each new
  // block.
  block->list_end[0] = block->list_end[1] = block->move_buffer;
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; a rejected
  // FEN fails the test, but the block is still returned.
  EXPECT_EQ(ParseFenText(block.get(), fen, 0), kSetUpAccepted) << fen;
  return block;
}

// The move is packed by hand, not parsed, so its squares, moving piece and captured piece must
// agree with the FEN. wtm is the side that makes the move; the sign of expected depends on the
// test.
struct ExchangeCase {
  const char* fen;
  PackedMove move;
  int wtm;
  int expected;
  const char* what;
};

// Scores are from the mover's side, and either side may stop capturing when going on would cost
// more. In the last case Nxe5 wins 100 and loses the knight for 300, giving -200; Rxe5 Bxe5 would
// make it -400.
TEST(ExchangeValue, KnownSequences) {
  const ExchangeCase cases[] = {
      {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", PackMove(E4, D5, kPawn, kKnight), 1, 200,
       "pawn takes a knight defended by a pawn"},
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", PackMove(D1, D5, kQueen, kPawn), 1, -800,
       "queen takes a pawn defended by a pawn"},
      {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", PackMove(D2, D5, kRook, kPawn), 1, 100,
       "the rook behind the rook recaptures"},
      {"3rk3/8/8/3p4/8/8/3R4/4K3 w - - 0 1", PackMove(D2, D5, kRook, kPawn), 1, -400,
       "without the second rook the capture loses the exchange"},
      {"4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1", PackMove(D1, D5, kRook, kPawn), 1, 100, "an undefended pawn"},
      {"4k3/8/4p3/3p4/2B5/8/8/4K3 w - - 0 1", PackMove(C4, D5, kBishop, kPawn), 1, -200,
       "bishop takes a defended pawn"},
      {"4k3/4r3/8/8/8/8/8/4K3 w - - 0 1", PackMove(E1, E2, kKing), 1, -9900,
       "the king steps onto an attacked square"},
      {"8/8/8/3pk3/8/8/8/3RK3 w - - 0 1", PackMove(D1, D5, kRook, kPawn), 1, -400,
       "the king recaptures a rook that nothing else defends"},
      {"8/8/8/3pk3/8/1B6/8/3RK3 w - - 0 1", PackMove(D1, D5, kRook, kPawn), 1, 100,
       "the king may not recapture a defended rook"},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", PackMove(E2, E4, kPawn), 1, 0, "a quiet move to a safe square"},
      {"4k3/8/8/5p2/8/8/4P3/4K3 w - - 0 1", PackMove(E2, E4, kPawn), 1, -100,
       "a pawn push onto a square a pawn attacks"},
      {"1k1r4/1pp4p/p7/4p3/8/P5P1/1PP4P/2K1R3 w - - 0 1", PackMove(E1, E5, kRook, kPawn), 1, 100,
       "rook takes an undefended pawn"},
      {"1k1r3q/1ppn3p/p4b2/4p3/8/P2N2P1/1PP1R1BP/2K1Q3 w - - 0 1", PackMove(D3, E5, kKnight, kPawn), 1, -200,
       "knight takes a pawn defended twice"},
  };
  for (const ExchangeCase& c : cases) {
    auto block = BlockFromFen(c.fen);
    EXPECT_EQ(ExchangeValue(block.get(), c.move, c.wtm), c.expected) << c.what;
  }
}

// ExchangeOnTarget: the move is made first, then the opponent's view of an
// exchange on its target square.
TEST(ExchangeOnTarget, CheckingPieces) {
  // Here a positive score is a gain for the side that captures on the target square, and 0 means
  // it has no capture. A losing capture is not raised to 0: the king taking the defended queen
  // gives 900 - 9900 = -9000.
  const ExchangeCase cases[] = {
      {"4k3/8/8/1N6/8/8/8/4K3 w - - 0 1", PackMove(B5, D6, kKnight), 1, 0,
       "a checking knight that nothing attacks"},
      {"4k3/8/8/8/8/Q7/8/4K3 w - - 0 1", PackMove(A3, E7, kQueen), 1, 900,
       "the king takes an undefended queen"},
      {"4k3/8/8/8/7B/Q7/8/4K3 w - - 0 1", PackMove(A3, E7, kQueen), 1, -9000,
       "the king cannot take a defended queen"},
      {"4k3/2pp4/8/B7/8/8/8/4K3 w - - 0 1", PackMove(A5, B6, kBishop), 1, 300,
       "a pawn wins a bishop that nothing defends"},
      {"4k3/2pp4/8/B7/8/8/8/4K3 w - - 0 1", PackMove(A5, B4, kBishop), 1, 0, "no black man attacks b4"},
  };
  for (const ExchangeCase& c : cases) {
    auto block = BlockFromFen(c.fen);
    PlayMoveAtPly(block.get(), 1, c.move, c.wtm);
    // The move is already on the board, yet wtm is still the side that made it, not the side about
    // to capture.
    EXPECT_EQ(ExchangeOnTarget(block.get(), c.move, c.wtm), c.expected) << c.what;
    TakeBackMove(block.get(), 1, c.move, c.wtm);
  }
}

}  // namespace
