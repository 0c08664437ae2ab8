// The index functions by binding number 2 * row + side.
#include "tablebase/index_functions.h"

// Splits the binding into a part and an offset by kBindingsPerPart; bindings 0 and 1 belong to row
// 0 and give null.
TablebaseIndexFunction IndexFunctionFor(int binding) {
  static const IndexFunctionPart* const parts[4] = {&kIndexFunctions0, &kIndexFunctions1, &kIndexFunctions2,
                                                    &kIndexFunctions3};
  if (binding < 2 || binding >= kBindingCount) return nullptr;
  return (*parts[binding / kBindingsPerPart])[binding % kBindingsPerPart];
}
