// One quarter of the index functions, compiled in a file of its own so that
// the four quarters build side by side.
#pragma once

#include <utility>

#include "tablebase/index_evaluator.h"

template <int kPart, int... N>
constexpr IndexFunctionPart MakeIndexFunctionPart(std::integer_sequence<int, N...>) {
  constexpr int first = kPart * kBindingsPerPart;
  return {
      ((first + N < kBindingCount && kIndexBindings.entry[first + N < kBindingCount ? first + N : 0].present)
           ? &IndexForSide<(first + N < kBindingCount ? first + N : 0)>
           : nullptr)...};
}
