// The personality table: its listing at the defaults, and the storage its
// rows point at.
#include "eval/personality.h"

#include <cstring>

#include "engine/attacks.h"
#include "engine/bitboards.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "eval/eval_weights.h"
#include "eval_fixture.h"

namespace {

// The expected printout, compared byte for byte, so trailing blanks and empty lines count. The
// number before a title is the row's index in personality_table, as the pointer checks further
// down confirm for several rows; section headings print without a number. Boards are shown with
// rank 8 at the top and the a-file on the left. A default that is changed in the engine has to be
// changed here too, in the same column layout.
const char kDefaultListing[] = R"LISTING(

==================================================
=         search options                         =
==================================================
  1  check extension                             1
  2  null-move reduction                         3
  3  LMR min distance to frontier                1
  4  LMR min reduction                           1
  5  LMR max reduction                           2
  6  prune depth                                 5
  7  prune margin                         
     0 120 120 310 310 400 400 500 
==================================================
=         raw piece values                       =
==================================================
 11  pawn value                               -100 (btm)     100 (wtm)
 12  knight value                             -325 (btm)     325 (wtm)
 13  bishop value                             -325 (btm)     325 (wtm)
 14  rook value                               -500 (btm)     500 (wtm)
 15  queen value                             -1050 (btm)    1050 (wtm)
==================================================
=         miscellaneous scoring values           =
==================================================
 21  wtm bonus                                   5 (mg)       8 (eg)
 22  draw score                                  1
 23  skill level setting                       100
==================================================
=         pawn evaluation                        =
==================================================
 31  pawn piece/square table (white)      
    ----------- Middlegame -----------       ------------- Endgame -----------
      0   0   0   0   0   0   0   0   |  8  |    0   0   0   0   0   0   0   0 
     66  66  66  66  66  66  66  66   |  7  |   66  66  66  66  66  66  66  66 
     10  10  10  30  30  10  10  10   |  6  |   10  10  10  30  30  10  10  10 
      6   6   6  16  16   6   6   6   |  5  |    6   6   6  16  16   6   6   6 
      3   3   3  13  13   3   3   3   |  4  |    3   3   3  13  13   3   3   3 
      1   1   1  10  10   1   1   1   |  3  |    1   1   1  10  10   1   1   1 
      0   0   0 -12 -12   0   0   0   |  2  |    0   0   0 -12 -12   0   0   0 
      0   0   0   0   0   0   0   0   |  1  |    0   0   0   0   0   0   0   0 
    ----------------------------------       ---------------------------------
      a   b   c   d   e   f   g   h              a   b   c   d   e   f   g   h
 32  passed pawn [rank]                   
    ----------- Middlegame -----------       ------------- Endgame -----------
      0 200 120  80  20   0   0   0   |     |    0 234 145  95  24   2   2   0 
 33  pawn duo                                    4 (mg)       8 (eg)
 34  pawn isolated                              18 (mg)      21 (eg)
 35  pawn weak                                   8 (mg)      18 (eg)
 36  pawn can promote                          525
 37  outside passed pawn                        20 (mg)      60 (eg)
 38  hidden passed pawn                          0 (mg)      40 (eg)
 39  doubled pawn                                5 (mg)       6 (eg)
==================================================
=         knight scoring                         =
==================================================
 51  knight piece/square table (white)    
    ----------- Middlegame -----------       ------------- Endgame -----------
    -29 -19 -19  -9  -9 -19 -19 -29   |  8  |  -29 -19 -19  -9  -9 -19 -19 -29 
      1  12  18  22  22  18  12   1   |  7  |    1  12  18  22  22  18  12   1 
      1  14  23  27  27  23  14   1   |  6  |    1  14  23  27  27  23  14   1 
      1  14  23  28  28  23  14   1   |  5  |    1  14  23  28  28  23  14   1 
      1  12  21  24  24  21  12   1   |  4  |    1  12  21  24  24  21  12   1 
      1   2  19  17  17  19   2   1   |  3  |    1   2  19  17  17  19   2   1 
      1   2   2   2   2   2   2   1   |  2  |    1   2   2   2   2   2   2   1 
    -19 -19 -19 -19 -19 -19 -19 -19   |  1  |  -19 -19 -19 -19 -19 -19 -19 -19 
    ----------------------------------       ---------------------------------
      a   b   c   d   e   f   g   h              a   b   c   d   e   f   g   h
 52  knight outpost [square]              
    ----------- Middlegame -----------       ------------- Endgame -----------
      0   0   0   0   0   0   0   0   |  8  |    0   0   0   0   0   0   0   0 
      0   0   0   0   0   0   0   0   |  7  |    0   0   0   0   0   0   0   0 
      0   0   0   0   0   0   0   0   |  6  |    0   1   4   4   4   4   1   0 
      0   1   4   4   4   4   1   0   |  5  |    0   2   6   8   8   6   2   0 
      0   2   6   8   8   6   2   0   |  4  |    0   1   4   4   4   4   1   0 
      0   1   4   4   4   4   1   0   |  3  |    0   0   0   0   0   0   0   0 
      0   0   0   0   0   0   0   0   |  2  |    0   0   0   0   0   0   0   0 
      0   0   0   0   0   0   0   0   |  1  |    0   0   0   0   0   0   0   0 
    ----------------------------------       ---------------------------------
      a   b   c   d   e   f   g   h              a   b   c   d   e   f   g   h
 53  knight king tropism [distance]       
     0   3   3   2   1   0   0   0 
 54  knight mobility                      
     1   2   3   4 
==================================================
=         bishop scoring                         =
==================================================
 61  bishop piece/square table (white)    
    ----------- Middlegame -----------       ------------- Endgame -----------
      0   0   2   4   4   2   0   0   |  8  |    0   0   2   4   4   2   0   0 
      0   8   6   8   8   6   8   0   |  7  |    0   8   6   8   8   6   8   0 
      2   6  12  10  10  12   6   2   |  6  |    2   6  12  10  10  12   6   2 
      4   8  10  16  16  10   8   4   |  5  |    4   8  10  16  16  10   8   4 
      4   8  10  16  16  10   8   4   |  4  |    4   8  10  16  16  10   8   4 
      2   6  12  10  10  12   6   2   |  3  |    2   6  12  10  10  12   6   2 
      0   8   6   8   8   6   8   0   |  2  |    0   8   6   8   8   6   8   0 
    -10 -10  -8  -6  -6  -8 -10 -10   |  1  |  -10 -10  -8  -6  -6  -8 -10 -10 
    ----------------------------------       ---------------------------------
      a   b   c   d   e   f   g   h              a   b   c   d   e   f   g   h
 62  bishop king tropism [distance]       
     0   2   2   1   0   0   0   0 
 63  bishop mobility/square table         
     1   2   3   4 
 64  bishop with wing pawns                     18 (mg)      36 (eg)
 65  bishop trapped                            174
==================================================
=         rook scoring                           =
==================================================
 71  rook open file                             35 (mg)      20 (eg)
 72  rook king tropism [distance]         
     0   4   3   2   1   1   1   1 
 73  rook half open file                        10 (mg)      10 (eg)
 74  rook on 7th                                25 (mg)      35 (eg)
 75  rook behind passed pawn                    10 (mg)      36 (eg)
 76  rook trapped                               60
==================================================
=         queen scoring                          =
==================================================
 81  queen piece/square table (white)     
    ----------- Middlegame -----------       ------------- Endgame -----------
      0   0   0   0   0   0   0   0   |  8  |    0   0   0   0   0   0   0   0 
      0   0   4   4   4   4   0   0   |  7  |    0   0   4   4   4   4   0   0 
      0   4   4   6   6   4   4   0   |  6  |    0   4   4   6   6   4   4   0 
      0   4   6   8   8   6   4   0   |  5  |    0   4   6   8   8   6   4   0 
      0   4   6   8   8   6   4   0   |  4  |    0   4   6   8   8   6   4   0 
      0   4   4   6   6   4   4   0   |  3  |    0   4   4   6   6   4   4   0 
      0   0   4   4   4   4   0   0   |  2  |    0   0   4   4   4   4   0   0 
      0   0   0   0   0   0   0   0   |  1  |    0   0   0   0   0   0   0   0 
    ----------------------------------       ---------------------------------
      a   b   c   d   e   f   g   h              a   b   c   d   e   f   g   h
 82  queen king tropism [distance]        
     0   6   5   4   3   2   2   2 
==================================================
=         king scoring                           =
==================================================
 91  king piece/square normal             
    ----------- Middlegame -----------       ------------- Endgame -----------
    -40 -40 -40 -40 -40 -40 -40 -40   |  8  |  -40 -40 -40 -40 -40 -40 -40 -40 
    -40 -10 -10 -10 -10 -10 -10 -40   |  7  |  -40 -10 -10 -10 -10 -10 -10 -40 
    -40 -10  20  20  20  20 -10 -40   |  6  |  -40 -10  60  60  60  60 -10 -40 
    -40 -10  40  40  40  40 -10 -40   |  5  |  -40 -10  60  60  60  60 -10 -40 
    -40 -10  60  60  60  60 -10 -40   |  4  |  -40 -10  40  40  40  40 -10 -40 
    -40 -10  60  60  60  60 -10 -40   |  3  |  -40 -10  20  20  20  20 -10 -40 
    -40 -10 -10 -10 -10 -10 -10 -40   |  2  |  -40 -10 -10 -10 -10 -10 -10 -40 
    -40 -40 -40 -40 -40 -40 -40 -40   |  1  |  -40 -40 -40 -40 -40 -40 -40 -40 
    ----------------------------------       ---------------------------------
      a   b   c   d   e   f   g   h              a   b   c   d   e   f   g   h
 92  king piece/square kside pawns        
    ----------- Middlegame -----------       ------------- Endgame -----------
    -60 -40 -20 -20 -20 -20 -20 -20   |  8  |  -60 -40 -20 -20 -20 -20 -20 -20 
    -60 -40 -20   0   0   0   0   0   |  7  |  -60 -40 -20  20  40  40  40  40 
    -60 -40 -20  20  20  20  20  20   |  6  |  -60 -40 -20  20  60  60  60  40 
    -60 -40 -20  20  40  40  40  40   |  5  |  -60 -40 -20  20  60  60  60  40 
    -60 -40 -20  20  60  60  60  40   |  4  |  -60 -40 -20  20  40  40  40  40 
    -60 -40 -20  20  60  60  60  40   |  3  |  -60 -40 -20  20  20  20  20  20 
    -60 -40 -20  20  40  40  40  40   |  2  |  -60 -40 -20   0   0   0   0   0 
    -60 -40 -20 -20 -20 -20 -20 -20   |  1  |  -60 -40 -20 -20 -20 -20 -20 -20 
    ----------------------------------       ---------------------------------
      a   b   c   d   e   f   g   h              a   b   c   d   e   f   g   h
 93  king piece/square qside pawns        
    ----------- Middlegame -----------       ------------- Endgame -----------
    -20 -20 -20 -20 -20 -20 -40 -60   |  8  |  -20 -20 -20 -20 -20 -20 -40 -60 
      0   0   0   0   0 -20 -40 -60   |  7  |   40  40  40  40  20 -20 -40 -60 
     20  20  20  20  20 -20 -40 -60   |  6  |   40  60  60  60  20 -20 -40 -60 
     40  40  40  40  20 -20 -40 -60   |  5  |   40  60  60  60  20 -20 -40 -60 
     40  60  60  60  20 -20 -40 -60   |  4  |   40  40  40  40  20 -20 -40 -60 
     40  60  60  60  20 -20 -40 -60   |  3  |   20  20  20  20  20 -20 -40 -60 
     40  40  40  40  20 -20 -40 -60   |  2  |    0   0   0   0   0 -20 -40 -60 
    -20 -20 -20 -20 -20 -20 -40 -60   |  1  |  -20 -20 -20 -20 -20 -20 -40 -60 
    ----------------------------------       ---------------------------------
      a   b   c   d   e   f   g   h              a   b   c   d   e   f   g   h
 94  king safety pawn-shield vector       
     0   7  14  21  28  35  42  49  56  63  70  77  84  91  98 105 
 95  king safety tropism vector           
     0   1   2   3   4   5  11  20  32  47  65  86 110 137 167 200 
 96  king safe open file [file]           
     6   5   4   4   4   4   5   6 
 97  king safe half-open file [file]      
     4   4   3   3   3   3   4   4 
 98  king king tropism (endgame)                10
==================================================
=         development scoring                    =
==================================================
111  development thematic                       12
112  development losing castle rights           20
113  development not castled                    20

)LISTING";

// Adds nothing of its own; the setup is EvalTest's, and the separate name groups these tests for a
// filter.
class Personality : public EvalTest {};

// The single comparison covers titles, order, layout and default values together, so a failure may
// come from any of them.
TEST_F(Personality, DefaultListing) {
  testing::internal::CaptureStdout();
  ListPersonality();
  // Pushes buffered stdio text out while the capture is still on, so that the string read next is
  // complete.
  fflush(stdout);
  std::string listing = testing::internal::GetCapturedStdout();
  // The raw text above starts after its first line break.
  EXPECT_EQ(listing, std::string(kDefaultListing + 1));
}

// A row is one of three kinds: empty, with neither title nor values; a section heading, with a
// title alone; or a term, with both. The loop sorts the rows into these and the totals are
// compared afterwards.
TEST_F(Personality, RowsHoldTitlesOfOneWidthAndPointAtTheTerms) {
  int value_rows = 0, sections = 0;
  for (int row = 0; row < kPersonalityRows; row++) {
    const PersonalityRow& r = personality_table[row];
    if (!r.title) {
      // An empty row must not point at storage either, since the value would have no name. The
      // continue also keeps the null title away from strlen.
      EXPECT_EQ(r.values, nullptr) << row;
      continue;
    }
    // One width lets the numbers in the listing line up in a column; a new title has to be padded
    // with blanks to 37 characters.
    EXPECT_EQ(strlen(r.title), 37u) << row;
    if (r.values)
      value_rows++;
    else
      sections++;
  }
  // By section, in the listing's order: 7 + 5 + 3 + 9 + 4 + 5 + 6 + 2 + 8 + 3 = 52 terms in 10
  // sections. A term added to the table has to be counted here and added to the expected listing.
  EXPECT_EQ(value_rows, 52);
  EXPECT_EQ(sections, 10);
  // 113 is the last number in the listing, so the row after it must be empty.
  EXPECT_EQ(personality_table[114].title, nullptr);
  // These checks compare addresses, not numbers. Rows 54 and 63 both list 1 2 3 4, and knight and
  // bishop are both worth 325, so equal values would not show that a row points at the wrong
  // variable.
  EXPECT_EQ(personality_table[1].values, &search_params.check_extension);
  // An array term is given by its first element; the listing shows eight margins for this row.
  EXPECT_EQ(personality_table[7].values, search_params.prune_margin);
  // The row covers a pair, black's value first and then white's, listed as -100 and 100.
  EXPECT_EQ(personality_table[11].values, piece_values[kPawn]);
  EXPECT_EQ(personality_table[15].values, piece_values[kQueen]);
  EXPECT_EQ(personality_table[22].values, &settings.draw_score);
  EXPECT_EQ(personality_table[23].values, &settings.skill_level);
  EXPECT_EQ(personality_table[63].values, bishop_mobility_ring_weights);
  // The first element in all three dimensions: phase, side and square. The row runs on from there
  // across the whole block.
  EXPECT_EQ(personality_table[31].values, &eval_weights.pawn_psq[0][0][0]);
  // Two phases, two sides and 64 squares make 2 * 2 * 64 = 256. The listing prints just white's
  // boards, but the row spans black's as well.
  EXPECT_EQ(personality_table[31].count, 256);
}

// Each colour has boards of its own, so the two must be kept in step when a value changes; this
// test compares them square by square.
TEST_F(Personality, BlackBoardsMirrorWhiteBoards) {
  // Reads default_eval_weights rather than eval_weights, the storage the table's rows point at, so
  // tuning done through the table does not affect the result.
  const EvalWeights& w = default_eval_weights;
  for (int sq = 0; sq < 64; sq++) {
    for (int phase = 0; phase < 2; phase++) {
      // sq ^ 56 flips the three rank bits and keeps the file, so rank 2 pairs with rank 7: black's
      // value on D7 must equal white's on D2.
      EXPECT_EQ(w.pawn_psq[phase][kBlack][sq], w.pawn_psq[phase][kWhite][sq ^ 56]);
      EXPECT_EQ(w.knight_psq[phase][kBlack][sq], w.knight_psq[phase][kWhite][sq ^ 56]);
      EXPECT_EQ(w.bishop_psq[phase][kBlack][sq], w.bishop_psq[phase][kWhite][sq ^ 56]);
      EXPECT_EQ(w.queen_psq[phase][kBlack][sq], w.queen_psq[phase][kWhite][sq ^ 56]);
    }
    // This board and the king boards below have no phase index, so they are compared once per
    // square, outside the phase loop.
    EXPECT_EQ(w.knight_outpost[kBlack][sq], w.knight_outpost[kWhite][sq ^ 56]);
    EXPECT_EQ(w.king_psq_normal[kBlack][sq], w.king_psq_normal[kWhite][sq ^ 56]);
    EXPECT_EQ(w.king_psq_kside[kBlack][sq], w.king_psq_kside[kWhite][sq ^ 56]);
    // sq ^ 7 flips the file and keeps the rank, so the queenside board is the kingside one seen in
    // a mirror: H7 in the first must equal A7 in the second, and the listing has -60 for both.
    EXPECT_EQ(w.king_psq_qside[kWhite][sq], w.king_psq_kside[kWhite][sq ^ 7]);
    // A table outside EvalWeights, absent from the listing, that follows the same rank rule.
    EXPECT_EQ(bishop_outpost[kBlack][sq], bishop_outpost[kWhite][sq ^ 56]);
    // Mirroring the files exchanges light and dark squares, so the board for one bishop colour is
    // the mirror image of the other.
    EXPECT_EQ(bn_mate_light[sq], bn_mate_dark[sq ^ 7]);
  }
  // Spot checks against the boards as a player reads them.
  EXPECT_EQ(w.pawn_psq[kMiddlegame][kWhite][D2], -12);
  // Black's D7 mirrors white's D2, so the endgame board holds the same -12 there.
  EXPECT_EQ(w.pawn_psq[kEndgame][kBlack][D7], -12);
  // An upside-down knight board would give -19 here, the value of A1.
  EXPECT_EQ(w.knight_psq[kMiddlegame][kWhite][A8], -29);
  // Matches the right-hand board of row 93. The left-hand one has 0 on A7 and is black's, the
  // mirror image.
  EXPECT_EQ(w.king_psq_qside[kWhite][A7], 40);
  EXPECT_EQ(bishop_outpost[kWhite][A7], -1);
  // The mirror of white's H7, so with the check above it both edge files of the seventh rank are
  // covered.
  EXPECT_EQ(bishop_outpost[kBlack][H2], -1);
  // This table and the next are not in the listing, so one entry of each is pinned here.
  EXPECT_EQ(candidate_bonus_mg[kBlack][2], 36);
  EXPECT_EQ(storm_by_rank[kWhite][2], 3);
  // A8 is a light corner and A1 a dark one, and the light-square board scores the first far
  // higher, 99 against 30. By the mirror rule above, the dark-square board must then hold 99 on H8
  // and 30 on H1.
  EXPECT_EQ(bn_mate_light[A8], 99);
  EXPECT_EQ(bn_mate_light[A1], 30);
}

}  // namespace
