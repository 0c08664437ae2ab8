#include "engine/attacks.h"

// Placeholder until the slider tables are built.
void BuildSliderAttackTables() {}
