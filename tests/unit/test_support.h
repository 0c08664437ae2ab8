// Shared set-up for unit tests: the engine's tables built once.
#pragma once

#include <string>

// Builds the bit, slider and key tables (idempotent).
void BuildEngineTablesForTests();

// Path of a file under the test data folder.
std::string TestDataPath(const std::string& relative);
