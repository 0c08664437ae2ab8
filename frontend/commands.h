// Command handlers that the interpreter calls and that live with their
// subsystems. Each returns nothing the interpreter needs beyond having run.
#pragma once

#include "engine/search_block.h"

// Benchmark: the fixed positions searched to fixed depths; `adjustment`
// (-3..3) changes the depths.
void CommandBench(SearchBlock* block, int adjustment);
// Runs a test suite (EPD problem file) and prints the summary.
void CommandTest(SearchBlock* block, const char* file_name);
int RunEpdProblemFile(SearchBlock* block, const char* file_name);
// Evaluation symmetry test over the positions of a file.
void CommandEvtest(SearchBlock* block, const char* file_name);
// The "score" command: the term-by-term breakdown of the evaluation.
void CommandScore(SearchBlock* block);
void CommandAnalyze(SearchBlock* block);
void CommandEdit(SearchBlock* block);
