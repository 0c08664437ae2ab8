// The personality table and its listing.
#include "eval/personality.h"

#include <cstdio>

#include "engine/attacks.h"
#include "engine/bitboards.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "eval/eval_weights.h"

namespace {

// Printed width of a title, without the terminator. ListPersonality prints titles with a plain %s,
// so the padding alone lines up the value columns.
constexpr int kTitleWidth = 37;

// One listed row before it is placed in the table. `row` is its index there, `values` points at
// the live storage or is null for a section heading, and `count` is the number of values, with 0
// for a single one.
struct RowDefinition {
  int row;
  const char* title;
  int32_t display_type;
  int32_t count;
  int32_t* values;
};

// The addresses of these globals are compile-time constants, so the table can be constexpr while
// the values behind it still change. Row numbers may have gaps but must be unique, since a later
// duplicate would overwrite the earlier row. Each count must match its member's layout: 256 for
// [2][2][64], 128 for [2][64] and 32 for [2][2][8].
constexpr RowDefinition kRowDefinitions[] = {
    {0, "search options", kDisplaySection, 0, nullptr},
    {1, "check extension", kDisplayValue, 0, &search_params.check_extension},
    {2, "null-move reduction", kDisplayValue, 0, &search_params.null_move_reduction},
    {3, "LMR min distance to frontier", kDisplayValue, 0, &search_params.lmr_min_distance},
    {4, "LMR min reduction", kDisplayValue, 0, &search_params.lmr_min_reduction},
    {5, "LMR max reduction", kDisplayValue, 0, &search_params.lmr_max_reduction},
    {6, "prune depth", kDisplayValue, 0, &search_params.prune_depth},
    {7, "prune margin", kDisplayVector, 8, search_params.prune_margin},
    {10, "raw piece values", kDisplaySection, 0, nullptr},
    {11, "pawn value", kDisplaySidePair, 2, piece_values[kPawn]},
    {12, "knight value", kDisplaySidePair, 2, piece_values[kKnight]},
    {13, "bishop value", kDisplaySidePair, 2, piece_values[kBishop]},
    {14, "rook value", kDisplaySidePair, 2, piece_values[kRook]},
    {15, "queen value", kDisplaySidePair, 2, piece_values[kQueen]},
    {20, "miscellaneous scoring values", kDisplaySection, 0, nullptr},
    {21, "wtm bonus", kDisplayMgEg, 2, eval_weights.wtm_bonus},
    {22, "draw score", kDisplayValue, 0, &settings.draw_score},
    {23, "skill level setting", kDisplayValue, 0, &settings.skill_level},
    {30, "pawn evaluation", kDisplaySection, 0, nullptr},
    {31, "pawn piece/square table (white)", kDisplayPhaseBoards, 256, &eval_weights.pawn_psq[0][0][0]},
    {32, "passed pawn [rank]", kDisplayRankVectors, 32, &eval_weights.passed_pawn_rank[0][0][0]},
    {33, "pawn duo", kDisplayMgEg, 2, eval_weights.pawn_duo},
    {34, "pawn isolated", kDisplayMgEg, 2, eval_weights.pawn_isolated},
    {35, "pawn weak", kDisplayMgEg, 2, eval_weights.pawn_weak},
    {36, "pawn can promote", kDisplayValue, 0, &eval_weights.pawn_can_promote},
    {37, "outside passed pawn", kDisplayMgEg, 2, eval_weights.outside_passer},
    {38, "hidden passed pawn", kDisplayMgEg, 2, eval_weights.hidden_passer},
    {39, "doubled pawn", kDisplayMgEg, 2, eval_weights.doubled_pawn},
    {50, "knight scoring", kDisplaySection, 0, nullptr},
    {51, "knight piece/square table (white)", kDisplayPhaseBoards, 256, &eval_weights.knight_psq[0][0][0]},
    {52, "knight outpost [square]", kDisplaySideBoards, 128, &eval_weights.knight_outpost[0][0]},
    {53, "knight king tropism [distance]", kDisplayVector, 8, eval_weights.knight_tropism},
    {54, "knight mobility", kDisplayVector, 4, eval_weights.knight_mobility},
    {60, "bishop scoring", kDisplaySection, 0, nullptr},
    {61, "bishop piece/square table (white)", kDisplayPhaseBoards, 256, &eval_weights.bishop_psq[0][0][0]},
    {62, "bishop king tropism [distance]", kDisplayVector, 8, eval_weights.bishop_tropism},
    {63, "bishop mobility/square table", kDisplayVector, 4, bishop_mobility_ring_weights},
    {64, "bishop with wing pawns", kDisplayMgEg, 2, eval_weights.bishop_wing_pawns},
    {65, "bishop trapped", kDisplayValue, 0, &eval_weights.bishop_trapped},
    {70, "rook scoring", kDisplaySection, 0, nullptr},
    {71, "rook open file", kDisplayMgEg, 2, eval_weights.rook_open_file},
    {72, "rook king tropism [distance]", kDisplayVector, 8, eval_weights.rook_tropism},
    {73, "rook half open file", kDisplayMgEg, 2, eval_weights.rook_half_open_file},
    {74, "rook on 7th", kDisplayMgEg, 2, eval_weights.rook_on_7th},
    {75, "rook behind passed pawn", kDisplayMgEg, 2, eval_weights.rook_behind_passer},
    {76, "rook trapped", kDisplayValue, 0, &eval_weights.rook_trapped},
    {80, "queen scoring", kDisplaySection, 0, nullptr},
    {81, "queen piece/square table (white)", kDisplayPhaseBoards, 256, &eval_weights.queen_psq[0][0][0]},
    {82, "queen king tropism [distance]", kDisplayVector, 8, eval_weights.queen_tropism},
    {90, "king scoring", kDisplaySection, 0, nullptr},
    {91, "king piece/square normal", kDisplaySideBoards, 128, &eval_weights.king_psq_normal[0][0]},
    {92, "king piece/square kside pawns", kDisplaySideBoards, 128, &eval_weights.king_psq_kside[0][0]},
    {93, "king piece/square qside pawns", kDisplaySideBoards, 128, &eval_weights.king_psq_qside[0][0]},
    {94, "king safety pawn-shield vector", kDisplayVector, 16, eval_weights.king_safety_shield},
    {95, "king safety tropism vector", kDisplayVector, 16, eval_weights.king_safety_tropism},
    {96, "king safe open file [file]", kDisplayVector, 8, eval_weights.king_safe_open_file},
    {97, "king safe half-open file [file]", kDisplayVector, 8, eval_weights.king_safe_half_open_file},
    {98, "king king tropism (endgame)", kDisplayValue, 0, &eval_weights.king_king_tropism},
    {110, "development scoring", kDisplaySection, 0, nullptr},
    {111, "development thematic", kDisplayValue, 0, &eval_weights.development_thematic},
    {112, "development losing castle rights", kDisplayValue, 0, &eval_weights.development_losing_castle},
    {113, "development not castled", kDisplayValue, 0, &eval_weights.development_not_castled},
};
constexpr int kRowCount = sizeof(kRowDefinitions) / sizeof(kRowDefinitions[0]);

// Every title blank padded to its stored width.
struct PaddedTitles {
  char text[kRowCount][kTitleWidth + 1];
};
constexpr PaddedTitles PadTitles() {
  PaddedTitles t{};
  for (int i = 0; i < kRowCount; i++) {
    int n = 0;
    // Stops at the end of the title or at the width, so a longer title is cut rather than running
    // into the next row. "pawn duo" copies 8 characters and then gets 29 blanks.
    for (; kRowDefinitions[i].title[n] && n < kTitleWidth; n++) t.text[i][n] = kRowDefinitions[i].title[n];
    for (; n < kTitleWidth; n++) t.text[i][n] = ' ';
    t.text[i][kTitleWidth] = '\0';
  }
  return t;
}
// The rows of kTable keep pointers into this text, so it has to be an object of static lifetime
// and not a temporary inside MakeTable.
constexpr PaddedTitles kPaddedTitles = PadTitles();

struct Table {
  PersonalityRow rows[kPersonalityRows];
};
constexpr Table MakeTable() {
  // Value-initialization leaves the numbers that no definition uses with a null title, which is
  // how ListPersonality recognizes a gap.
  Table t{};
  for (int i = 0; i < kRowCount; i++) {
    const RowDefinition& row = kRowDefinitions[i];
    // Places the row by its own number, not by its position in the list: the ninth definition,
    // "raw piece values", lands at index 10. As this runs at compile time, a number outside the
    // table stops the build.
    t.rows[row.row] = {kPaddedTitles.text[i], row.display_type, row.count, row.values};
  }
  return t;
}
constexpr Table kTable = MakeTable();

void PrintBoardHeadings() {
  printf("    ----------- Middlegame -----------   ");
  printf("    ------------- Endgame -----------\n");
}

void PrintEight(const int32_t* values) {
  // Each value takes at least four columns, three for the number and one blank, so eight fill 32.
  // A value wider than three characters pushes the rest of its line to the right.
  for (int i = 0; i < 8; i++) printf("%3d ", values[i]);
}

void PrintBoardFooter() {
  printf("    ----------------------------------       ---------------------------------\n");
  printf("      a   b   c   d   e   f   g   h        ");
  printf("      a   b   c   d   e   f   g   h\n");
}

}  // namespace

// Gives the table a public name while kTable stays private to the unnamed namespace. As a
// reference to the whole array it keeps the row count in its type and copies nothing.
const PersonalityRow (&personality_table)[kPersonalityRows] = kTable.rows;

namespace {

// Rows of eight values of two boards side by side, rank labels 8 down;
// row i starts at offset first - 8i of each board.
void PrintBoardRows(const int32_t* left, const int32_t* right, int first, int rows) {
  // Boards are stored from the first rank up but printed from the eighth down, so the offset falls
  // by 8 each time: a start of 56 goes 56, 48 and so on to 0. The start must be at least 8 * (rows
  // - 1), or the last rows would read before the board.
  for (int i = 0; i < rows; i++) {
    printf("    ");
    PrintEight(left + first - 8 * i);
    printf("  |  %d  |", 8 - i);
    printf("  ");
    PrintEight(right + first - 8 * i);
    printf("\n");
  }
}

}  // namespace

// White's two boards of a [2][64] half each: the second 64 values of the
// halves at `left` and `right`.
void PrintMgEgBoards(const int32_t* left, const int32_t* right) {
  PrintBoardHeadings();
  // 120 is 64 + 56: it skips the first side's 64 squares and starts at the eighth rank of the
  // second side, so offsets 64 to 127 of each half are shown.
  PrintBoardRows(left, right, 120, 8);
  PrintBoardFooter();
}

// The first 64 values under "Middlegame", the next 64 under "Endgame".
void PrintMgEgBoardsHalf(const int32_t* left, const int32_t* right) {
  PrintBoardHeadings();
  // 56 is the eighth rank of the first 64 values, so each pointer must already stand at the start
  // of the board to show.
  PrintBoardRows(left, right, 56, 8);
  PrintBoardFooter();
}

void PrintMgEgBoardsSized(const int32_t* left, const int32_t* right, int rows) {
  PrintBoardHeadings();
  PrintBoardRows(left, right, 8 * (rows - 1), rows);
}

void PrintMgEgVector16(const int32_t* left, const int32_t* right) {
  PrintBoardHeadings();
  printf("    ");
  // Eight values are read from each pointer, one for each rank.
  PrintEight(left);
  printf("  |     |");
  printf("  ");
  PrintEight(right);
  printf("\n");
}

void PrintMgEgVector5(const int32_t* left, const int32_t* right) {
  printf("    ----- Middlegame -----   ");
  printf("    ------- Endgame ------\n");
  printf("    ");
  for (int i = 0; i < 5; i++) printf("%3d ", left[i]);
  printf("  |     |");
  printf("  ");
  for (int i = 0; i < 5; i++) printf("%3d ", right[i]);
  printf("\n");
}

void PrintTermVector(const int32_t* values, int count) {
  printf("   ");
  // The array carries no length of its own, so the count stored in the row is the only bound on
  // this loop.
  for (int i = 0; i < count; i++) printf("%3d ", values[i]);
  printf("\n");
}

// Walks the table by index, so rows come out in number order whatever the order of their
// definitions, and the printed number is the index itself. Values are read through the row
// pointers at the time of the call, so the listing shows the current settings, not the defaults.
void ListPersonality() {
  printf("\n");
  for (int row = 0; row < kPersonalityRows; row++) {
    const PersonalityRow& r = personality_table[row];
    if (!r.title) continue;
    // Headings have no storage, so they must be handled before the switch, whose cases read
    // through the pointer.
    if (!r.values) {
      printf("==================================================\n");
      printf("=         %s  =\n", r.title);
      printf("==================================================\n");
      continue;
    }
    const int32_t* v = r.values;
    switch (r.display_type) {
      case kDisplayValue:
        // Reads v[0] without looking at the count, which is 0 for single values.
        printf("%3d  %s %7d\n", row, r.title, v[0]);
        break;
      case kDisplayMgEg:
        printf("%3d  %s %7d (mg) %7d (eg)\n", row, r.title, v[0], v[1]);
        break;
      case kDisplaySidePair:
        // Piece values are indexed by side with black first, hence btm before wtm.
        printf("%3d  %s %7d (btm) %7d (wtm)\n", row, r.title, v[0], v[1]);
        break;
      case kDisplayPhaseBoards:
        printf("%3d  %s\n", row, r.title);
        // A phase holds two sides of 64 squares, so the endgame half starts at 128.
        // PrintMgEgBoards then skips 64 in each half, showing values 64 to 127 on the left and 192
        // to 255 on the right.
        PrintMgEgBoards(v, v + 128);
        break;
      case kDisplaySideBoards:
        printf("%3d  %s\n", row, r.title);
        // There is no phase index in these tables: the two boards are the sides of a
        // [side][square] array, 64 values apart.
        PrintMgEgBoardsHalf(v, v + 64);
        break;
      case kDisplaySizedBoards:
        printf("%3d  %s\n", row, r.title);
        PrintMgEgBoardsSized(v, v + r.count / 2, r.count / 16);
        break;
      case kDisplayRankVectors:
        printf("%3d  %s\n", row, r.title);
        // Each phase holds two sides of eight ranks, so the second phase begins 16 values on.
        PrintMgEgVector16(v, v + 16);
        break;
      case kDisplayVector5:
        printf("%3d  %s\n", row, r.title);
        PrintMgEgVector5(v, v + 5);
        break;
      case kDisplayVector:
        printf("%3d  %s\n", row, r.title);
        PrintTermVector(v, r.count);
        break;
      default:
        break;
    }
  }
  printf("\n");
}
