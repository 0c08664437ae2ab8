// Making and taking back moves: incremental state against a rebuild, exact
// restoration, castling rights, keys, the root's repetition list and the
// draw test.
#include "engine/makemove.h"

#include <gtest/gtest.h>

#include <memory>

#include "board_walk.h"
#include "engine/keys.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "engine/position.h"
#include "engine/settings.h"
#include "test_support.h"

namespace {

// Makes every pseudo-legal move below `ply` to `depth` plies and checks the
// position after each make against a rebuild and after each take-back
// against the copy taken before.
void CheckMakeAndTakeBack(SearchBlock* block, SearchBlock* scratch, int ply, int depth, int side,
                          int* moves_seen) {
  PackedMove moves[kMaxMovesPerPosition];
  PackedMove* end = ListCaptures(block, ply, side, moves);
  for (PackedMove* m = moves; m < end; m++)
    if (MoveCaptured(*m) == kKing) return;  // the previous move was illegal
  end = ListQuietMoves(block, ply, side, end);
  for (PackedMove* m = moves; m < end; m++) {
    const BoardPosition before = block->position;
    PlayMoveAtPly(block, ply, *m, side);
    memcpy(scratch->position.board, block->position.board, 64);
    scratch->ply_status[0] = block->ply_status[ply + 1];
    RebuildDerivedState(scratch);
    std::string what;
    ASSERT_TRUE(SamePosition(block->position, scratch->position, &what))
        << "after move " << std::hex << *m << ": " << what;
    ++*moves_seen;
    if (depth > 1) CheckMakeAndTakeBack(block, scratch, ply + 1, depth - 1, side ^ 1, moves_seen);
    TakeBackMove(block, ply, *m, side);
    ASSERT_TRUE(SamePosition(block->position, before, &what))
        << "take-back of " << std::hex << *m << ": " << what;
  }
}

TEST(MakeMove, IncrementalStateMatchesRebuildOnPerftPositions) {
  std::unique_ptr<SearchBlock> scratch(new SearchBlock());
  std::vector<std::string> fens = PerftSuiteFens("epd/perft.epd", 200);
  fens.push_back("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
  fens.push_back("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  fens.push_back("r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R w KQkq -");  // promotions onto rook corners
  for (const std::string& fen : fens) {
    SearchBlock* block = FreshRootBlock();
    ASSERT_EQ(SetUpFen(block, fen.c_str()), 0) << fen;
    block->ply_status[1] = block->ply_status[0];
    int seen = 0;
    CheckMakeAndTakeBack(block, scratch.get(), 1, 3, game.wtm, &seen);
    if (HasFatalFailure()) {
      ADD_FAILURE() << fen;
      return;
    }
    EXPECT_GT(seen, 0) << fen;
  }
}

PackedMove Move(SearchBlock* block, const char* text, int side, int ply = 0) {
  PackedMove move = ParseCoordinateMove(block, text, ply, side, 1, 0);
  EXPECT_NE(move, 0u) << text;
  return move;
}

TEST(MakeMove, CastlingRightsAndKeys) {
  SearchBlock* block = FreshRootBlock();
  ASSERT_EQ(SetUpFen(block, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"), 0);
  uint64_t key = block->position.hash_key;
  block->ply_status[1] = block->ply_status[0];
  // Capturing the rook on h8 takes black's short right.
  PackedMove capture = Move(block, "h1h8", 1, 1);
  PlayMoveAtPly(block, 1, capture, 1);
  EXPECT_EQ(block->ply_status[2].castle_rights[0], 2);
  EXPECT_EQ(block->ply_status[2].castle_rights[1], 2);
  uint64_t expected = key ^ hash_keys[1][kRook][H1] ^ hash_keys[1][kRook][H8] ^ hash_keys[0][kRook][H8] ^
                      castle_keys[0][1] ^ castle_keys[0][0];
  EXPECT_EQ(block->position.hash_key, expected);
  TakeBackMove(block, 1, capture, 1);
  EXPECT_EQ(block->position.hash_key, key);

  // A rook that leaves its corner and comes back does not restore the right.
  PlayMoveAtRoot(block, Move(block, "a1a2", 1), 1);
  PlayMoveAtRoot(block, Move(block, "a8a7", 0), 0);
  PlayMoveAtRoot(block, Move(block, "a2a1", 1), 1);
  EXPECT_EQ(block->ply_status[0].castle_rights[1], 1);

  // Castling in the search at ply 3 marks the rights with -3; at the root 0.
  block->ply_status[3] = block->ply_status[0];
  PackedMove castle = Move(block, "e8g8", 0, 3);
  PlayMoveAtPly(block, 3, castle, 0);
  EXPECT_EQ(block->ply_status[4].castle_rights[0], -3);
  EXPECT_EQ(block->position.board[F8], -kRook);
  TakeBackMove(block, 3, castle, 0);
  PlayMoveAtRoot(block, castle, 0);
  EXPECT_EQ(block->ply_status[0].castle_rights[0], 0);
}

TEST(MakeMove, DoublePushSetsEnPassantOnlyBesideAnEnemyPawn) {
  SearchBlock* block = FreshRootBlock();
  PlayMoveAtRoot(block, Move(block, "e2e4", 1), 1);
  EXPECT_EQ(block->ply_status[0].ep_square, 0);
  PlayMoveAtRoot(block, Move(block, "g8f6", 0), 0);
  PlayMoveAtRoot(block, Move(block, "b1c3", 1), 1);
  uint64_t one_order = block->position.hash_key;

  block = FreshRootBlock();
  PlayMoveAtRoot(block, Move(block, "b1c3", 1), 1);
  PlayMoveAtRoot(block, Move(block, "g8f6", 0), 0);
  PlayMoveAtRoot(block, Move(block, "e2e4", 1), 1);
  EXPECT_EQ(block->position.hash_key, one_order);

  ASSERT_EQ(SetUpFen(block, "4k3/8/8/8/3p4/8/4P3/4K3 w - -"), 0);
  PlayMoveAtRoot(block, Move(block, "e2e4", 1), 1);
  EXPECT_EQ(block->ply_status[0].ep_square, E3);
}

TEST(MakeMove, RootRepetitionListAndDrawTest) {
  SearchBlock* block = FreshRootBlock();
  uint64_t start = block->position.hash_key;
  const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int i = 0; i < 4; i++) PlayMoveAtRoot(block, Move(block, shuffle[i], 1 - i % 2), 1 - i % 2);
  EXPECT_EQ(block->position.hash_key, start);
  EXPECT_EQ(block->repetition_count[1], 2);
  block->ply_status[1] = block->ply_status[0];
  EXPECT_EQ(SearchDrawTest(block, 1, 1), 1);

  // A pawn move empties the game part of the list.
  PlayMoveAtRoot(block, Move(block, "e2e4", 1), 1);
  EXPECT_EQ(block->repetition_count[0], 0);
  EXPECT_EQ(block->repetition_count[1], 0);

  // A very long shuffle keeps the list inside its bounds and the clock
  // saturated, and the fifty-move rule holds.
  for (int i = 0; i < 600; i++) {
    int side = 1 - i % 2;
    PlayMoveAtRoot(block, Move(block, shuffle[i % 4], side), side);
    ASSERT_LE(block->repetition_count[side], kRepetitionGameLimit);
  }
  EXPECT_EQ(block->ply_status[0].halfmove_clock, 255);
  block->ply_status[1] = block->ply_status[64] = block->ply_status[0];
  EXPECT_EQ(SearchDrawTest(block, 1, 1), 2);
  EXPECT_EQ(SearchDrawTest(block, 64, 1), 2);
  block->ply_status[1].halfmove_clock = block->ply_status[64].halfmove_clock = 50;
  EXPECT_EQ(SearchDrawTest(block, 1, 1), 1);
  EXPECT_EQ(SearchDrawTest(block, 64, 1), 1);
  block->ply_status[1].halfmove_clock = 3;
  EXPECT_EQ(SearchDrawTest(block, 1, 1), 0);
}

TEST(MakeMove, IsLegalRootMove) {
  SearchBlock* block = FreshRootBlock();
  EXPECT_EQ(IsLegalRootMove(block, 0, 1, 0), 0);
  EXPECT_EQ(IsLegalRootMove(block, 0, 1, PackMove(E2, E4, kPawn)), 1);
  EXPECT_EQ(IsLegalRootMove(block, 0, 1, PackMove(E2, E5, kPawn)), 0);
  ASSERT_EQ(SetUpFen(block, "4k3/4r3/8/8/8/8/4B3/4K3 w - -"), 0);
  EXPECT_EQ(IsLegalRootMove(block, 0, 1, PackMove(E2, D3, kBishop)), 0);  // pinned
  EXPECT_EQ(IsLegalRootMove(block, 0, 1, PackMove(E1, D1, kKing)), 1);
}

TEST(AttackTests, SquareUnderFireAndAttackersOf) {
  SearchBlock* block = FreshRootBlock();
  ASSERT_EQ(SetUpFen(block, "4k3/8/8/3p4/8/2N5/8/R3K2b w - -"), 0);
  const BoardPosition* p = &block->position;
  EXPECT_EQ(SquareUnderFire(p, E4, 0), 1);  // pawn d5
  EXPECT_EQ(SquareUnderFire(p, D5, 1), 1);  // knight c3
  EXPECT_EQ(SquareUnderFire(p, D1, 1), 1);  // rook a1 and king e1
  EXPECT_EQ(SquareUnderFire(p, F1, 1), 1);  // king
  EXPECT_EQ(SquareUnderFire(p, C6, 0), 0);  // the bishop's diagonal ends at d5
  EXPECT_EQ(SquareUnderFire(p, A8, 1), 1);  // rook a1 along the file
  EXPECT_EQ(SquareUnderFire(p, H8, 1), 0);
  EXPECT_EQ(AttackersOf(p, D5), square_masks[C3] | square_masks[H1]);  // h1 defends its pawn
  EXPECT_EQ(AttackersOf(p, D1), square_masks[A1] | square_masks[E1] | square_masks[C3]);
  EXPECT_EQ(AttackersOf(p, E4), square_masks[D5] | square_masks[H1] | square_masks[C3]);
}

}  // namespace
