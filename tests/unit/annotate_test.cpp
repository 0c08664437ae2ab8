#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "frontend/annotate.h"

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
  const Case cases[] = {
      {151, 1, "$18", "+-", "\\wdecisive"},    {150, 1, "$16", "+/-", "\\wupperhand"},
      {71, 1, "$16", "+/-", "\\wupperhand"},   {70, 1, "$14", "+=", "\\wbetter"},
      {31, 1, "$14", "+=", "\\wbetter"},       {30, 1, "$10", "=", "\\equal"},
      {-30, 1, "$10", "=", "\\equal"},         {-31, 1, "$15", "=+", "\\bbetter"},
      {-71, 1, "$17", "-/+", "\\bupperhand"},  {-151, 1, "$19", "-+", "\\bdecisive"},
      {151, 0, "$19", "-+", "\\bdecisive"},    {-151, 0, "$18", "+-", "\\wdecisive"},
      {40, 0, "$15", "=+", "\\bbetter"},       {30, 0, "$10", "=", "\\equal"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(ScoreToSymbol(c.value, c.wtm, 0, 0), c.nag) << c.value << " " << c.wtm;
    EXPECT_STREQ(ScoreToSymbol(c.value, c.wtm, 1, 0), c.html) << c.value << " " << c.wtm;
    EXPECT_STREQ(ScoreToSymbol(c.value, c.wtm, 0, 1), c.latex) << c.value << " " << c.wtm;
  }
}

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
  EXPECT_EQ(Escaped("\\input{x} 100% $a_b^c$ #1 ~ &", kAnnotateLatex),
            "\\textbackslash{}input\\{x\\} 100\\% \\$a\\_b\\^{}c\\$ \\#1 \\~{} \\&");
  EXPECT_EQ(Escaped("<a> \\input %", kAnnotateText), "<a> \\input %");
}

}  // namespace
