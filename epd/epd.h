// The commands whose words begin with "epd".
#pragma once

// Starts the EPD command layer.
void GlueStartUp();
