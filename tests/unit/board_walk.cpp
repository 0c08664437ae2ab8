/*
 * Compares positions, loads test FENs and walks the legal move tree from a given position. The
 * walk visits a node before its children and takes back each move it plays, so one block serves
 * the whole tree and visitors must leave its position as they found it.
 */
#include "board_walk.h"

#include <cstring>
#include <fstream>

#include "engine/makemove.h"
#include "engine/movegen.h"
#include "test_support.h"

bool SamePosition(const BoardPosition& a, const BoardPosition& b, std::string* what) {
  auto differs = [&](bool same, const char* name) {
    // Later mismatches keep the first name, so the caller must pass an empty string, or null to
    // get no name.
    if (!same && what && what->empty()) *what = name;
    return !same;
  };
  bool bad = false;
  bad |= differs(memcmp(a.bitboards, b.bitboards, sizeof a.bitboards) == 0, "bitboards");
  bad |= differs(a.hash_key == b.hash_key, "hash_key");
  bad |= differs(a.pawn_hash_key == b.pawn_hash_key, "pawn_hash_key");
  bad |= differs(a.material == b.material, "material");
  bad |= differs(a.king_square[0] == b.king_square[0] && a.king_square[1] == b.king_square[1], "king_square");
  bad |= differs(memcmp(a.board, b.board, sizeof a.board) == 0, "board");
  bad |= differs(memcmp(a.counts, b.counts, sizeof a.counts) == 0, "counts");
  bad |= differs(a.heavy_units[0] == b.heavy_units[0] && a.heavy_units[1] == b.heavy_units[1], "heavy_units");
  bad |= differs(a.light_count[0] == b.light_count[0] && a.light_count[1] == b.light_count[1], "light_count");
  bad |= differs(a.TotalAllPieces == b.TotalAllPieces, "TotalAllPieces");
  return !bad;
}

std::vector<std::string> PerftSuiteFens(const char* file, int count) {
  std::vector<std::string> fens;
  std::ifstream in(TestDataPath(file));
  std::string line;
  while (int(fens.size()) < count && std::getline(in, line)) {
    size_t semicolon = line.find(';');
    // Lines without a semicolon are skipped and do not count; a short or unreadable file yields
    // fewer FENs.
    if (semicolon != std::string::npos) fens.push_back(line.substr(0, semicolon));
  }
  return fens;
}

namespace {

void Walk(SearchBlock* block, int ply, int depth, int side,
          const std::function<void(SearchBlock*, int, int)>& visit) {
  visit(block, ply, side);
  if (depth == 0) return;
  PackedMove moves[kMaxMovesPerPosition];
  PackedMove* end = ListCaptures(block, ply, side, moves);
  end = ListQuietMoves(block, ply, side, end);
  for (PackedMove* m = moves; m < end; m++) {
    PlayMoveAtPly(block, ply, *m, side);
    // Legality is known only once the move is played: the king square is read afterwards because
    // the king itself may have moved. An illegal move is still taken back below.
    if (!SquareUnderFire(&block->position, block->position.king_square[side], side ^ 1))
      Walk(block, ply + 1, depth - 1, side ^ 1, visit);
    TakeBackMove(block, ply, *m, side);
  }
}

}  // namespace

void WalkLegalTree(SearchBlock* block, int depth, int side,
                   const std::function<void(SearchBlock*, int ply, int side)>& visit) {
  // The walk starts at ply 1, so the root's status must be there first. From the initial position,
  // depth 2 makes 1 + 20 + 400 = 421 visits.
  block->ply_status[1] = block->ply_status[0];
  Walk(block, 1, depth, side, visit);
}
