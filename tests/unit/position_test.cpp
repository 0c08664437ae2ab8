// FEN set-up: accepted positions, refusals with their messages, and the
// start position.
#include "engine/position.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bitboards.h"
#include "engine/settings.h"
#include "test_support.h"

namespace {

const char* const kInitialFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

struct FenCase {
  const char* fen;
  int status;
  std::vector<const char*> messages;  // each must appear in the output
};

TEST(ParseFen, RefusalsAndTheirMessages) {
  const FenCase cases[] = {
      {"8/8/8/8/8/8/8/8 w - -",
       1,
       {"illegal position, no white king\n", "illegal position, no black king\n",
        "bad string = \"8/8/8/8/8/8/8/8\"\n", "Illegal position, using normal initial chess position\n"}},
      {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1, {"more than 8 squares on one rank\n"}},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKB5 w KQkq -", 1, {"more than 8 squares on one rank\n"}},
      {"4k3/8/8/8/8/8/8/4K3 w - z9", 1, {"enpassant status is bad.\n"}},
      {"4k3/8/8/8/8/8/8/4K3 x - -", 1, {"side to move is bad\n"}},
      {"4k2r/8/8/8/8/8/8/4K3 w kX -", 1, {"castling status is bad.\n"}},
      {"4k3/8/8/8/8/8/4R3/4K3 w - -", 1, {"ERROR side not on move is in check!\n"}},
      {"4k3/8/8/8/8/8/8/3KK3 w - -", 1, {"illegal position, too many white kings\n"}},
      {"4k3/8/8/8/8/8/8/P3K3 w - -", 1, {"illegal position, white pawns on first/eighth rank(s)\n"}},
      {"4k3/pppppppp/p7/8/8/8/8/4K3 w - -", 1, {"illegal position, too many black pawns\n"}},
      {"4k3/8/8/8/8/8/8/4K3 w - - 12 40", 0, {}},
      {"4k3/8/8/8/8/8/8/4K3", 0, {}},
      {kInitialFen, 0, {}},
  };
  for (const FenCase& c : cases) {
    SearchBlock* block = FreshRootBlock();
    testing::internal::CaptureStdout();
    int status = SetUpFen(block, c.fen);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, c.status) << c.fen << "\n" << out;
    for (const char* m : c.messages)
      EXPECT_NE(out.find(m), std::string::npos) << c.fen << " lacks " << m << out;
    if (c.status == 0) {
      EXPECT_EQ(out, "") << c.fen;
    } else {
      // A refused position leaves the normal initial position behind.
      EXPECT_EQ(block->position.board[E1], kKing) << c.fen;
      EXPECT_EQ(block->position.TotalAllPieces, 32) << c.fen;
      EXPECT_EQ(game.wtm, 1);
    }
  }
}

// Castling rights and en-passant squares that the board does not back are
// dropped with a warning; the rest of the position is set up.
TEST(ParseFen, UnbackedRightsAndSquaresAreDroppedWithAWarning) {
  struct DropCase {
    const char* fen;
    int wtm, white_rights, black_rights;
    const char* warning;
  };
  const char* const kCastling =
      "warning: castling status does not match board position, the rights that do not fit are dropped\n";
  const DropCase cases[] = {
      // The rook of h8 is missing: only black's short right goes.
      {"r3k3/8/8/8/8/8/8/R3K2R w KQkq -", 1, 3, 2, kCastling},
      // A castling right needs the king on its home square too.
      {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq -", 1, 0, 3, kCastling},
      // What xboard sent from a position file: white has castled.
      {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/1R3RK1 w Qkq - 0 1", 1, 0, 3, kCastling},
      {"r3k2r/8/8/8/8/8/8/1R3RK1 b KQkq - 0 1", 0, 0, 3, kCastling},
      {"4k3/8/8/8/4P3/8/8/4K3 w - e4", 1, 0, 0,
       "warning: en-passant square e4 does not match board position"},
      {"4k3/8/8/8/8/8/8/4K3 b - e3", 0, 0, 0, "warning: en-passant square e3"},
      // The square of a double step by the side to move itself.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e6 0 1", 0, 3, 3,
       "warning: en-passant square e6"},
      // The square behind a pawn of the side to move, or with the pawn's
      // origin occupied, cannot follow a double step.
      {"rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR b KQkq e6", 0, 3, 3, "warning: en-passant square e6"},
      {"4k3/4p3/8/3Pp3/8/8/8/4K3 w - e6", 1, 0, 0, "warning: en-passant square e6"},
  };
  for (const DropCase& c : cases) {
    SearchBlock* block = FreshRootBlock();
    testing::internal::CaptureStdout();
    int status = SetUpFen(block, c.fen);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, kSetUpAccepted) << c.fen << "\n" << out;
    EXPECT_NE(out.find(c.warning), std::string::npos) << c.fen << "\n" << out;
    EXPECT_EQ(out.find("Illegal position"), std::string::npos) << c.fen << "\n" << out;
    EXPECT_EQ(game.wtm, c.wtm) << c.fen;
    EXPECT_EQ(block->ply_status[0].castle_rights[1], c.white_rights) << c.fen;
    EXPECT_EQ(block->ply_status[0].castle_rights[0], c.black_rights) << c.fen;
    EXPECT_EQ(block->ply_status[0].ep_square, 0) << c.fen;
  }
  // Dropped state leaves the key of the position without it.
  SearchBlock* block = FreshRootBlock();
  testing::internal::CaptureStdout();
  ASSERT_EQ(SetUpFen(block, "r3k2r/8/8/8/8/8/8/1R3RK1 b KQkq e3"), kSetUpAccepted);
  testing::internal::GetCapturedStdout();
  uint64_t dropped = block->position.hash_key;
  ASSERT_EQ(SetUpFen(block, "r3k2r/8/8/8/8/8/8/1R3RK1 b kq -"), kSetUpAccepted);
  EXPECT_EQ(block->position.hash_key, dropped);
}

// A caller that keeps the previous position on refusal gets it back whole,
// and the message says so.
TEST(ParseFen, RefusalCanKeepThePreviousPosition) {
  SearchBlock* block = FreshRootBlock();
  ASSERT_EQ(SetUpFen(block, "r3k3/8/8/3pP3/8/8/8/4K2R w Kq d6"), kSetUpAccepted);
  const uint64_t key = block->position.hash_key;
  for (const char* fen :
       {"8/8/8/8/8/8/8/8 w - -", "4k3/8/8/8/8/8/4R3/4K3 w - -", "4k3/8/8/8/8/8/8/3KK3 w - -",
        "4k3/8/8/8/8/8/8/4K3 x - -", "4k3/8/8/8/8/8/8/4K3 w - z9"}) {
    testing::internal::CaptureStdout();
    const char* fields[4];
    std::string copy = fen;
    std::vector<std::string> parts;
    for (size_t at = 0; at < copy.size();) {
      size_t end = copy.find(' ', at);
      if (end == std::string::npos) end = copy.size();
      parts.push_back(copy.substr(at, end - at));
      at = end + 1;
    }
    for (size_t i = 0; i < 4; i++) fields[i] = parts[i].c_str();
    int status = ParseFen(block, 4, fields, 0, kRefusalKeepsPosition);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, kSetUpRefused) << fen;
    EXPECT_NE(out.find("Illegal position, the previous position is kept\n"), std::string::npos) << fen << out;
    EXPECT_EQ(out.find("using normal initial"), std::string::npos) << fen << out;
    EXPECT_EQ(block->position.hash_key, key) << fen;
    EXPECT_EQ(block->ply_status[0].ep_square, D6) << fen;
    EXPECT_EQ(block->ply_status[0].castle_rights[1], 1) << fen;
    EXPECT_EQ(game.wtm, 1) << fen;
  }
}

TEST(ParseFen, NineSquareRankIsReportedOnce) {
  SearchBlock* block = FreshRootBlock();
  testing::internal::CaptureStdout();
  SetUpFen(block, "9/9/8/8/8/8/8/8 w - -");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("more than 8"), out.rfind("more than 8"));
}

TEST(ParseFen, FieldsAndDerivedState) {
  SearchBlock* block = FreshRootBlock();
  ASSERT_EQ(SetUpFen(block, "4k3/8/8/8/8/8/8/4K3"), 0);
  EXPECT_EQ(game.wtm, 1);  // a bare placement: white to move
  ASSERT_EQ(SetUpFen(block, "4k3/8/8/8/8/8/8/4K3 b - - 12 40"), 0);
  EXPECT_EQ(game.wtm, 0);
  EXPECT_EQ(block->ply_status[0].halfmove_clock, 0);
  // Castling letters set rights; they do not add up.
  ASSERT_EQ(SetUpFen(block, "4k3/8/8/8/8/8/8/4K2R w KK -"), 0);
  EXPECT_EQ(block->ply_status[0].castle_rights[1], 1);
  // "*" fills one empty square.
  ASSERT_EQ(SetUpFen(block, "4k3/8/8/8/8/8/8/***K4 w - -"), 0);
  EXPECT_EQ(block->position.board[D1], kKing);
}

TEST(ParseFen, EnPassantSquareKeptOnlyWhenPlayable) {
  SearchBlock* block = FreshRootBlock();
  ASSERT_EQ(SetUpFen(block, "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3"), 0);
  EXPECT_EQ(block->ply_status[0].ep_square, E3);

  ASSERT_EQ(SetUpFen(block, "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6"), 0);
  EXPECT_EQ(block->ply_status[0].ep_square, 0);
  uint64_t dropped = block->position.hash_key;
  ASSERT_EQ(SetUpFen(block, "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), 0);
  EXPECT_EQ(block->position.hash_key, dropped);

  // A pawn on a6 does not keep a square on h6.
  ASSERT_EQ(SetUpFen(block, "4k3/8/8/P6p/8/8/8/4K3 w - h6"), 0);
  EXPECT_EQ(block->ply_status[0].ep_square, 0);

  // The only capture would expose the king along the rank: dropped.
  ASSERT_EQ(SetUpFen(block, "8/8/8/KPp4r/8/8/8/4k3 w - c6"), 0);
  EXPECT_EQ(block->ply_status[0].ep_square, 0);
  ASSERT_EQ(SetUpFen(block, "8/8/8/1Pp4r/8/8/8/K3k3 w - c6"), 0);
  EXPECT_EQ(block->ply_status[0].ep_square, C6);
}

TEST(ResetToStartPosition, InitialPositionKeys) {
  SearchBlock* block = FreshRootBlock();
  uint64_t key = block->position.hash_key;
  EXPECT_EQ(block->position.TotalAllPieces, 32);
  EXPECT_EQ(block->position.material, 0);
  EXPECT_EQ(block->ply_status[0].castle_rights[0], 3);
  ASSERT_EQ(SetUpFen(block, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -"), 0);
  EXPECT_EQ(block->position.hash_key, key);  // the side to move is not in the key
  for (uint64_t k : block->knight_mobility_key) EXPECT_EQ(k, ~uint64_t(0));
}

TEST(ResetToStartPosition, BadStartFenFallsBackToTheInitialPosition) {
  SearchBlock* block = FreshRootBlock();
  snprintf(game.start_fen, sizeof game.start_fen, "%s", "8/8/8/8/8/8/8/8 w - -");
  testing::internal::CaptureStdout();
  ResetToStartPosition(block);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("bad string = \"8/8/8/8/8/8/8/8 w - -\"\n"), std::string::npos) << out;
  EXPECT_EQ(block->position.TotalAllPieces, 32);
  EXPECT_STREQ(game.start_fen, "");

  snprintf(game.start_fen, sizeof game.start_fen, "%s", "4k3/8/8/8/8/8/8/4K3 b - -");
  ResetToStartPosition(block);
  EXPECT_EQ(block->position.TotalAllPieces, 2);
  EXPECT_EQ(game.wtm, 0);
  game.start_fen[0] = 0;
}

}  // namespace

namespace {

// A board filled in by hand keeps only the rights and the en-passant square
// that it backs.
TEST(RebuildDerivedState, DropsStateTheBoardDoesNotBack) {
  SearchBlock* block = FreshRootBlock();
  block->position.board[E1] = 0;
  block->position.board[F1] = kKing;
  block->position.board[H8] = 0;
  block->ply_status[0] = PlyStatus{E3, {3, 3}, 0};
  RebuildDerivedState(block);
  EXPECT_EQ(block->ply_status[0].castle_rights[1], 0);
  EXPECT_EQ(block->ply_status[0].castle_rights[0], 2);
  EXPECT_EQ(block->ply_status[0].ep_square, 0);
  EXPECT_EQ(block->position.king_square[1], F1);
}

}  // namespace
