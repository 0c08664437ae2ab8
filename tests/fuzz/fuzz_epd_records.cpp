// Fuzzes the EPD Kit's readers: each input line is parsed as an EPD
// record; a record is written back and parsed again (the text must be
// stable), and when its position is playable the move-text reader is run
// on every operand and every word of the input, and the record is
// repaired, which reads and rewrites its move operations.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "epd/kit_epd.h"
#include "epd/kit_san.h"
#include "epd/kit_tools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t begin = 0;
  while (begin <= text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    begin = end + 1;
    kit::EpdRecord record, again;
    std::string error;
    if (!kit::ParseEpdRecord(line, &record, &error)) continue;
    std::string written = kit::WriteEpdRecord(record);
    if (!kit::ParseEpdRecord(written, &again, &error) || kit::WriteEpdRecord(again) != written) abort();
    if (!kit::RecordPositionFault(record).empty()) continue;
    kit::Move m;
    for (const kit::Operation& operation : record.operations)
      for (const kit::Operand& operand : operation.operands)
        if (kit::MatchMoveText(record.position, operand.text, &m)) kit::MoveToSan(record.position, m);
    for (const std::string& word : kit::Tokenize(line))
      if (kit::MatchMoveText(record.position, word, &m)) kit::MoveToSan(record.position, m);
    kit::RepairRecord(&record);
    kit::Position p = record.position;
    kit::CountLeaves(&p, 1);
  }
  return 0;
}
