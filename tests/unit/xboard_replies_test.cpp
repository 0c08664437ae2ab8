// Which unknown words an xboard interface sent are taken for moves (and so
// answered as illegal moves, not as unknown commands).
#include "frontend/xboard_replies.h"

#include <gtest/gtest.h>

namespace {

struct MoveTextCase {
  const char* token;
  bool move;
};

TEST(XboardReplies, TellsMoveTextFromOtherWords) {
  const MoveTextCase cases[] = {
      // clang-format off
      // Standard algebraic moves, with disambiguation, captures and marks.
      {"e4", true}, {"Nf3", true}, {"exd5", true}, {"Nbd7", true}, {"R1e2", true},
      {"Qa1xb2", true}, {"Kxe2#", true}, {"Qh4+", true}, {"e4!?", true}, {"e:d5", true},
      // Coordinate moves and promotions in every spelling.
      {"e2e4", true}, {"e2-e4", true}, {"Ng1-f3", true}, {"e8=Q", true}, {"e8Q", true},
      {"e7e8q", true}, {"a8b", true}, {"axb8=N+", true},
      // Castling with O, o or 0.
      {"O-O", true}, {"0-0-0", true}, {"o-o", true}, {"O-O-O+", true},
      // Not moves: commands, squares off the board, broken texts.
      {"", false}, {"new", false}, {"go", false}, {"quit", false}, {"hard", false}, {"otim", false},
      {"e9", false}, {"i4", false}, {"Nf", false}, {"b8=K", false}, {"e8=", false}, {"O-O-O-O", false},
      {"O-", false}, {"e2e4e5", false}, {"Kk2", false}, {"12", false}, {"+e4", false}, {"e4 ", false},
      // clang-format on
  };
  for (const MoveTextCase& c : cases) EXPECT_EQ(LooksLikeMoveText(c.token), c.move) << '"' << c.token << '"';
}

}  // namespace
