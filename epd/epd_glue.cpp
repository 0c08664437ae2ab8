#include "epd/epd.h"

// Placeholder until the EPD command layer exists.
void GlueStartUp() {}
