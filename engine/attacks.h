// Sliding-piece attack tables.
#pragma once

void BuildSliderAttackTables();
