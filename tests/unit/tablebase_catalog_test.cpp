// The catalog of material signatures, its flags and counts, and the
// signature tree.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tablebase/catalog.h"

namespace {

class TablebaseCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override { InitTablebaseCatalog(); }
};

uint32_t FlagsOf(const char* name) { return TablebaseCatalog[FindCatalogRow(name)].flags; }

TEST_F(TablebaseCatalogTest, RowsHaveUniqueNamesInTheirGroups) {
  std::set<std::string> names;
  for (int row = 1; row < kCatalogRows; row++) {
    EXPECT_EQ(TablebaseCatalog[row].row_number, row);
    names.insert(TablebaseCatalog[row].name);
    int men = int(std::string(TablebaseCatalog[row].name).size());
    int expected = row <= 5 ? 3 : row <= 35 ? 4 : row <= 145 ? 5 : 6;
    EXPECT_EQ(men, expected) << TablebaseCatalog[row].name;
    ASSERT_NE(TablebaseCatalog[row].index_function[0], nullptr);
    ASSERT_NE(TablebaseCatalog[row].index_function[1], nullptr);
  }
  EXPECT_EQ(names.size(), 440u);
  EXPECT_STREQ(TablebaseCatalog[0].name, "kk");
  EXPECT_EQ(TablebaseCatalog[0].flags, 1u);
  EXPECT_STREQ(TablebaseCatalog[25].name, "kbnk");
  EXPECT_STREQ(TablebaseCatalog[24].name, "kbpk");
  EXPECT_STREQ(TablebaseCatalog[228].name, "krbknp");
  EXPECT_STREQ(TablebaseCatalog[440].name, "kqqpkq");
  EXPECT_EQ(FindCatalogRow("kkq"), -1);
}

TEST_F(TablebaseCatalogTest, FlagsOfTellingRows) {
  const struct {
    const char* name;
    uint32_t flags;
  } cases[] = {
      {"krk", 0},    {"knkn", 1},   {"kqkq", 1},   {"kqrkqr", 1}, {"krnknn", 2}, {"kpppkq", 2},
      {"kppkpp", 3}, {"krbkbn", 4}, {"kqqpkq", 4}, {"knpknp", 5}, {"krpkrp", 5}, {"krnkbn", 6},
      {"kqrpkq", 6}, {"kqpkqp", 7}, {"kbnknn", 0}, {"krbkrn", 0}, {"kpkp", 0},   {"kppkp", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FlagsOf(c.name), c.flags) << c.name;
  int symmetric = 0, two_byte = 0, split = 0;
  for (int row = 1; row < kCatalogRows; row++) {
    uint32_t f = TablebaseCatalog[row].flags;
    symmetric += (f & symmetric_material) != 0;
    two_byte += (f & two_byte_entries) != 0;
    split += (f & split_parts) != 0;
    // A symmetric row names the same men twice.
    const char* n = TablebaseCatalog[row].name;
    const char* second = std::strchr(n + 1, 'k');
    ASSERT_NE(second, nullptr);
    bool same = size_t(second - n) == std::strlen(second) && !std::strncmp(n, second, size_t(second - n));
    // kpkp names the same men twice but keeps both files.
    EXPECT_EQ((f & symmetric_material) != 0, same && std::strcmp(n, "kpkp") != 0) << n;
  }
  EXPECT_EQ(symmetric, 19);
  EXPECT_EQ(two_byte, 64);
  EXPECT_EQ(split, 153);
}

TEST_F(TablebaseCatalogTest, EntryCountsOfTellingRows) {
  const struct {
    const char* name;
    uint64_t white, black;
  } cases[] = {
      {"kpk", 81664, 84012},
      {"knk", 26282, 28644},
      {"kbk", 27243, 28644},
      {"krk", 27030, 28644},
      {"kqk", 25629, 28644},
      {"kpkp", 3863492, 3863492},
      {"knkn", 1603202, 1603202},
      {"kppkp", 84219361, 89391280},
      {"knnknn", 1301488080, 1301488080},
      {"krbknp", 17652988800ull, 16455976740ull},
  };
  for (const auto& c : cases) {
    const TablebaseCatalogRow& r = TablebaseCatalog[FindCatalogRow(c.name)];
    EXPECT_EQ(r.entry_count[0], c.white) << c.name;
    EXPECT_EQ(r.entry_count[1], c.black) << c.name;
  }
  // The range and the count where they differ.
  EXPECT_EQ(IndexRangeSize(FindCatalogRow("krk"), 0), 27036u);
  EXPECT_EQ(IndexRangeSize(FindCatalogRow("kbnk"), 0), 1550621u);
  EXPECT_EQ(IndexRangeSize(FindCatalogRow("kppkp"), 0), 84219362u);
  EXPECT_EQ(IndexRangeSize(FindCatalogRow("kbnkbn"), 0), 5489194800ull + 3540);
  // Counts never exceed the range; symmetric rows have equal counts; the
  // largest side needs 17 parts of 2^31 bytes.
  int equal = 0;
  for (int row = 1; row < kCatalogRows; row++)
    for (int side = 0; side < 2; side++) {
      uint64_t range = IndexRangeSize(row, side);
      EXPECT_LE(TablebaseCatalog[row].entry_count[side], range) << TablebaseCatalog[row].name << "/" << side;
      equal += TablebaseCatalog[row].entry_count[side] == range;
      if (TablebaseCatalog[row].flags & symmetric_material) {
        EXPECT_EQ(TablebaseCatalog[row].entry_count[0], TablebaseCatalog[row].entry_count[1]);
      }
    }
  EXPECT_EQ(equal, 703);
  const TablebaseCatalogRow& largest = TablebaseCatalog[FindCatalogRow("krbknp")];
  EXPECT_EQ(((largest.entry_count[0] * 2) >> 31) + 1, 17u);
}

TEST_F(TablebaseCatalogTest, NamesToCounts) {
  int32_t counts[10];
  NameToCounts("kqrbkn", counts);
  const int32_t expected[10] = {0, 0, 1, 1, 1, 0, 1, 0, 0, 0};
  for (int i = 0; i < 10; i++) EXPECT_EQ(counts[i], expected[i]) << i;
  NameToCounts("krppkp", counts);
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(counts[3], 1);
  EXPECT_EQ(counts[5], 1);
  int32_t five[5];
  const char* rest = CountPiecesInName(five, "nnpkq");
  EXPECT_STREQ(rest, "kq");
  EXPECT_EQ(five[1], 2);
  EXPECT_EQ(five[0], 1);
}

TEST_F(TablebaseCatalogTest, SignatureTree) {
  InitSignatureTree();
  int32_t counts[10] = {};
  // Before anything is entered every lookup finds nothing.
  counts[3] = 1;
  EXPECT_EQ(SignatureTreeLookup(counts), 0);
  ASSERT_TRUE(EnterTableMaterial(FindCatalogRow("krk")));
  EXPECT_EQ(SignatureTreeLookup(counts), 4);
  int32_t reversed[10] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(SignatureTreeLookup(reversed), -4);
  // Entering the same row again is harmless.
  ASSERT_TRUE(EnterTableMaterial(FindCatalogRow("krk")));
  EXPECT_EQ(SignatureTreeLookup(counts), 4);
  // A symmetric row has only its positive entry.
  ASSERT_TRUE(EnterTableMaterial(FindCatalogRow("knkn")));
  int32_t knkn[10] = {0, 1, 0, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(SignatureTreeLookup(knkn), 8);
  // Four pawns fit the tree but name no row.
  int32_t four_pawns[10] = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(SignatureTreeLookup(four_pawns), 0);
  // Counts of 5 and totals above 4 lie outside the tree.
  int32_t five_pawns[10] = {5, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(SignatureTreeLookup(five_pawns), 0);
  EXPECT_FALSE(StoreTableInTree(7, five_pawns));
  int32_t too_many[10] = {0, 0, 0, 1, 0, 0, 0, 2, 0, 2};
  EXPECT_EQ(SignatureTreeLookup(too_many), 0);
  EXPECT_FALSE(StoreTableInTree(7, too_many));
  // Every row of the catalog fits, both ways round.
  for (int row = 1; row < kCatalogRows; row++) {
    ASSERT_TRUE(EnterTableMaterial(row)) << TablebaseCatalog[row].name;
    int32_t c[10], s[10];
    NameToCounts(TablebaseCatalog[row].name, c);
    for (int i = 0; i < 5; i++) s[i] = c[i + 5], s[i + 5] = c[i];
    // kpkp's two entries share one vector: the colour-reversed one, entered
    // last, stands (a reversed lookup in the same table gives the same value).
    EXPECT_EQ(SignatureTreeLookup(c), row == 6 ? -6 : row);
    if (!(TablebaseCatalog[row].flags & symmetric_material)) {
      EXPECT_EQ(SignatureTreeLookup(s), -row);
    }
  }
}

}  // namespace
