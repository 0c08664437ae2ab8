/*
 * Checks how annotations are written out: the symbol chosen for a score, the escaping of text for
 * each output format, and the printing of a line of moves. The first two compare returned or
 * captured strings with fixed ones. The last needs a real position, so it parses and plays the
 * moves on a search block, takes them back, and only then asks for the text. It also changes the
 * shared `settings` and `game` objects.
 */
#include "frontend/annotate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/makemove.h"
#include "engine/movetext.h"
#include "engine/print.h"
#include "engine/settings.h"
#include "test_support.h"

namespace {

// The evaluation symbols by band, for both sides: the value is taken from
// the view of the side it is given for.
TEST(ScoreToSymbol, BandsForEachOutput) {
  struct Case {
    int value;
    int wtm;
    const char* nag;
    const char* html;
    const char* latex;
  };
  // The values sit on both sides of each limit, which belongs to the weaker band: 150 is still $16
  // and 151 is $18. With wtm 0 the sign turns round, so 151 gives $19.
  const Case cases[] = {
      {151, 1, "$18", "+-", "\\wdecisive"},   {150, 1, "$16", "+/-", "\\wupperhand"},
      {71, 1, "$16", "+/-", "\\wupperhand"},  {70, 1, "$14", "+=", "\\wbetter"},
      {31, 1, "$14", "+=", "\\wbetter"},      {30, 1, "$10", "=", "\\equal"},
      {-30, 1, "$10", "=", "\\equal"},        {-31, 1, "$15", "=+", "\\bbetter"},
      {-71, 1, "$17", "-/+", "\\bupperhand"}, {-151, 1, "$19", "-+", "\\bdecisive"},
      {151, 0, "$19", "-+", "\\bdecisive"},   {-151, 0, "$18", "+-", "\\wdecisive"},
      {40, 0, "$15", "=+", "\\bbetter"},      {30, 0, "$10", "=", "\\equal"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(ScoreToSymbol(c.value, c.wtm, 0, 0), c.nag) << c.value << " " << c.wtm;
    EXPECT_STREQ(ScoreToSymbol(c.value, c.wtm, 1, 0), c.html) << c.value << " " << c.wtm;
    EXPECT_STREQ(ScoreToSymbol(c.value, c.wtm, 0, 1), c.latex) << c.value << " " << c.wtm;
  }
}

// The stream must be closed before `buffer` and `size` are read, as only a flush or close brings
// them up to date. The buffer is then ours to free, after the string has copied it.
std::string Escaped(const char* text, int format) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  WriteEscaped(out, text, format);
  fclose(out);
  std::string result(buffer, size);
  free(buffer);
  return result;
}

// Text from a game file cannot turn into markup or TeX commands.
TEST(WriteEscaped, MarkupAndTexCharactersAreShownLiterally) {
  EXPECT_EQ(Escaped("<script>\"a\" & b</script>", kAnnotateHtml),
            "&lt;script&gt;&quot;a&quot; &amp; b&lt;/script&gt;");
  // The braces added after `\textbackslash` must stay bare while those from the text are escaped,
  // so the output cannot be run through the escaping twice.
  EXPECT_EQ(Escaped("\\input{x} 100% $a_b^c$ #1 ~ &", kAnnotateLatex),
            "\\textbackslash{}input\\{x\\} 100\\% \\$a\\_b\\^{}c\\$ \\#1 \\~{} \\&");
  EXPECT_EQ(Escaped("<a> \\input %", kAnnotateText), "<a> \\input %");
}

// A line from a set-up position: SAN of each move at its ply, numbers
// before white's moves (and "..." when black begins), the position left as
// it was; without the move-number bit only the moves.
TEST(BuildAnnotationLine, NumbersAndMovesOfALine) {
  // A null move ends a line shorter than four.
  struct Case {
    const char* fen;
    int wtm;
    const char* moves[4];
    int mask;
    const char* expected;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
       1,
       {"e4", "e5", "Nf3", "Nc6"},
       0xcff,
       " 1. e4 e5 2. Nf3 Nc6"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
       0,
       {"e5", "Nf3", "Nc6", "Bb5"},
       0xcff,
       " 1. ... e5 2. Nf3 Nc6 3. Bb5"},
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", 1, {"Rd8", nullptr}, 0xcff, " 1. Rd8#"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
       1,
       {"d4", "d5", "c4", nullptr},
       0xcff & ~kPrintMoveNumbers,
       " d4 d5 c4"},
  };
  for (const Case& c : cases) {
    SearchBlock* block = FreshRootBlock();
    ASSERT_EQ(SetUpFen(block, c.fen), 0) << c.fen;
    const BoardPosition before = block->position;
    PvRecord line = {};
    int side = c.wtm;
    int ply = 1;
    block->ply_status[1] = block->ply_status[0];
    for (const char* text : c.moves) {
      if (!text) break;
      PackedMove move = ParseMoveText(block, text, ply, side, 1, 0);
      ASSERT_NE(move, 0u) << text;
      line.moves[ply] = move;
      // Each move is played at once because the next text is parsed in the position it leads to.
      PlayMoveAtPly(block, ply, move, side);
      side ^= 1;
      ply++;
    }
    // Moves come back in reverse order, and `side` is flipped first so that it names the side that
    // made the move.
    for (int p = ply - 1; p >= 1; p--) {
      side ^= 1;
      TakeBackMove(block, p, line.moves[p], side);
    }
    // `ply` is one past the last move here, so four moves give 5.
    line.pathl = uint8_t(ply);
    const int saved_mask = settings.display_mask;
    settings.display_mask = c.mask;
    game.move_number = 1;
    EXPECT_STREQ(BuildAnnotationLine(block, c.wtm, line), c.expected);
    settings.display_mask = saved_mask;
    // `before` was copied ahead of the first move, so this covers both the moves taken back above
    // and the call that built the text.
    EXPECT_EQ(block->position.hash_key, before.hash_key);
    EXPECT_EQ(memcmp(block->position.board, before.board, sizeof before.board), 0);
  }
}

}  // namespace
