// The generated tablebase files against chess facts that were known before
// this program: the longest forced mates of the basic endings and the
// theory of king and pawn against king. Every value is read back through
// the engine's index functions, so these tests also hold the index scheme
// to account.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tablebase/catalog.h"

namespace {

std::vector<int8_t> ReadSide(const char* row_name, int side) {
  InitTablebaseCatalog();
  const TablebaseCatalogRow& row = TablebaseCatalog[FindCatalogRow(row_name)];
  std::string path = std::string(ZABREL_TB_DIR) + "/" + row_name + (side ? ".nbb" : ".nbw");
  std::vector<int8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    ADD_FAILURE() << "missing " << path << " (the TablebaseFilesGenerate test writes it)";
    return bytes;
  }
  bytes.resize(row.entry_count[side] + 1);
  size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  EXPECT_EQ(n, row.entry_count[side]) << path;
  bytes.resize(n);
  return bytes;
}

// The longest win for the side to move, in moves.
int LongestWin(const std::vector<int8_t>& table) {
  int lowest = 127;
  for (int8_t b : table)
    if (b >= 1 && b <= 126 && b < lowest) lowest = b;
  return 127 - lowest;
}

TEST(TablebaseFiles, LongestMates) {
  const struct {
    const char* row;
    int moves;
  } cases[] = {{"kqk", 10},  {"krk", 16},  {"kbbk", 19}, {"kbnk", 33},
               {"kqkr", 35}, {"krkn", 40}, {"krkb", 29}};
  for (const auto& c : cases) EXPECT_EQ(LongestWin(ReadSide(c.row, 0)), c.moves) << c.row;
  // The lone king loses in as many moves as the longest win takes.
  int latest = -127;
  for (int8_t b : ReadSide("krk", 1))
    if (b < 0 && b > latest) latest = b;
  EXPECT_EQ(latest + 126, 16);
  // A minor piece alone never wins.
  for (const char* row : {"knk", "kbk"})
    for (int side = 0; side < 2; side++)
      for (int8_t b : ReadSide(row, side)) ASSERT_TRUE(b == 0 || b == 127) << row;
}

int32_t Square(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// The entry of kpk for a white king, pawn and black king, either side to move.
int KpkEntry(const std::vector<int8_t>& table, int side, int wk, int wp, int bk) {
  int32_t white[16] = {}, black[16] = {};
  white[15] = wk, white[0] = wp, black[15] = bk;
  uint64_t index = TablebaseCatalog[FindCatalogRow("kpk")].index_function[side](white, black, 127, 0);
  return index < table.size() ? table[index] : 1000;
}

TEST(TablebaseFiles, KingAndPawnAgainstKing) {
  std::vector<int8_t> white_to_move = ReadSide("kpk", 0), black_to_move = ReadSide("kpk", 1);
  ASSERT_FALSE(white_to_move.empty());
  ASSERT_FALSE(black_to_move.empty());
  // The king on the sixth rank in front of its pawn wins whoever moves,
  // for every pawn but a rook's pawn.
  for (int file = 1; file <= 6; file++)
    for (int rank = 1; rank <= 4; rank++) {
      int wk = 5 * 8 + file, wp = rank * 8 + file, bk = 7 * 8 + file;
      int w = KpkEntry(white_to_move, 0, wk, wp, bk), b = KpkEntry(black_to_move, 1, wk, wp, bk);
      EXPECT_TRUE(w >= 1 && w <= 126) << "white to move, file " << file << " rank " << rank + 1 << ": " << w;
      EXPECT_TRUE(b < 0) << "black to move, file " << file << " rank " << rank + 1 << ": " << b;
    }
  // A rook's pawn against the king in the corner draws, wherever the white
  // king stands and whoever moves.
  int checked = 0;
  for (int rank = 1; rank <= 6; rank++)
    for (int wk = 0; wk < 64; wk++) {
      int wp = rank * 8, bk = Square("a8");
      if (wk == wp || wk == Square("a7") || wk == Square("b7") || wk == Square("b8") || wk == bk) continue;
      int w = KpkEntry(white_to_move, 0, wk, wp, bk);
      int b = KpkEntry(black_to_move, 1, wk, wp, bk);
      EXPECT_EQ(w, 0) << "white to move, king " << wk << " pawn a" << rank + 1;
      EXPECT_EQ(b, 0) << "black to move, king " << wk << " pawn a" << rank + 1;
      checked++;
    }
  EXPECT_GT(checked, 300);
  // Textbook cases: with the opposition white wins, without it black draws.
  EXPECT_GT(KpkEntry(white_to_move, 0, Square("e6"), Square("e5"), Square("e8")), 0);
  EXPECT_LT(KpkEntry(black_to_move, 1, Square("e5"), Square("e4"), Square("e7")),
            0);  // white holds the opposition
  EXPECT_EQ(KpkEntry(white_to_move, 0, Square("e5"), Square("e4"), Square("e7")), 0);
  // The pawn runs home when the king is too far away.
  EXPECT_GT(KpkEntry(white_to_move, 0, Square("a1"), Square("h4"), Square("a8")), 0);
  EXPECT_EQ(KpkEntry(black_to_move, 1, Square("a1"), Square("h4"), Square("f5")), 0);  // it takes the pawn
  // Every entry of the white side belongs to a legal position.
  for (int8_t v : white_to_move) ASSERT_NE(v, 127);
}

}  // namespace
