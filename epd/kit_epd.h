// EPD records of the kit: the four position fields and a list of
// operations, each an opcode with operands (quoted strings kept as one
// operand); parsing, canonical writing, and the operation interface. Also
// the kit's tokenizer.
#pragma once

#include <string>
#include <vector>

#include "epd/kit_position.h"

namespace kit {

// The longest line the kit reads from a file or a pipe.
constexpr size_t kMaxRecordLine = 4095;

struct Operand {
  std::string text;
  bool quoted = false;
};

struct Operation {
  std::string opcode;
  std::vector<Operand> operands;
};

struct EpdRecord {
  Position position;  // from the four fields (and hmvc/fmvn when present)
  std::vector<Operation> operations;
};

// Splits text at white space.
std::vector<std::string> Tokenize(const std::string& text);

// Parses one EPD line; false with the reason in `error` when it is none.
// Six-field FEN text (the two clock numbers after the four fields) is read
// as the "hmvc" and "fmvn" operations.
bool ParseEpdRecord(const std::string& line, EpdRecord* record, std::string* error);

// The four fields of a position ("rnbqkbnr/... w KQkq -").
std::string FourFields(const Position& position);
// The record's EPD text: the four fields and every operation.
std::string WriteEpdRecord(const EpdRecord& record);

// Operations, by opcode.
const Operation* FindOperation(const EpdRecord& record, const std::string& opcode);
void DeleteOperation(EpdRecord* record, const std::string& opcode);
// Replaces (or appends) the operation with these operands.
void SetOperation(EpdRecord* record, const std::string& opcode, const std::vector<std::string>& operands);
void SetIntegerOperation(EpdRecord* record, const std::string& opcode, long long value);
// First operand of an operation, or null.
const std::string* FirstOperand(const EpdRecord& record, const std::string& opcode);

// The record's position, checked: an empty result when it can be played on.
std::string RecordPositionFault(const EpdRecord& record);

// A record made from a position, with no operations.
EpdRecord RecordFromPosition(const Position& position);

}  // namespace kit
