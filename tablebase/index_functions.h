// The 880 index functions: IndexForSide<2 * row + side> evaluates the
// binding of that row and side (index_bindings.h) in straight-line code.
// The catalog takes them from IndexFunctionFor; the names Index<Row>White
// and Index<Row>Black reach the same functions.
#pragma once

#include <array>

#include "tablebase/catalog.h"
#include "tablebase/index_bindings.h"

// The index function of binding 2 * row + side; NULL for row 0.
TablebaseIndexFunction IndexFunctionFor(int binding);

// The functions are compiled in four parts of this many bindings each.
constexpr int kBindingsPerPart = (kBindingCount + 3) / 4;
using IndexFunctionPart = std::array<TablebaseIndexFunction, kBindingsPerPart>;
extern const IndexFunctionPart kIndexFunctions0, kIndexFunctions1, kIndexFunctions2, kIndexFunctions3;

template <int N>
uint64_t IndexForSide(const int32_t* first_list, const int32_t* second_list, int32_t ep_square,
                      int32_t invert);

#define ZABREL_TABLE_ROW(number, Name)                                                      \
  inline constexpr TablebaseIndexFunction Index##Name##White = &IndexForSide<2 * (number)>; \
  inline constexpr TablebaseIndexFunction Index##Name##Black = &IndexForSide<2 * (number) + 1>;
#include "tablebase/table_row_list.h"
#undef ZABREL_TABLE_ROW
