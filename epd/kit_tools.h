// The kit's file tools over EPD files: normalisation, repair of move
// operations, purging an operation, scoring an analysis file and counting
// move paths. Each reads file1 and writes file2 line by line, skips blank
// lines, and stops at the first line that is no EPD record (with a
// message). Each returns 1 on success, 0 on failure.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "epd/kit_epd.h"

namespace kit {

// Reads one line of at most kMaxRecordLine characters (without its line
// end). 1 a line, 0 the end of the file, -1 a longer line (skipped).
int ReadRecordLine(FILE* file, std::string* line);

// Opens a file for reading that must be a regular file, with a message
// when it cannot be; null then.
FILE* OpenInputFile(const char* name);
// Opens a file for writing ("w") beside the open `input`; refuses, with a
// message, when it is the input file itself under any name, so that the
// input is never emptied.
FILE* OpenOutputFile(const char* name, FILE* input, const char* input_name);

int NormalizeFile(const char* input, const char* output);
int RepairFile(const char* input, const char* output);
int PurgeOperationFile(const char* opcode, const char* input, const char* output);

// The deepest depth the enumeration accepts.
constexpr int kMaxEnumerationDepth = 12;
// Counts the leaves at `depth` for every record; writes acd, acn and acs.
int EnumerateFile(int depth, const char* input, const char* output, uint64_t* total);

struct ScoreSums {
  int64_t acd = 0, acn = 0, acs = 0;
};

struct ScoreReport {
  bool has_acd = false, has_acn = false, has_acs = false;
  int64_t total = 0, solved = 0, unsolved = 0;
  ScoreSums all, solve, unsol;
};

// Scores an analysis file: a record is solved when the first move of its
// "pv" (or its "sm") is among its "bm" moves and not among its "am" moves.
int ScoreFile(const char* input, ScoreReport* report);

// The move operations whose operands are moves in the record's position
// (am, bm, pm, sm) and lines of moves (pv, sv).
bool IsMoveOperation(const std::string& opcode);
bool IsLineOperation(const std::string& opcode);

// Rewrites the move operations of a record in SAN; operands that name no
// legal move stay as they are (and end a line of moves).
void RepairRecord(EpdRecord* record);

}  // namespace kit
