// Annotating the games of a PGN file ("annotate", "annotateh",
// "annotatet"): the variation and symbol texts and the HTML and LaTeX
// writers that CommandAnnotate uses.
#pragma once

#include <cstdio>

#include "engine/search_block.h"

enum AnnotateFormat : int { kAnnotateText = 0, kAnnotateHtml = 1, kAnnotateLatex = 2 };

// The moves of `line` (plies 1 to pathl - 1) in SAN for `wtm` to move at
// the root of `block`, with move numbers when the display mask shows them.
// The position is left as it was. The text lives in a static buffer that
// the next call overwrites.
const char* BuildAnnotationLine(SearchBlock* block, int wtm, const PvRecord& line);

// The evaluation symbol of `value` (from the view of `wtm`): the HTML text
// with `html`, the LaTeX macro with `latex`, else the PGN NAG code.
const char* ScoreToSymbol(int value, int wtm, int html, int latex);

// Writes `text` so that the output format shows it literally: in HTML the
// characters & < > " become entities, in LaTeX the special characters
// \ { } $ & # ^ _ % ~ are escaped; plain text is written as it is.
void WriteEscaped(FILE* out, const char* text, int format);

void WriteHtmlHead(const char* title, FILE* out);
void WriteHtmlTail(FILE* out);
void WriteHtmlDiagram(const SearchBlock* block, int wtm, FILE* out);
void WriteLatexHead(FILE* out);
void WriteLatexTail(FILE* out);
void WriteLatexDiagram(const SearchBlock* block, int wtm, FILE* out);
