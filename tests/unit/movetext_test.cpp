// Move text: SAN round trip over real games, and the readers' edge cases.
#include "engine/movetext.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/makemove.h"
#include "engine/settings.h"
#include "test_support.h"

namespace {

struct Game {
  std::string fen;  // empty for the normal start
  std::vector<std::string> moves;
};

// Strips tags, comments, variations, move numbers, NAGs and results.
std::vector<Game> ReadGames(const std::string& path) {
  // An unreadable file yields an empty text and so no games; the count check in the round-trip
  // test catches that.
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  std::vector<Game> games;
  Game game;
  // Set by the first move of a game. A tag met while it is set starts the next game, so a run of
  // tag lines stays with one game.
  bool in_moves = false;
  int depth = 0;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '[' && depth == 0) {
      size_t end = text.find('\n', i);
      std::string tag = text.substr(i, end - i);
      if (in_moves) {
        games.push_back(game);
        game = Game{};
        in_moves = false;
      }
      // The prefix is six characters long and the last quote ends the value: in [FEN "abc"] that
      // quote is at index 9, so three characters are taken.
      if (tag.rfind("[FEN \"", 0) == 0) game.fen = tag.substr(6, tag.rfind('"') - 6);
      i = end == std::string::npos ? text.size() : end;
    } else if (c == '{') {
      // Skipped in one jump at any depth, so parentheses inside a comment do not disturb the
      // nesting count.
      i = text.find('}', i) + 1;
    } else if (c == ';') {
      i = text.find('\n', i);
    } else if (c == '(') {
      depth++, i++;
    } else if (c == ')') {
      depth--, i++;
    } else if (isspace(static_cast<unsigned char>(c))) {
      i++;
    } else {
      size_t end = i;
      while (end < text.size() && !isspace(static_cast<unsigned char>(text[end])) && text[end] != '(' &&
             text[end] != ')' && text[end] != '{')
        end++;
      std::string token = text.substr(i, end - i);
      i = end;
      // The token is consumed before this test, so moves inside a variation are passed over
      // without being stored.
      if (depth > 0) continue;
      size_t digits = 0;
      while (digits < token.size() && isdigit(static_cast<unsigned char>(token[digits]))) digits++;
      // Digits go only when a dot follows: "12.e4" becomes "e4" and "3..." becomes empty, while
      // "1-0" and "1/2-1/2" stay whole for the result test below.
      if (digits > 0 && digits < token.size() && token[digits] == '.') {
        while (digits < token.size() && token[digits] == '.') digits++;
        token = token.substr(digits);
      }
      if (token.empty() || token[0] == '$' || token == "1-0" || token == "0-1" || token == "1/2-1/2" ||
          token == "*")
        continue;
      in_moves = true;
      game.moves.push_back(token);
    }
  }
  if (in_moves) games.push_back(game);
  return games;
}

// Removes trailing "!" and "?" only, so "Nf3+!?" becomes "Nf3+" and the check mark is still
// compared.
std::string WithoutAnnotation(std::string s) {
  while (!s.empty() && (s.back() == '!' || s.back() == '?')) s.pop_back();
  return s;
}

TEST(MoveText, SanRoundTripOverRealGames) {
  std::vector<Game> games = ReadGames(TestDataPath("pgn/capablanca.pgn"));
  // Without a minimum, a missing or misread file would let the loop below pass with nothing
  // tested.
  ASSERT_GT(games.size(), 500u);
  int moves = 0;
  for (size_t g = 0; g < games.size(); g++) {
    SearchBlock* block = FreshRootBlock();
    if (!games[g].fen.empty()) {
      ASSERT_EQ(SetUpFen(block, games[g].fen.c_str()), 0);
    }
    // Read after any FEN is set up, because a game may start with black to move. Here game is the
    // engine's global, not a Game record.
    int side = game.wtm;
    const std::vector<std::string>& tokens = games[g].moves;
    for (size_t i = 0; i < tokens.size(); i++) {
      const std::string& token = tokens[i];
      // The raw token goes in, annotation and all. The asserts stop at the first failure because
      // later moves would be read from a wrong position.
      PackedMove move = ParseMoveText(block, token.c_str(), 0, side, 0, 0);
      ASSERT_NE(move, 0u) << "game " << g + 1 << " move " << token;
      std::string expected = WithoutAnnotation(token), san = MoveToSan(block, move, 0, side);
      // Some records mark a final mate as a mere check.
      if (i + 1 == tokens.size() && expected.back() == '+' && san.back() == '#') expected.back() = '#';
      ASSERT_EQ(san, expected) << "game " << g + 1;
      PlayMoveAtRoot(block, move, side);
      side ^= 1;
      moves++;
    }
  }
  EXPECT_GT(moves, 40000);
}

// Runs the reader with standard output captured, so that its complaint can be compared through
// out, or is dropped when out is null.
PackedMove Parse(SearchBlock* block, const char* text, int side = 1, std::string* out = nullptr) {
  testing::internal::CaptureStdout();
  PackedMove m = ParseMoveText(block, text, 0, side, 0, 0);
  std::string printed = testing::internal::GetCapturedStdout();
  if (out) *out = printed;
  return m;
}

TEST(MoveText, ReadersAcceptEveryForm) {
  SearchBlock* block = FreshRootBlock();
  const PackedMove e4 = PackMove(E2, E4, kPawn);
  for (const char* text : {"e4", "e2e4", "e2-e4", "Pe4", "e4!?", "e2e4 "})
    EXPECT_EQ(Parse(block, text), e4) << text;
  std::string out;
  // e5 has the form of a move but no white pawn reaches it; Zz9 has no such form. The two get
  // different messages.
  EXPECT_EQ(Parse(block, "e5", 1, &out), 0u);
  EXPECT_EQ(out, "Illegal move: e5\n");
  EXPECT_EQ(Parse(block, "Zz9", 1, &out), 0u);
  EXPECT_EQ(out, "Illegal move (unrecognizable): Zz9\n");
  EXPECT_EQ(Parse(block, "Ng1-f3"), PackMove(G1, F3, kKnight));
  // Words are no moves, even when their last letter is a file with a single
  // pawn move to it (the e-pawn of "exclude", the d-pawn of "bad").
  for (const char* word : {"exclude", "include", "pause", "lift", "hover", "1ae4", "e2x-e4"}) {
    EXPECT_EQ(Parse(block, word, 1, &out), 0u) << word;
    EXPECT_EQ(out, std::string("Illegal move (unrecognizable): ") + word + "\n") << word;
  }
  EXPECT_EQ(Parse(block, "e2e4+", 1, &out), 0u);  // "+" is no promotion piece
  // The caller's text is left as it was.
  char text[] = "Nf3!?";
  EXPECT_EQ(ParseMoveText(block, text, 0, 1, 1, 0), PackMove(G1, F3, kKnight));
  EXPECT_STREQ(text, "Nf3!?");
  // A text longer than any move is no move, and nothing is read past it.
  std::string long_text(5000, 'a');
  EXPECT_EQ(Parse(block, long_text.c_str(), 1, &out), 0u);
  EXPECT_EQ(Parse(block, "", 1, &out), 0u);
  EXPECT_EQ(out, "");
}

TEST(MoveText, CastlingPromotionAndAmbiguity) {
  SearchBlock* block = FreshRootBlock();
  // One position serves all the cases up to the next FEN: white may castle short, the knights on
  // b1 and f3 both reach d2, and the e7 pawn can promote.
  ASSERT_EQ(SetUpFen(block, "r6r/4P1k1/8/8/8/5N2/8/RN2K2R w KQ -"), 0);
  const PackedMove short_castle = PackMove(E1, G1, kKing);
  for (const char* text : {"O-O", "o-o", "0-0", "O-O+", "O-O#"})
    EXPECT_EQ(Parse(block, text), short_castle) << text;
  EXPECT_EQ(Parse(block, "O-O-O"), 0u);  // b1 is occupied
  std::string out;
  EXPECT_EQ(Parse(block, "Nd2", 1, &out), 0u);
  EXPECT_EQ(out, "Illegal move (ambiguous): Nd2\n");
  EXPECT_STREQ(MoveToSan(block, PackMove(B1, D2, kKnight), 0, 1), "Nbd2");
  EXPECT_STREQ(MoveToSan(block, PackMove(F3, D2, kKnight), 0, 1), "Nfd2");
  const PackedMove queen = PackMove(E7, E8, kPawn, 0, kQueen);
  for (const char* text : {"e8=Q", "e8Q", "e8q", "e7e8q", "e7e8=q"})
    EXPECT_EQ(Parse(block, text), queen) << text;
  EXPECT_EQ(Parse(block, "e8", 1, &out), 0u);
  EXPECT_EQ(out, "Illegal move (ambiguous): e8\n");
  EXPECT_EQ(Parse(block, "e7e8", 1, &out), 0u);
  EXPECT_EQ(out, "Illegal move: e7e8\n");
  // Both knights stand on the c-file, so the file letter cannot tell them apart and the rank digit
  // is used.
  ASSERT_EQ(SetUpFen(block, "4k3/8/8/2N5/8/2N5/8/4K3 w - -"), 0);
  EXPECT_STREQ(MoveToSan(block, PackMove(C3, E4, kKnight), 0, 1), "N3e4");
  ASSERT_EQ(SetUpFen(block, "r3k2r/8/8/8/8/8/8/3K4 b kq -"), 0);
  EXPECT_EQ(Parse(block, "O-O-O", 0), PackMove(E8, C8, kKing));
  EXPECT_STREQ(MoveToSan(block, PackMove(E8, C8, kKing), 0, 0), "O-O-O+");
}

TEST(MoveText, PawnAndBishopLetters) {
  SearchBlock* block = FreshRootBlock();
  ASSERT_EQ(SetUpFen(block, "4k3/8/8/8/8/2p5/1P1B4/4K3 w - -"), 0);
  // A pawn on b2 and a bishop on d2 can both take on c3, so the letter's case decides.
  EXPECT_EQ(Parse(block, "bxc3"), PackMove(B2, C3, kPawn, kPawn));
  EXPECT_EQ(Parse(block, "Bxc3"), PackMove(D2, C3, kBishop, kPawn));
  ASSERT_EQ(SetUpFen(block, "4k3/8/8/8/8/8/8/4KB2 w - -"), 0);
  // White has no pawns here, so the lower-case b is taken as the bishop.
  EXPECT_EQ(Parse(block, "bb5"), PackMove(F1, B5, kBishop));
}

TEST(MoveText, CheckMarksAndLongForm) {
  SearchBlock* block = FreshRootBlock();
  ASSERT_EQ(SetUpFen(block, "6k1/5ppp/8/8/8/8/8/R3K3 w - -"), 0);
  // Both names hold the same move; the position decides the mark. Without the h7 pawn the king can
  // step to h7, which turns mate into check.
  const PackedMove mate = PackMove(A1, A8, kRook), check = PackMove(A1, A8, kRook);
  EXPECT_STREQ(MoveToSan(block, mate, 0, 1), "Ra8#");
  ASSERT_EQ(SetUpFen(block, "6k1/5pp1/8/8/8/8/8/R3K3 w - -"), 0);
  EXPECT_STREQ(MoveToSan(block, check, 0, 1), "Ra8+");
  // The long form drops the check mark. The switch is global and is put back below, or later tests
  // would print long forms too.
  settings.long_algebraic_output = 1;
  EXPECT_STREQ(MoveToSan(block, check, 0, 1), "Ra1a8");
  EXPECT_STREQ(MoveToSan(block, PackMove(E1, D2, kKing), 0, 1), "Ke1d2");
  settings.long_algebraic_output = 0;
  EXPECT_STREQ(MoveToSan(block, 0, 0, 1), "null");
  EXPECT_STREQ(MoveToSan(block, PackMove(E1, D2, kKing), 0, 1), "Kd2");
}

TEST(MoveText, ScratchListIsTakenAsLegal) {
  SearchBlock* block = FreshRootBlock();
  // A zero entry must be stepped over; it neither matches nor ends the search.
  scratch_moves[0] = 0;
  scratch_moves[1] = PackMove(G8, F6, kKnight);
  scratch_move_count = 2;
  EXPECT_EQ(ParseMoveText(block, "Nf6", 0, 0, 1, 1), PackMove(G8, F6, kKnight));
  // Black could play e5 on the board. It is refused because the list lacks it, so the list decides
  // rather than the position.
  EXPECT_EQ(ParseMoveText(block, "e5", 0, 0, 1, 1), 0u);
  EXPECT_EQ(ParseMoveText(block, "g8f6", 0, 0, 1, 1), PackMove(G8, F6, kKnight));
  scratch_move_count = 0;
}

}  // namespace
