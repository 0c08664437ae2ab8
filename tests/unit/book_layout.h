// An independent reader and writer of book files for tests, written from
// the layout alone (index of 32768 little-endian u32 offsets, clusters of a
// count and 16-byte records, version word at the end). It shares no code
// with the program's book reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LayoutRecord {
  uint64_t key;
  uint32_t status;
  float learn;
};

struct LayoutCluster {
  uint32_t offset;
  std::vector<LayoutRecord> records;
};

struct LayoutBook {
  std::vector<uint32_t> index;          // 32768 entries
  std::vector<LayoutCluster> clusters;  // in file order
  uint32_t version = 0;
  uint64_t size = 0;
  std::string fault;  // empty when the file parsed whole
};

// Reads and checks a whole book file; `fault` says what is wrong with it.
LayoutBook ReadLayoutBook(const std::string& path);
// Writes records (any order, unique keys) as a book file with the given
// version word.
void WriteLayoutBook(const std::string& path, std::vector<LayoutRecord> records,
                     uint32_t version = (23u << 16) | 4);
// The record of `key`, or null.
const LayoutRecord* FindLayoutRecord(const LayoutBook& book, uint64_t key);
// The record key of a move from the key before to the key after it.
uint64_t LayoutRecordKey(uint64_t before, uint64_t after, bool white_moved);
