// Registration of the tablebase files found in a list of directories.
#pragma once

#include <cstdint>

// Registers every part file found under `path_list` (directories separated
// by ",", ";" or ":"; NULL registers nothing) and returns the largest
// number of men among the registered tables: 0, 3, 4, 5 or 6. A file that
// is broken or of the wrong size is reported and left out; so is one that
// is there but cannot be opened, its reason said once per set-up.
int SetUpTablebases(const char* path_list);
bool RegisterTableSide(const char* directory, int row, int side);
bool RegisterTablePart(const char* directory, int row, int side, int part);
// True when the part's size fits the catalog (else reported).
bool VerifyPartSize(int row, int side, int part, uint64_t entries, const char* path);
// The number of parts of a side.
int PartCountOf(int row, int side);

struct TablebaseRegistry {
  int32_t compressed_parts = 0;  // compressed part files registered since start
};
extern TablebaseRegistry tablebase_registry;
