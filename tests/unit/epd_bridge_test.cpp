// The bridge between the engine and the EPD Kit: code and score
// conversions, the move kinds of engine moves read on the kit's board, and
// the position copied both ways.
#include <gtest/gtest.h>

#include <vector>

#include "engine/movetext.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "epd/bridge.h"
#include "epd/glue_state.h"
#include "epd/kit_epd.h"
#include "epd/kit_san.h"
#include "test_support.h"

namespace {

TEST(EpdBridge, ScoreMapping) {
  struct Case {
    int engine, ce;
  };
  // Beyond 32702 the two signs keep different parities: a positive score is made even and a
  // negative one odd, by adding one where needed. So 32765 becomes 32766 and -32766 becomes
  // -32765, while 32764 and -32767 stay. The even -32702 is left alone, which shows that the
  // adjustment has not begun there.
  const Case cases[] = {{32767, 32768},   {32766, 32766},   {32765, 32766},   {32764, 32764},
                        {-32766, -32765}, {-32767, -32767}, {-32765, -32765}, {32702, 32702},
                        {-32702, -32702}, {0, 0},           {150, 150},       {32703, 32704},
                        {-32703, -32703}};
  for (const Case& c : cases) EXPECT_EQ(GlueScoreToKit(c.engine), c.ce) << c.engine;
}

TEST(EpdBridge, PieceAndColourCodes) {
  for (int piece = -6; piece <= 6; piece++) EXPECT_EQ(GluePieceToEngine(GluePieceToKit(piece)), piece);
  EXPECT_EQ(GluePieceToKit(1), kit::kWP);
  EXPECT_EQ(GluePieceToKit(6), kit::kWK);
  EXPECT_EQ(GluePieceToKit(-1), kit::kBP);
  EXPECT_EQ(GluePieceToKit(-6), kit::kBK);
  EXPECT_EQ(GluePieceToKit(0), kit::kEmpty);
  // Codes that name no piece, negative or too large, must come back as the engine's empty square
  // and not as some piece.
  EXPECT_EQ(GluePieceToEngine(12), 0);
  EXPECT_EQ(GluePieceToEngine(-3), 0);
  EXPECT_EQ(GluePieceToEngine(99), 0);
  EXPECT_EQ(GlueColourToKit(1), kit::kWhite);
  EXPECT_EQ(GlueColourToKit(0), kit::kBlack);
  EXPECT_EQ(GlueColourToEngine(kit::kWhite), 1);
  EXPECT_EQ(GlueColourToEngine(kit::kBlack), 0);
}

// The engine reads the move text, the bridge turns its move into a kit
// move, which must be the kit's own legal move of that text.
TEST(EpdBridge, MoveKindsBothWays) {
  struct Case {
    const char* fen;
    const char* move;
    int kind;
    int captured;
    const char* san;
  };
  // The en passant rows expect a captured pawn although the target square is empty. The last
  // column is the kit's own SAN, which may add a check sign that the text read did not have: the
  // queen on b8 checks along the eighth rank, whereas on a8 she is blocked by the knight.
  const Case cases[] = {
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq d6", "exd6", kit::kEnPassant, kit::kBP,
       "exd6"},
      {"4k3/8/8/8/2pP4/8/8/4K3 b - d3", "cxd3", kit::kEnPassant, kit::kWP, "cxd3"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O", kit::kCastleShort, kit::kEmpty, "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O-O", kit::kCastleLong, kit::kEmpty, "O-O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "O-O-O", kit::kCastleLong, kit::kEmpty, "O-O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "O-O", kit::kCastleShort, kit::kEmpty, "O-O"},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - -", "a8=Q", kit::kPromoteQueen, kit::kEmpty, "a8=Q"},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - -", "axb8=Q", kit::kPromoteQueen, kit::kBN, "axb8=Q+"},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - -", "axb8=N", kit::kPromoteKnight, kit::kBN, "axb8=N"},
      {"4k3/8/8/8/8/8/p7/1R2K3 b - -", "axb1=R", kit::kPromoteRook, kit::kWR, "axb1=R+"},
      {"4k3/8/8/8/8/8/p7/4K3 b - -", "a1=B", kit::kPromoteBishop, kit::kEmpty, "a1=B"},
      {"4k3/8/8/8/8/8/8/R3K3 w - -", "Ra8+", kit::kNormal, kit::kEmpty, "Ra8+"},
  };
  for (const Case& c : cases) {
    SearchBlock* root = FreshRootBlock();
    ASSERT_EQ(SetUpFen(root, c.fen), 0) << c.fen;
    // The kit's board must hold the same position before a move is converted, since the legality
    // test and the SAN below work on that board.
    GlueSyncKitFromEngine();
    PackedMove move = ParseMoveText(root, c.move, 0, game.wtm, 0, 0);
    ASSERT_NE(move, 0u) << c.fen << " " << c.move;
    kit::Move km = GlueMoveToKit(move);
    EXPECT_EQ(km.kind, c.kind) << c.move;
    EXPECT_EQ(km.captured, c.captured) << c.move;
    EXPECT_EQ(km.flags, 0);
    EXPECT_TRUE(KitMoveIsLegal(km)) << c.move;
    EXPECT_EQ(kit::MoveToSan(epd_glue.kit.position, km), c.san);
    // And back: the kit's SAN read by the engine is the same move.
    EXPECT_EQ(ParseMoveText(root, kit::MoveToSan(epd_glue.kit.position, km).c_str(), 0, game.wtm, 0, 0),
              move);
  }
}

// A king move from e1 to g1 is castling in the kit even when the engine's
// move word carries no mark of it.
TEST(EpdBridge, KingMovesOfTwoFilesAreCastling) {
  SearchBlock* root = FreshRootBlock();
  ASSERT_EQ(SetUpFen(root, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"), 0);
  GlueSyncKitFromEngine();
  // The kind follows from the king's two squares: White is to move here, yet the moves from e8 are
  // castling too. The step to f1 is the counterexample, one file and so a normal move.
  EXPECT_EQ(GlueMoveToKit(PackMove(E1, G1, kKing)).kind, kit::kCastleShort);
  EXPECT_EQ(GlueMoveToKit(PackMove(E1, C1, kKing)).kind, kit::kCastleLong);
  EXPECT_EQ(GlueMoveToKit(PackMove(E8, C8, kKing)).kind, kit::kCastleLong);
  EXPECT_EQ(GlueMoveToKit(PackMove(E8, G8, kKing)).kind, kit::kCastleShort);
  EXPECT_EQ(GlueMoveToKit(PackMove(E1, F1, kKing)).kind, kit::kNormal);
}

TEST(EpdBridge, PositionCopiedBothWays) {
  const char* fens[] = {"r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3", "4k3/8/8/8/8/8/8/4K2R w K -",
                        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "8/8/8/8/8/8/6k1/4K2R w - -"};
  for (const char* fen : fens) {
    SearchBlock* root = FreshRootBlock();
    ASSERT_EQ(SetUpFen(root, fen), 0) << fen;
    // The four-field FEN carries no counters, so values unlike those of a new game are set by hand
    // to show that they are copied as well.
    game.move_number = 17;
    root->ply_status[0].halfmove_clock = 9;
    GlueSyncKitFromEngine();
    EXPECT_EQ(kit::FourFields(epd_glue.kit.position), fen);
    EXPECT_EQ(epd_glue.kit.position.fullmove_number, 17);
    EXPECT_EQ(epd_glue.kit.position.halfmove_clock, 9);
    // Into a fresh engine position and out again.
    kit::Position kept = epd_glue.kit.position;
    // The engine is reset and the kit's position put back, so what the second copy out yields has
    // to have come in through GlueSyncEngineFromKit.
    FreshRootBlock();
    epd_glue.kit.position = kept;
    ASSERT_EQ(GlueKitPositionAcceptable(), 1);
    GlueSyncEngineFromKit();
    EXPECT_EQ(game.move_number, 17);
    GlueSyncKitFromEngine();
    EXPECT_EQ(kit::FourFields(epd_glue.kit.position), fen);
  }
  // Castled rights (negative) give no castling bits.
  SearchBlock* root = FreshRootBlock();
  // The sign has to be looked at before the bits: -3 in two's complement has its lowest bit set
  // and would pass a bare mask test. The 2 for Black stands for the long side alone.
  root->ply_status[0].castle_rights[kWhite] = -3;
  root->ply_status[0].castle_rights[kBlack] = 2;
  GlueSyncKitFromEngine();
  EXPECT_EQ(epd_glue.kit.position.castling, kit::kBlackLong);
}

TEST(EpdBridge, ImpossiblePositionsAreRefusedBeforeTheEngineSeesThem) {
  // In order: White has no king; a black pawn stands on the first rank; Black is in check with
  // White to move; White has eight pawns and four knights, 18 men in all.
  const char* refused[] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq -", "4k3/8/8/8/8/8/8/4K2p w - -",
                           "4k3/4R3/8/8/8/8/8/4K3 w - -",
                           "rnbqkbnr/ppppNNpp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"};
  for (const char* text : refused) {
    kit::EpdRecord record;
    std::string error;
    // The record reader accepts these texts because their form is correct; it is the separate
    // check below that has to refuse the position.
    ASSERT_TRUE(kit::ParseEpdRecord(text, &record, &error)) << text;
    epd_glue.kit.position = record.position;
    EXPECT_EQ(GlueKitPositionAcceptable(), 0) << text;
  }
}

}  // namespace
