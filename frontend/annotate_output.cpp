// The texts of the annotation output: variations, evaluation symbols, and
// the head, tail and board diagrams of the HTML and LaTeX files.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "engine/print.h"
#include "engine/settings.h"
#include "frontend/annotate.h"

namespace {

// The size counts the terminating zero, so an annotation text holds at most 4095 characters.
constexpr int kAnnotationLineSize = 4096;

// Bands of the evaluation symbols, from the view of white: the HTML text,
// the PGN NAG code and the LaTeX macro (chess12 names).
struct SymbolBand {
  const char* html;
  const char* nag;
  const char* latex;
};
// Each row ties together three spellings of one verdict, so ScoreToSymbol picks a band first and
// the output format afterwards.
constexpr SymbolBand kWhiteDecisive = {"+-", "$18", "\\wdecisive"};
constexpr SymbolBand kWhiteUpperHand = {"+/-", "$16", "\\wupperhand"};
constexpr SymbolBand kWhiteBetter = {"+=", "$14", "\\wbetter"};
constexpr SymbolBand kBlackDecisive = {"-+", "$19", "\\bdecisive"};
constexpr SymbolBand kBlackUpperHand = {"-/+", "$17", "\\bupperhand"};
constexpr SymbolBand kBlackBetter = {"=+", "$15", "\\bbetter"};
constexpr SymbolBand kEqual = {"=", "$10", "\\equal"};

// The letter of the man on a square: upper case white, lower case black,
// 0 for an empty square.
char ManLetter(int code) {
  // The index is the absolute piece code, 1 for a pawn up to 6 for a king; the blank at index 0
  // only keeps the letters aligned, since code 0 falls through to the final return.
  static constexpr char kLetters[] = " PNBRQK";
  if (code > 0) return kLetters[code];
  if (code < 0) return char(kLetters[-code] - 'A' + 'a');
  return 0;
}

// Appends to a text of kAnnotationLineSize bytes, cut when full.
__attribute__((format(printf, 3, 4))) void Append(char* text, size_t& used, const char* format, ...) {
  // With room left for the terminating zero alone, further text is dropped.
  if (used + 1 >= kAnnotationLineSize) return;
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(text + used, kAnnotationLineSize - used, format, args);
  va_end(args);
  if (n > 0) used += size_t(n);
  // vsnprintf returns the length the full text would have had, so after a cut `used` may pass the
  // end. Pulling it back to the last byte keeps `text + used` inside the buffer and the remaining
  // size positive on later calls.
  if (used >= kAnnotationLineSize) used = kAnnotationLineSize - 1;
}

}  // namespace

// The line is really played out on the board of `block`, because both the legality test and the
// SAN text depend on the position before each move; the moves are then taken back in reverse.
const char* BuildAnnotationLine(SearchBlock* block, int wtm, const PvRecord& line) {
  static char text[kAnnotationLineSize];
  size_t used = 0;
  // Without this, a call that appends nothing would return the text of the previous call.
  text[0] = 0;
  const bool numbers = (settings.display_mask & kPrintMoveNumbers) != 0;
  int number = game.move_number;
  if (numbers) {
    Append(text, used, " %d.", number);
    // With black to move at move 12 the text runs " 12. ... Nf6 13. Nf3": the first number comes
    // from here, later ones only before white moves.
    if (!wtm) Append(text, used, " ...");
  }
  const int pathl = line.pathl < kPlyArray ? line.pathl : kPlyArray - 1;
  // The moves are played from ply 1 on, so that ply must start with the status of the root, kept
  // at index 0.
  block->ply_status[1] = block->ply_status[0];
  int side = wtm;
  int made = 0;
  for (int ply = 1; ply < pathl && ply < kMaxPly; ply++) {
    const PackedMove move = line.moves[ply];
    // A line that does not fit the position (never from a finished search)
    // ends here rather than corrupting the board.
    if (!IsLegalRootMove(block, ply, side, move)) break;
    if (numbers && ply > 1 && side) Append(text, used, " %d.", number);
    // The SAN text must be made before the move is played, while the man still stands on its
    // origin square.
    Append(text, used, " %s", MoveToSan(block, move, ply, side));
    PlayMoveAtPly(block, ply, move, side);
    // Remembers the last ply actually played, so a line that breaks off at ply 3 takes back just
    // plies 2 and 1, and one that fails at once takes back none.
    made = ply;
    side = Flip(side);
    // A full move ends when the turn returns to white, so the number rises after black's move.
    if (side) number++;
  }
  for (int ply = made; ply >= 1; ply--) {
    // After the last move `side` is the opponent of the mover, so it is flipped before each
    // take-back.
    side = Flip(side);
    TakeBackMove(block, ply, line.moves[ply], side);
  }
  return text;
}

const char* ScoreToSymbol(int value, int wtm, int html, int latex) {
  // The bands are from white's view: a value of 80 with black to move becomes -80 and gives "-/+"
  // or $17.
  const int x = wtm ? value : -value;
  const SymbolBand* band = &kEqual;
  // The bounds are exclusive and tested from the outermost inwards: 150 is still the upper hand,
  // and -30 to 30 counts as equal.
  if (x > 150)
    band = &kWhiteDecisive;
  else if (x > 70)
    band = &kWhiteUpperHand;
  else if (x > 30)
    band = &kWhiteBetter;
  else if (x < -150)
    band = &kBlackDecisive;
  else if (x < -70)
    band = &kBlackUpperHand;
  else if (x < -30)
    band = &kBlackBetter;
  // LaTeX wins when both flags are set.
  if (latex) return band->latex;
  return html ? band->html : band->nag;
}

void WriteEscaped(FILE* out, const char* text, int format) {
  // Each character is looked at once and replacements go straight to the file, so the & of an
  // entity is not escaped again.
  for (const char* c = text; *c; c++) {
    const char* replacement = nullptr;
    if (format == kAnnotateHtml) {
      // clang-format off
      switch (*c) {
        case '&': replacement = "&amp;"; break;
        case '<': replacement = "&lt;"; break;
        case '>': replacement = "&gt;"; break;
        case '"': replacement = "&quot;"; break;
        default: break;
      }
      // clang-format on
    } else if (format == kAnnotateLatex) {
      // clang-format off
      switch (*c) {
        // A doubled backslash would be a line break in LaTeX, hence the named command.
        case '\\': replacement = "\\textbackslash{}"; break;
        case '{': replacement = "\\{"; break;
        case '}': replacement = "\\}"; break;
        case '$': replacement = "\\$"; break;
        case '&': replacement = "\\&"; break;
        case '#': replacement = "\\#"; break;
        // \^ and \~ are accent commands; the empty braces give them an argument, so the accent
        // does not land on the next character.
        case '^': replacement = "\\^{}"; break;
        case '_': replacement = "\\_"; break;
        case '%': replacement = "\\%"; break;
        case '~': replacement = "\\~{}"; break;
        default: break;
      }
      // clang-format on
    }
    if (replacement)
      fputs(replacement, out);
    else
      fputc(*c, out);
  }
}

void WriteHtmlHead(const char* title, FILE* out) {
  fprintf(out, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"\n");
  fprintf(out, "          \"http://www.w3.org/TR/REC-html40/loose.dtd\">\n");
  fprintf(out, "<HTML>\n");
  fprintf(out, "<HEAD><TITLE>");
  WriteEscaped(out, title, kAnnotateHtml);
  fprintf(out, "</TITLE>\n");
  fprintf(out, "<LINK rev=\"made\" href=\"mailto:zabrel@example.org\"></HEAD>\n");
  fprintf(out, "<BODY BGColor=\"#ffffff\" text=\"#000000\" link=\"#0000ee\" vlink=\"#551a8b\">\n");
}

// Closes the BODY and HTML elements that WriteHtmlHead leaves open, so it belongs after all other
// output.
void WriteHtmlTail(FILE* out) {
  fprintf(out, "</BODY>\n");
  fprintf(out, "</HTML>\n");
}

void WriteHtmlDiagram(const SearchBlock* block, int wtm, FILE* out) {
  static constexpr const char* kWhiteCodes[] = {"", "wp", "wn", "wb", "wr", "wq", "wk"};
  static constexpr const char* kBlackCodes[] = {"", "bp", "bn", "bb", "br", "bq", "bk"};
  static constexpr const char* kWhiteAlt[] = {"", "P", "N", "B", "R", "Q", "K"};
  static constexpr const char* kBlackAlt[] = {"", "*P", "*N", "*B", "*R", "*Q", "*K"};
  fprintf(out, "<br>\n");
  fprintf(out, "<TABLE Border=1 CellSpacing=0 CellPadding=0>\n\n");
  // Rank 7 comes first, so white's side is at the bottom whoever is to move.
  for (int rank = 7; rank >= 0; rank--) {
    fprintf(out, "<TR>\n");
    for (int file = 0; file < 8; file++) {
      const int code = block->position.board[rank * 8 + file];
      // An even sum is a dark square, as for the corner at rank 0, file 0.
      const char* colour = (rank + file) % 2 ? "w" : "b";
      const char* man = code > 0 ? kWhiteCodes[code] : code < 0 ? kBlackCodes[-code] : "sq";
      const char* alt = code > 0 ? kWhiteAlt[code] : code < 0 ? kBlackAlt[-code] : " ";
      char image[32];
      // The name joins square colour and man: a white knight on rank 0, file 6 gives
      // "bitmaps/bwn.gif", an empty square beside it on file 7 "bitmaps/wsq.gif".
      snprintf(image, sizeof image, "bitmaps/%s%s.gif", colour, man);
      fprintf(out, "<TD><IMG ALT=\"%s\" SRC=\"%s\"></TD>\n", alt, image);
    }
    fprintf(out, "</TR>\n\n");
  }
  fprintf(out, "</TABLE>\n");
  fprintf(out, wtm ? "<H2>White to move.</H2>\n" : "<H2>Black to move.</H2>\n");
  fprintf(out, "<BR>\n");
}

void WriteLatexHead(FILE* out) {
  static constexpr const char* kLines[] = {
      "\\documentclass[12pt,twocolumn]{article}",
      "% This is a LaTeX file generated by Zabrel ",
      "% You must have the \"chess12\" package to typeset this file.",
      "",
      "\\usepackage{times}",
      "\\usepackage{a4wide}",
      "\\usepackage{chess}",
      "\\usepackage{bdfchess}",
      "\\usepackage[T1]{fontenc}",
      "",
      "\\setlength{\\columnsep}{7mm}",
      "\\setlength{\\parindent}{0pt}",
      "",
      "% Macros for variations and diagrams:",
      "\\newenvironment{mainline}[2]{\\bf\\newcommand{\\result}{#1}%",
      "\\newcommand{\\commentator}{#2}\\begin{chess}}%",
      "{\\end{chess}\\finito{\\result}{\\commentator}}",
      "\\newenvironment{variation}{[\\begingroup\\rm\\ignorespaces}%",
      "{\\endgroup]\\ignorespaces\\newline}",
      "\\newcommand{\\finito}[2]{{\\bf\\hfill#1\\hfill[#2]\\par}}",
      "\\setlength{\\parindent}{0pt}",
      "\\newenvironment{diagram}{\\begin{nochess}}{$$\\showboard$$\\end{nochess}}",
  };
  // The lines go through %s because they contain percent signs, which would be read as conversions
  // in a format string.
  for (const char* line : kLines) fprintf(out, "%s\n", line);
  fprintf(out, "\n\n\\begin{document}\n\n");
}

void WriteLatexTail(FILE* out) { fprintf(out, "\n\n\\end{document}\n"); }

void WriteLatexDiagram(const SearchBlock* block, int wtm, FILE* out) {
  fprintf(out, "\\begin{diagram}\n\\board\n");
  for (int rank = 7; rank >= 0; rank--) {
    char row[9];
    for (int file = 0; file < 8; file++) {
      const char letter = ManLetter(block->position.board[rank * 8 + file]);
      // Empty dark squares are written as * and empty light ones as blanks, so an empty rank 3
      // becomes " * * * *".
      row[file] = letter ? letter : (rank + file) % 2 ? ' ' : '*';
    }
    row[8] = 0;
    fprintf(out, "   {%s}\n", row);
  }
  // Ending the environment is what prints the board: WriteLatexHead defines `diagram` with
  // \showboard in its closing part, so that preamble must be in the same document.
  fprintf(out, "\\end{diagram}\n");
  fprintf(out, "\\begin{center} \\begin{nochess}\n  {\\small ");
  fprintf(out, wtm ? "White to move.\n" : "Black to move.\n");
  fprintf(out, "}\n \\end{nochess}\\end{center} \n\n");
  fprintf(out, "\n");
}
