// Our own writer of the compressed table format, for the tests: blocks of
// 2^E bytes coded independently with one prefix code per file over literal
// bytes and matches at 24 fixed distances, or stored raw when coding does
// not make them smaller. Also the pieces the tests use to craft files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tbgen {

struct CompressOptions {
  int exponent = 13;     // block size 2^E
  bool all_raw = false;  // store every block as it is
  // Write offsets that do not fit their 16 bits (for the tests of the reader).
  bool unchecked_offsets = false;
  // Match distances (24, each below 2^E); empty: a spread suited to tables.
  std::vector<uint32_t> distances;
};

// A whole compressed file of `data`; empty when the data cannot be stored
// (an empty table, or eight raw blocks in a row that the offsets cannot span).
std::vector<uint8_t> CompressTable(const std::vector<uint8_t>& data, const CompressOptions& options = {});

// Pieces of the format.
class BitWriter {
 public:
  void Put(uint32_t value, int bits);  // the low `bits` bits, most significant first
  std::vector<uint8_t> Finish();       // padded with zero bits to a byte
  size_t BitCount() const { return bits_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t bits_ = 0;
};

// Code lengths of at most `limit` bits for the frequencies (a symbol with
// frequency 0 gets no code; a lone symbol gets length 1).
std::vector<uint8_t> CodeLengths(const std::vector<uint64_t>& frequency, int limit);
// The canonical codes of a list of lengths.
std::vector<uint32_t> CanonicalCodes(const std::vector<uint8_t>& lengths);
// Writes one symbol; a code with a single symbol costs no bits.
void PutSymbol(BitWriter& out, const std::vector<uint8_t>& lengths, const std::vector<uint32_t>& codes,
               int symbol);
// The two-level stream of the 1024 code lengths of the block alphabet.
void PutLengthList(BitWriter& out, const std::vector<uint8_t>& lengths);
// Recomputes the header checksum of a file after a test changed its header.
void FixHeaderChecksum(std::vector<uint8_t>& file);
uint32_t Checksum(const uint8_t* data, size_t length);

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes);
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace tbgen
