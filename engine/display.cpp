// Board display and the position audit.
#include "engine/display.h"

#include "engine/bitboards.h"
#include "engine/hooks.h"
#include "engine/keys.h"
#include "engine/print.h"

namespace {

// Shifts the signed code by 6 to index the table: a black king, -6, reads entry 0, "<K>", and a
// white pawn, +1, reads entry 7, "-P-". Entry 6 is null and stays unread because code 0 is handled
// separately. Codes outside -6..6 give " ? ", so a corrupt board can still be printed.
const char* CellText(int code, int square) {
  static const char* const kCells[13] = {"<K>", "<Q>", "<R>", "<B>", "<N>", "<P>", nullptr,
                                         "-P-", "-N-", "-B-", "-R-", "-Q-", "-K-"};
  if (code < -6 || code > 6) return " ? ";
  if (code) return kCells[code + 6];
  // Equal file and rank parity marks a dark square: a1 is dark, b1 is light.
  bool dark = (FileOf(square) & 1) == (RankOf(square) & 1);
  return dark ? " . " : "   ";
}

// Mirroring changes only the order in which files are visited; the square tested still comes from
// the real file and rank.
void PrintRankOfSet(Bitboard set, int rank, bool h_file_first) {
  for (int i = 0; i < 8; i++) {
    int file = h_file_first ? 7 - i : i;
    printf("%s", (set & square_masks[SquareAt(file, rank)]) ? "X " : "- ");
  }
}

}  // namespace

// Draws from the board array alone, so when the bitboards disagree with it the diagram shows the
// array's version.
void PrintBoard(FILE* file, const BoardPosition* position) {
  fprintf(file, "\n       +---+---+---+---+---+---+---+---+\n");
  for (int rank = 7; rank >= 0; rank--) {
    fprintf(file, "   %2d  ", rank + 1);
    for (int f = 0; f < 8; f++)
      fprintf(file, "|%s", CellText(position->board[SquareAt(f, rank)], SquareAt(f, rank)));
    fprintf(file, "|\n");
    fprintf(file, "       +---+---+---+---+---+---+---+---+\n");
  }
  fprintf(file, "         a   b   c   d   e   f   g   h\n\n");
}

void PrintBitboardsSideBySide(Bitboard a, Bitboard b) {
  for (int rank = 7; rank >= 0; rank--) {
    PrintRankOfSet(a, rank, true);
    printf("    ");
    PrintRankOfSet(b, rank, true);
    printf("\n");
  }
}

void PrintBitboard(Bitboard a) {
  for (int rank = 7; rank >= 0; rank--) {
    PrintRankOfSet(a, rank, false);
    printf("\n");
  }
}

void PrintMoveFields(const char* label, PackedMove move) {
  LevelPrint(kPrintAlways, "%s  piece=%d, from=%d, to=%d, captured=%d, promote=%d\n", label, MovePiece(move),
             MoveFrom(move), MoveTo(move), MoveCaptured(move), MovePromote(move));
}

// Mismatches are collected in `failed` rather than ending the audit at once, so one run reports
// the faults of all the steps before the program exits. Side 0 is black with negative board codes,
// side 1 is white with positive ones.
void AuditPosition(SearchBlock* block, int ply, PackedMove move, const char* caller) {
  const BoardPosition& p = block->position;
  const Bitboard(&b)[2][7] = p.bitboards;
  const char* const kSideNames[2] = {"black", "white"};
  bool failed = false;

  // Step 1: each side's occupied set is the union of its pieces.
  for (int side = 0; side < 2; side++) {
    Bitboard all = 0;
    for (int kind = 1; kind <= 6; kind++) all |= b[side][kind];
    if (all != b[side][0]) {
      LevelPrint(kPrintGeneral, "ERROR %s occupied squares is bad!\n", kSideNames[side]);
      // The left grid is the union recomputed from the piece sets, the right one the stored
      // occupied set.
      PrintBitboardsSideBySide(all, b[side][0]);
      failed = true;
    }
  }
  // Step 2: no two men on one square.
  Bitboard union_set = 0, xor_set = 0;
  for (int side = 0; side < 2; side++)
    for (int kind = 1; kind <= 6; kind++) {
      // A square held by two sets stays in the union but cancels out of the xor, so any such
      // overlap makes the two differ.
      union_set |= b[side][kind];
      xor_set ^= b[side][kind];
    }
  if (union_set != xor_set) {
    LevelPrint(kPrintGeneral, "ERROR two pieces on same square\n");
    failed = true;
  }
  // Step 3: material (the kings cancel).
  int material = 0;
  // Both sides are added, so the sign that turns the sum into a balance must come from the side
  // column of piece_values. Changing those values without recomputing p.material makes this step
  // fail.
  for (int side = 0; side < 2; side++)
    for (int kind = kPawn; kind <= kQueen; kind++)
      material += CountSetBits(b[side][kind]) * piece_values[kind][side];
  if (material != p.material) {
    LevelPrint(kPrintGeneral, "ERROR  material evaluation is wrong, good=%d, bad=%d\n", material, p.material);
    failed = true;
  }
  // Step 4: piece units and pawn counts.
  for (int side = 0; side < 2; side++) {
    int units = 0;
    // Slot 0 of counts holds the weighted units of knights to queens only; pawns have their own
    // slot and kings are left out.
    for (int kind = kKnight; kind <= kQueen; kind++)
      units += CountSetBits(b[side][kind]) * piece_unit_values[kind];
    if (units != p.counts[side][0]) {
      LevelPrint(kPrintGeneral, "ERROR  %s pieces is wrong, good=%d, bad=%d\n", kSideNames[side], units,
                 p.counts[side][0]);
      failed = true;
    }
    int pawns = CountSetBits(b[side][kPawn]);
    if (pawns != p.counts[side][kPawn]) {
      LevelPrint(kPrintGeneral, "ERROR  %s pawns is wrong, good=%d, bad=%d\n", kSideNames[side], pawns,
                 p.counts[side][kPawn]);
      failed = true;
    }
  }
  // Step 5: the number of men.
  int total = CountSetBits(b[0][0] | b[1][0]);
  if (total != p.TotalAllPieces) {
    LevelPrint(kPrintGeneral, "ERROR!  TotalAllPieces is wrong, correct=%d  bad=%d\n", total,
               p.TotalAllPieces);
    failed = true;
  }
  // Step 6: every man of every set stands on the board.
  for (int side = 0; side < 2; side++)
    for (int kind = 1; kind <= 6; kind++)
      for (Bitboard set = b[side][kind]; set;) {
        int sq = PopLowestBit(set);
        // For kind 5 the board must hold 5 for white and -5 for black.
        int expected = side ? kind : -kind;
        if (p.board[sq] != expected) {
          LevelPrint(kPrintGeneral, "ERROR!  board[%d]=%d, should be %d\n", sq, p.board[sq], expected);
          failed = true;
        }
      }
  // Step 7: every man of the board stands in its set (first fault only).
  for (int sq = 0; sq < 64; sq++) {
    int code = p.board[sq];
    if (code == 0) continue;
    int side = code > 0, kind = code > 0 ? code : -code;
    // The range test must come first: a corrupt code such as 9 would otherwise index past the
    // seven sets of a side.
    if (kind > kKing || !(b[side][kind] & square_masks[sq])) {
      LevelPrint(kPrintGeneral, "ERROR!  bitboards/board[%d] don't agree!\n", sq);
      failed = true;
      break;
    }
  }
  // Step 8: squares in no set are empty on the board.
  for (int sq = 0; sq < 64; sq++)
    if (!(union_set & square_masks[sq]) && p.board[sq] != 0) {
      LevelPrint(kPrintGeneral, "ERROR!  board[%d]=%d, should be 0\n", sq, p.board[sq]);
      failed = true;
    }
  // Step 9: both keys, recomputed from the board and the ply's status.
  uint64_t key = 0, pawn_key = 0;
  for (int sq = 0; sq < 64; sq++) {
    int code = p.board[sq];
    if (code == 0) continue;
    int side = code > 0, kind = code > 0 ? code : -code;
    // Skips codes that would index outside hash_keys; step 7 has already reported them.
    if (kind > kKing) continue;
    key ^= hash_keys[side][kind][sq];
    if (kind == kPawn) pawn_key ^= hash_keys[side][kind][sq];
  }
  // The castling and en-passant terms come from this ply, so `ply` must be the one whose status
  // matches the position on the board.
  const PlyStatus& status = block->ply_status[ply];
  // An ep_square of 0 means there is none and adds no key.
  if (status.ep_square) key ^= en_passant_keys[status.ep_square];
  for (int side = 0; side < 2; side++) {
    int rights = status.castle_rights[side];
    // Keys are mixed in for missing rights, not for held ones: rights 3 adds nothing, 1 adds only
    // castle_keys[1][side], 0 adds both. Negative values need their own test because -1 has both
    // low bits set and would look like full rights.
    if (rights < 0 || !(rights & 1)) key ^= castle_keys[0][side];
    if (rights < 0 || !(rights & 2)) key ^= castle_keys[1][side];
  }
  // The recomputed key has no side-to-move term, so the stored hash_key must not contain one
  // either.
  if (key != p.hash_key) {
    LevelPrint(kPrintGeneral, "ERROR!  hash_key is bad.\n");
    failed = true;
  }
  if (pawn_key != p.pawn_hash_key) {
    LevelPrint(kPrintGeneral, "ERROR!  pawn_hash_key is bad.\n");
    failed = true;
  }
  if (!failed) return;

  // Step 10: the report, then the end of the program.
  LevelPrint(kPrintAlways, "processor id: cpu-%d\n", int(block->thread_number));
  LevelPrint(kPrintAlways, "current move:\n");
  PrintMoveFields("move=", move);
  PrintBoard(stdout, &p);
  LevelPrint(kPrintAlways, "called from %s, ply=%d\n", caller, ply);
  LevelPrint(kPrintAlways, "node=%llu\n", (unsigned long long)block->node_count.load());
  LevelPrint(kPrintAlways, "active path:\n");
  // Entry 0 is left out, and the second bound keeps a bad ply from reading past the move array.
  for (int i = 1; i <= ply && i < kPlyArray; i++) PrintMoveFields("move=", block->current_move[i]);
  engine_hooks.exit_program(1);
}
