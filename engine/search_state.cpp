/*
 * Defines the single search settings and state objects that search threads share.
 */
#include "engine/search_state.h"

SearchParameters search_params;
SearchState search;
