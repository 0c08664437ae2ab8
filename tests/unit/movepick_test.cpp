// Move selection: the order of the phases and that every move comes out
// exactly once.
#include "engine/movepick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/movegen.h"
#include "engine/position.h"
#include "test_support.h"

namespace {

// Runs the move picker to its end on a hand-built search block and checks the order of phases and
// moves, then compares the result with the generators' output. BlockAtPly prepares the ply, a test
// may then set killers or a hash move, and PickAll calls the picker until it reports kPhaseNone.
// Those moves must be in place before the first pick, and each block serves one pass, because the
// picker keeps its progress in the block.
constexpr int kPly = 3;

std::unique_ptr<SearchBlock> BlockAtPly(const char* fen) {
  BuildEngineTablesForTests();
  // make_unique value-initializes the block, so a test that sets no hash move or killers does not
  // pick up stray ones.
  auto block = std::make_unique<SearchBlock>();
  block->list_end[0] = block->move_buffer;
  EXPECT_EQ(ParseFenText(block.get(), fen, 0), kSetUpAccepted) << fen;
  // The parser fills ply 0; the picker and generators work at kPly and need the same rights and
  // en-passant state there.
  block->ply_status[kPly] = block->ply_status[0];
  // Equal ends give the ply an empty list to start from, 40 entries into the buffer.
  block->list_end[kPly - 1] = block->list_end[kPly] = block->move_buffer + 40;
  block->next_status[kPly].phase = kPhaseHashMove;
  return block;
}

using Picked = std::vector<std::pair<int, PackedMove>>;

Picked PickAll(SearchBlock* block, int wtm, bool evasions) {
  Picked picked;
  // The bound stops a picker that never reports kPhaseNone; the surplus moves then fail the
  // comparison with the generated list.
  for (int guard = 0; guard < 300; guard++) {
    int phase = evasions ? PickEvasion(block, kPly, wtm) : PickMove(block, kPly, wtm);
    if (phase == kPhaseNone) break;
    // The picker returns the phase and leaves the move in current_move, so it has to be read
    // before the next call.
    picked.push_back({phase, block->current_move[kPly]});
  }
  return picked;
}

// Sorting keeps duplicates, so comparing two sorted vectors reveals a repeated move as well as a
// missing one.
std::vector<PackedMove> Sorted(std::vector<PackedMove> moves) {
  std::sort(moves.begin(), moves.end());
  return moves;
}

std::vector<PackedMove> AllMoves(SearchBlock* block, int wtm) {
  PackedMove list[512];
  PackedMove* end = ListCaptures(block, kPly, wtm, list);
  // Quiet moves are appended where the captures ended, giving one continuous list.
  end = ListQuietMoves(block, kPly, wtm, end);
  return std::vector<PackedMove>(list, end);
}

std::vector<PackedMove> MovesOf(const Picked& picked) {
  std::vector<PackedMove> moves;
  for (const auto& p : picked) moves.push_back(p.second);
  return moves;
}

// White: bishop c1 can take the rook h6 (good at once), the queen can take
// the knight d5 that a pawn defends (a losing capture).
constexpr const char* kCaptures = "4k3/8/2p4r/3n4/8/3Q4/8/2B1K3 w - - 0 1";
constexpr PackedMove kBishopTakesRook = PackMove(C1, H6, kBishop, kRook);
constexpr PackedMove kQueenTakesKnight = PackMove(D3, D5, kQueen, kKnight);
constexpr PackedMove kKingMove = PackMove(E1, F1, kKing);
constexpr PackedMove kQueenMove = PackMove(D3, A3, kQueen);

TEST(PickMove, PhasesInOrderAndEveryMoveOnce) {
  auto block = BlockAtPly(kCaptures);
  // Both killers are quiet moves that are possible in this position, so each gets its own phase
  // and must not return among the rest.
  block->killer_moves[kPly] = {kKingMove, kQueenMove};
  const Picked picked = PickAll(block.get(), 1, false);
  ASSERT_GE(picked.size(), 4u);
  EXPECT_EQ(picked[0], std::make_pair(int(kPhaseCaptures), kBishopTakesRook));
  EXPECT_EQ(picked[1], std::make_pair(int(kPhaseKiller1), kKingMove));
  EXPECT_EQ(picked[2], std::make_pair(int(kPhaseKiller2), kQueenMove));
  // The losing capture comes first of the rest: it stayed in the list.
  EXPECT_EQ(picked[3], std::make_pair(int(kPhaseRest), kQueenTakesKnight));
  for (size_t i = 3; i < picked.size(); i++) EXPECT_EQ(picked[i].first, kPhaseRest);
  EXPECT_EQ(Sorted(MovesOf(picked)), Sorted(AllMoves(block.get(), 1)));
}

TEST(PickMove, HashCaptureComesFirstAndOnlyOnce) {
  auto block = BlockAtPly(kCaptures);
  // The losing capture is chosen on purpose: as hash move it comes ahead of the winning one, which
  // otherwise leads.
  block->tt_move[kPly] = kQueenTakesKnight;
  const Picked picked = PickAll(block.get(), 1, false);
  ASSERT_GE(picked.size(), 2u);
  EXPECT_EQ(picked[0], std::make_pair(int(kPhaseHashMove), kQueenTakesKnight));
  EXPECT_EQ(picked[1], std::make_pair(int(kPhaseCaptures), kBishopTakesRook));
  EXPECT_EQ(Sorted(MovesOf(picked)), Sorted(AllMoves(block.get(), 1)));
}

TEST(PickMove, MovesThatNoLongerFitAreSkipped) {
  auto block = BlockAtPly(kCaptures);
  // A killer from a position where d5 was empty, and a hash move of a piece
  // that is not there.
  block->killer_moves[kPly] = {PackMove(D3, D5, kQueen), kQueenMove};
  block->tt_move[kPly] = PackMove(B1, C3, kKnight);
  const Picked picked = PickAll(block.get(), 1, false);
  ASSERT_GE(picked.size(), 2u);
  EXPECT_EQ(picked[0], std::make_pair(int(kPhaseCaptures), kBishopTakesRook));
  EXPECT_EQ(picked[1], std::make_pair(int(kPhaseKiller2), kQueenMove));
  // The real queen capture on d5, with the knight in its word, must still appear once; the two
  // stale words must not.
  EXPECT_EQ(Sorted(MovesOf(picked)), Sorted(AllMoves(block.get(), 1)));
}

TEST(PickEvasion, InterpositionsByLossThenKingMoves) {
  // The rook e8 checks; Be3 loses the bishop, Qe2 the queen, the king
  // steps aside safely (key -9900).
  auto block = BlockAtPly("4r1k1/8/8/8/8/8/3B4/3QK3 w - - 0 1");
  const Picked picked = PickAll(block.get(), 1, true);
  // The four are Be3, Qe2, Kf1 and Kf2. The rook covers e2, and d1 and d2 hold white's own pieces.
  ASSERT_EQ(picked.size(), 4u);
  EXPECT_EQ(picked[0].second, PackMove(D2, E3, kBishop));
  EXPECT_EQ(picked[1].second, PackMove(D1, E2, kQueen));
  // Only the piece is checked, which leaves the order of the two king moves open.
  EXPECT_EQ(MovePiece(picked[2].second), kKing);
  EXPECT_EQ(MovePiece(picked[3].second), kKing);
  for (const auto& p : picked) EXPECT_EQ(p.first, kPhaseRest);
  PackedMove list[64];
  PackedMove* end = ListEvasions(block.get(), kPly, 1, list);
  EXPECT_EQ(Sorted(MovesOf(picked)), Sorted(std::vector<PackedMove>(list, end)));
}

TEST(PickEvasion, HashMoveFirstAndNotRepeated) {
  auto block = BlockAtPly("4r1k1/8/8/8/8/8/3B4/3QK3 w - - 0 1");
  // Without a hash move this king move would come after both interpositions.
  block->tt_move[kPly] = PackMove(E1, F2, kKing);
  const Picked picked = PickAll(block.get(), 1, true);
  // The count stays at four, so the hash move replaces its later turn instead of adding one.
  ASSERT_EQ(picked.size(), 4u);
  EXPECT_EQ(picked[0], std::make_pair(int(kPhaseHashMove), PackMove(E1, F2, kKing)));
  for (size_t i = 1; i < picked.size(); i++) EXPECT_NE(picked[i].second, PackMove(E1, F2, kKing));
}

}  // namespace
