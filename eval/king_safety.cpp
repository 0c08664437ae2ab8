#include "eval/eval.h"

// Placeholder until king safety is evaluated.
void BuildKingSafetyTable() {}
