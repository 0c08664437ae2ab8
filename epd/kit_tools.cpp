// The kit's EPD file tools.
#include "epd/kit_tools.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "engine/regular_file.h"
#include "epd/kit_san.h"

namespace kit {
namespace {

// A record reader over an open file that numbers its lines and reports
// the first one that is no EPD record.
struct RecordReader {
  FILE* file;
  const char* name;
  // Counts physical lines, blank and over-long ones included, so a message gives the number a text
  // editor shows.
  long line_number = 0;

  // 1 a record, 0 the end, -1 a fault (reported).
  int Next(EpdRecord* record) {
    std::string line, error;
    while (true) {
      int status = ReadRecordLine(file, &line);
      if (status == 0) return 0;
      // Counted before the length, blank and syntax tests, so whichever of them ends the pass
      // names the right line.
      line_number++;
      if (status < 0) {
        printf("EPD Kit: line %ld of %s is longer than %d characters\n", line_number, name,
               int(kMaxRecordLine));
        return -1;
      }
      if (Tokenize(line).empty()) continue;
      if (!ParseEpdRecord(line, record, &error)) {
        printf("EPD Kit: line %ld of %s is no EPD record: %s\n", line_number, name, error.c_str());
        return -1;
      }
      return 1;
    }
  }
};

// Must run before the next call of Next, while line_number still belongs to this record.
bool PositionPlayable(const EpdRecord& record, const RecordReader& reader) {
  std::string fault = RecordPositionFault(record);
  if (fault.empty()) return true;
  printf("EPD Kit: line %ld of %s holds an impossible position: %s\n", reader.line_number, reader.name,
         fault.c_str());
  return false;
}

// Runs `each` on every record of input, writing what it leaves to output.
template <typename Each>
int TransformFile(const char* input, const char* output, Each each) {
  // The input is opened first: when that fails the output is never touched, and OpenOutputFile
  // needs the open input to compare against.
  FILE* in = OpenInputFile(input);
  if (!in) return 0;
  FILE* out = OpenOutputFile(output, in, input);
  if (!out) {
    fclose(in);
    return 0;
  }
  RecordReader reader{in, input};
  EpdRecord record;
  int status, ok = 1;
  while ((status = reader.Next(&record)) > 0) {
    // A refusal leaves status at 1, so ok has to carry the failure past the loop. Records already
    // written stay in the output.
    if (!each(&record, reader)) {
      ok = 0;
      break;
    }
    fprintf(out, "%s\n", WriteEpdRecord(record).c_str());
  }
  if (status < 0) ok = 0;
  // Closing flushes buffered text, so a write error such as a full disk can first show here.
  if (fclose(out) != 0) ok = 0;
  fclose(in);
  return ok;
}

// The moves that a move operation names, matched in the position.
std::vector<Move> NamedMoves(const EpdRecord& record, const std::string& opcode) {
  // Operands that match no single legal move are dropped. An empty list therefore doesn't tell
  // whether the operation was there, which is why ScoreFile also asks FindOperation.
  std::vector<Move> moves;
  const Operation* operation = FindOperation(record, opcode);
  if (!operation) return moves;
  for (const Operand& operand : operation->operands) {
    Move m;
    if (MatchMoveText(record.position, operand.text, &m)) moves.push_back(m);
  }
  return moves;
}

}  // namespace

int ReadRecordLine(FILE* file, std::string* line) {
  line->clear();
  int c;
  // Tells an empty line (a lone newline, returns 1) from the end of the file (returns 0). A last
  // line without a newline still counts as a line.
  bool too_long = false, any = false;
  while ((c = fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    // Goes on reading without storing, so that the next call starts at the following line and not
    // in the middle of this one.
    if (line->size() >= kMaxRecordLine)
      too_long = true;
    else
      line->push_back(char(c));
  }
  if (!any) return 0;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return too_long ? -1 : 1;
}

FILE* OpenOutputFile(const char* name, FILE* input, const char* input_name) {
  bool is_input;
  FILE* file = OpenOutputApartFromInput(name, input, &is_input);
  if (is_input)
    printf("Can't write %s: it is the input file %s\n", name, input_name);
  else if (!file)
    printf("Can't open %s for writing\n", name);
  return file;
}

FILE* OpenInputFile(const char* name) {
  FILE* file = fopen(name, "r");
  if (!file) {
    printf("Can't open %s for reading\n", name);
    return nullptr;
  }
  struct stat info;
  // Tests the open descriptor, not the name, so the answer is about the very file that will be
  // read. A directory, which fopen may open for reading, is turned away here.
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    printf("Can't open %s for reading\n", name);
    fclose(file);
    return nullptr;
  }
  return file;
}

bool IsMoveOperation(const std::string& opcode) {
  return opcode == "am" || opcode == "bm" || opcode == "pm" || opcode == "sm";
}
bool IsLineOperation(const std::string& opcode) { return opcode == "pv" || opcode == "sv"; }

void RepairRecord(EpdRecord* record) {
  for (Operation& operation : record->operations) {
    // These operands are alternatives, each matched in the record's own position, so one that
    // fails doesn't affect the others.
    if (IsMoveOperation(operation.opcode)) {
      for (Operand& operand : operation.operands) {
        Move m;
        if (MatchMoveText(record->position, operand.text, &m))
          operand = {MoveToSan(record->position, m), false};
      }
    } else if (IsLineOperation(operation.opcode)) {
      // Each move of a line is matched in the position left by the one before, played on a copy.
      // From the initial position "e2e4 e7e5 g1f3" becomes "e4 e5 Nf3".
      Position p = record->position;
      for (Operand& operand : operation.operands) {
        Move m;
        if (!MatchMoveText(p, operand.text, &m)) break;
        // SAN describes the move from the position before it, so it is built before ApplyMove
        // changes p.
        operand = {MoveToSan(p, m), false};
        ApplyMove(&p, m);
      }
    }
  }
}

int NormalizeFile(const char* input, const char* output) {
  // The callback changes nothing: parsing and writing the record again does the work. Positions
  // are not tested for playability.
  return TransformFile(input, output, [](EpdRecord*, const RecordReader&) { return true; });
}

int RepairFile(const char* input, const char* output) {
  return TransformFile(input, output, [](EpdRecord* record, const RecordReader& reader) {
    if (!PositionPlayable(*record, reader)) return false;
    RepairRecord(record);
    return true;
  });
}

int PurgeOperationFile(const char* opcode, const char* input, const char* output) {
  std::string name = opcode;
  return TransformFile(input, output, [&](EpdRecord* record, const RecordReader&) {
    DeleteOperation(record, name);
    return true;
  });
}

int EnumerateFile(int depth, const char* input, const char* output, uint64_t* total) {
  *total = 0;
  // Tested before a file is opened, so a bad depth leaves an existing output as it was.
  if (depth < 1 || depth > kMaxEnumerationDepth) {
    printf("EPD Kit: the enumeration depth must lie between 1 and %d\n", kMaxEnumerationDepth);
    return 0;
  }
  return TransformFile(input, output, [&](EpdRecord* record, const RecordReader& reader) {
    if (!PositionPlayable(*record, reader)) return false;
    time_t begin = time(nullptr);
    Position p = record->position;
    // From the initial position depth 1 gives 20 and depth 2 gives 400; two such records at depth
    // 2 make a total of 800.
    uint64_t count = CountLeaves(&p, depth);
    *total += count;
    SetIntegerOperation(record, "acd", depth);
    SetIntegerOperation(record, "acn", static_cast<long long>(count));
    // Both times are whole seconds, so a short count gives 0 or 1.
    SetIntegerOperation(record, "acs", static_cast<long long>(time(nullptr) - begin));
    return true;
  });
}

int ScoreFile(const char* input, ScoreReport* report) {
  *report = ScoreReport();
  FILE* in = OpenInputFile(input);
  if (!in) return 0;
  RecordReader reader{in, input};
  EpdRecord record;
  int status;
  while ((status = reader.Next(&record)) > 0) {
    report->total++;
    // The move the analysis chose.
    bool solved = false;
    Move chosen;
    const std::string* text = FirstOperand(record, "pv");
    if (!text) text = FirstOperand(record, "sm");
    // A record with no chosen move, an unplayable position or an unmatched text is not skipped: it
    // counts as unsolved.
    if (text && RecordPositionFault(record).empty() && MatchMoveText(record.position, *text, &chosen)) {
      std::vector<Move> best = NamedMoves(record, "bm"), avoid = NamedMoves(record, "am");
      auto has = [&](const std::vector<Move>& list) {
        // Compares squares and kind, not text, so "Nf3" and "g1f3" agree.
        return std::any_of(list.begin(), list.end(), [&](const Move& m) { return SameMove(m, chosen); });
      };
      bool any_test = FindOperation(record, "bm") || FindOperation(record, "am");
      // With "bm" the choice must be in its list; with "am" alone any move outside that list
      // solves the record. A record with neither is unsolved.
      solved = any_test && (!FindOperation(record, "bm") || has(best)) && !has(avoid);
    }
    ScoreSums& group = solved ? report->solve : report->unsol;
    (solved ? report->solved : report->unsolved)++;
    // The member pointer lets one lambda serve all three sums: "acn 400" in a solved record adds
    // 400 to both all.acn and solve.acn.
    auto add = [&](const char* opcode, bool* present, int64_t ScoreSums::*field) {
      const std::string* value = FirstOperand(record, opcode);
      // A missing operation leaves its flag alone, so a sum of 0 can be told from no data.
      if (!value) return;
      *present = true;
      int64_t n = strtoll(value->c_str(), nullptr, 10);
      report->all.*field += n;
      group.*field += n;
    };
    add("acd", &report->has_acd, &ScoreSums::acd);
    add("acn", &report->has_acn, &ScoreSums::acn);
    add("acs", &report->has_acs, &ScoreSums::acs);
  }
  fclose(in);
  // After a fault the result is 0, and the report holds the records read before it.
  return status == 0;
}

}  // namespace kit
