// Index functions of one quarter of the bindings.
#include "tablebase/index_functions_part.h"

const IndexFunctionPart kIndexFunctions0 =
    MakeIndexFunctionPart<0>(std::make_integer_sequence<int, kBindingsPerPart>{});
