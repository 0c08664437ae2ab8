// The personality table: every tunable value of the search and the
// evaluation by row number, with a title and a display form. The rows
// point at the values' own storage; the table itself never changes.
#pragma once

#include <cstdint>

enum PersonalityDisplay : int32_t {
  kDisplaySection = 0,      // header, no values
  kDisplayValue = 1,        // one value
  kDisplayMgEg = 2,         // [middlegame, endgame]
  kDisplayPhaseBoards = 3,  // [2 phases][2 sides][64]
  kDisplaySideBoards = 4,   // [2 sides][64]
  kDisplaySizedBoards = 5,  // [2 halves][count / 2]
  kDisplayRankVectors = 6,  // [2 phases][2 sides][8]
  kDisplayVector5 = 7,      // [2 halves][5]
  kDisplayVector = 8,       // count values
  kDisplaySidePair = 9      // [black, white]
};

struct PersonalityRow {
  const char* title;  // 37 characters, blank padded; null: no row
  int32_t display_type;
  int32_t count;    // values of a vector row; 0 for one value
  int32_t* values;  // the term's storage; null for a header
};

constexpr int kPersonalityRows = 256;
extern const PersonalityRow (&personality_table)[kPersonalityRows];

// The values a term row accepts, both ends included. Every value of a row
// shares one range, except in a [black, white] pair, whose black entry
// holds black's value negated and so takes the range turned round.
struct PersonalityRange {
  int32_t low;
  int32_t high;
};
// The range of value `index` of row `row`; {0, 0} for a row without values.
PersonalityRange PersonalityValueRange(int row, int index);

// The "personality list" output, on standard output.
void ListPersonality();

// Array printouts of the listing.
void PrintMgEgBoards(const int32_t* left, const int32_t* right);
void PrintMgEgBoardsHalf(const int32_t* left, const int32_t* right);
void PrintMgEgBoardsSized(const int32_t* left, const int32_t* right, int rows);
void PrintMgEgVector16(const int32_t* left, const int32_t* right);
void PrintMgEgVector5(const int32_t* left, const int32_t* right);
void PrintTermVector(const int32_t* values, int count);
