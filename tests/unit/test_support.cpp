#include "test_support.h"

#include "engine/attacks.h"
#include "engine/bitboards.h"
#include "engine/keys.h"

void BuildEngineTablesForTests() {
  static bool built = false;
  if (built) return;
  BuildBitMasks();
  BuildSliderAttackTables();
  BuildRayTables();
  BuildNeighbourMasks();
  BuildKeyTables();
  built = true;
}

std::string TestDataPath(const std::string& relative) { return std::string(ZABREL_TESTDATA) + "/" + relative; }
