// The static evaluation.
#pragma once

// Builds the king-safety table from the personality values.
void BuildKingSafetyTable();
