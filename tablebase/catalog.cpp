// The catalog's rows and the signature tree.
#include "tablebase/catalog.h"

#include <cstring>

#include "tablebase/catalog_rows.h"
#include "tablebase/index_bindings.h"
#include "tablebase/index_functions.h"

// Fills the row table from fixed data and builds a tree that maps ten piece counts to a signed row
// number. InitTablebaseCatalog has to run before EnterTableMaterial, which reads a row's name,
// number and flags from the table it fills. InitSignatureTree has to come first as well, since an
// unbuilt tree refuses stores and answers lookups with 0. A name is turned into counts, and
// TreeLeaf turns counts into a leaf for stores and lookups alike.
static_assert(kCatalogRowCount == kCatalogRows);

TablebaseCatalogRow TablebaseCatalog[kCatalogRows];

namespace {

// The union carries no tag: depth alone tells which member is live, rows in the nodes indexed by
// the tenth count and children in those above. Either array has budget + 1 slots, for counts 0 to
// budget.
struct CountTreeNode {
  int32_t budget;
  union {
    CountTreeNode** children;
    int32_t* rows;
  };
};

struct SignatureTreeState {
  bool built = false;
  int32_t largest_total = 0;
  CountTreeNode* root[5] = {};
};
SignatureTreeState SignatureTree;
bool catalog_built = false;

}  // namespace

uint64_t IndexRangeSize(int row, int side) {
  const IndexBinding* b = &kIndexBindings.entry[2 * row + side];
  if (b->swap_to_side0) b = &kIndexBindings.entry[2 * row];
  uint64_t mover;
  if (b->mover_part == kMoverKingPair)
    mover = b->pawnless ? kKingPairsPawnless : kKingPairsWithPawns;
  else
    mover = PlacementTotal(b->pawnless, b->group_kind[0], b->group_kind[1], b->group_kind[2]);
  uint64_t range = mover * b->unit_radix;
  // En-passant positions form a second block added to the regular one, with its own placement
  // total and radixes.
  if (b->has_en_passant) {
    uint64_t m = b->ep_group_size
                     ? PlacementTotal(false, b->ep_group_kind[0], b->ep_group_kind[1], b->ep_group_kind[2])
                     : kKingPairsWithPawns;
    range += m * b->ep_unit_radix * b->ep_term_radix;
  }
  return range;
}

void InitTablebaseCatalog() {
  if (catalog_built) return;
  catalog_built = true;
  InitPlacementTables();
  for (int row = 0; row < kCatalogRows; row++) {
    TablebaseCatalogRow& r = TablebaseCatalog[row];
    r.row_number = row;
    r.flags = FlagsOfRow(row);
    // Copying at most seven characters leaves the eighth byte at its initial zero, so the name
    // stays terminated.
    std::strncpy(r.name, kRowNames[row], sizeof r.name - 1);
    for (int side = 0; side < 2; side++) {
      r.index_function[side] = IndexFunctionFor(2 * row + side);
      r.entry_count[side] = row ? IndexRangeSize(row, side) : 0;
    }
  }
  // This has to follow the row loop, which would otherwise overwrite the stored counts with full
  // ranges; "krk" side 0 ends at 27030.
  for (const StoredCount& c : kStoredCounts) TablebaseCatalog[c.row].entry_count[c.side] = c.count;
}

int FindCatalogRow(const char* name) {
  // The search starts at row 1, so "kk" gives -1 like an unknown name.
  for (int row = 1; row < kCatalogRows; row++)
    if (!std::strcmp(kRowNames[row], name)) return row;
  return -1;
}

const char* CountPiecesInName(int32_t* counts, const char* text) {
  for (int i = 0; i < 5; i++) counts[i] = 0;
  for (; *text && *text != 'k'; text++) {
    switch (*text) {
      case 'n':
        counts[1]++;
        break;
      case 'b':
        counts[2]++;
        break;
      case 'r':
        counts[3]++;
        break;
      case 'q':
        counts[4]++;
        break;
      default:
        counts[0]++;
        break;
    }
  }
  return text;
}

void NameToCounts(const char* name, int32_t* counts) {
  const char* p = name;
  if (*p == 'k') p++;
  // For "krpkn" this call stops at the second k with counts 1,0,0,1,0; the last call then fills
  // 0,1,0,0,0.
  p = CountPiecesInName(counts, p);
  if (*p == 'k') p++;
  CountPiecesInName(counts + 5, p);
}

static CountTreeNode* MakeCountTreeLevel(int budget, int levels_below) {
  auto* node = static_cast<CountTreeNode*>(AllocCounted(sizeof(CountTreeNode)));
  node->budget = budget;
  if (levels_below == 0) {
    node->rows = static_cast<int32_t*>(AllocCounted(sizeof(int32_t) * size_t(budget + 1)));
    for (int c = 0; c <= budget; c++) node->rows[c] = 0;
  } else {
    node->children = static_cast<CountTreeNode**>(AllocCounted(sizeof(CountTreeNode*) * size_t(budget + 1)));
    // Each child gets only the men still left: root[1] has budget 3, and two knights lead to a
    // node of budget 1. A vector of more than four men therefore has no leaf.
    for (int c = 0; c <= budget; c++) node->children[c] = MakeCountTreeLevel(budget - c, levels_below - 1);
  }
  return node;
}

void InitSignatureTree() {
  if (SignatureTree.built) return;
  SignatureTree.built = true;
  SignatureTree.largest_total = 4;
  for (int c = 0; c <= 4; c++) SignatureTree.root[c] = MakeCountTreeLevel(4 - c, 8);
}

// The leaf slot of a vector, or NULL when it lies outside the tree.
static int32_t* TreeLeaf(const int32_t* counts) {
  if (!SignatureTree.built || counts[0] < 0 || counts[0] > SignatureTree.largest_total) return nullptr;
  CountTreeNode* node = SignatureTree.root[counts[0]];
  for (int i = 1; i < 9; i++) {
    if (counts[i] < 0 || counts[i] > node->budget) return nullptr;
    node = node->children[counts[i]];
  }
  // The eight descents above used counts 1 to 8, so node is now a bottom node and rows is its live
  // member.
  if (counts[9] < 0 || counts[9] > node->budget) return nullptr;
  return &node->rows[counts[9]];
}

bool StoreTableInTree(int32_t value, const int32_t* counts) {
  int32_t* leaf = TreeLeaf(counts);
  if (!leaf) return false;
  *leaf = value;
  return true;
}

bool EnterTableMaterial(int row) {
  int32_t counts[10];
  NameToCounts(TablebaseCatalog[row].name, counts);
  if (!StoreTableInTree(TablebaseCatalog[row].row_number, counts)) return false;
  // With equal halves the swapped vector reaches the same leaf, and a second store would replace
  // the positive row with its negative; "kbkb" stays 11.
  if (TablebaseCatalog[row].flags & symmetric_material) return true;
  int32_t swapped[10];
  for (int i = 0; i < 5; i++) swapped[i] = counts[i + 5], swapped[i + 5] = counts[i];
  return StoreTableInTree(-TablebaseCatalog[row].row_number, swapped);
}

int32_t SignatureTreeLookup(const int32_t* counts) {
  const int32_t* leaf = TreeLeaf(counts);
  return leaf ? *leaf : 0;
}
