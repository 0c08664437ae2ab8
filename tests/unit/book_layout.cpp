/*
 * Turns records into the bytes of a book file and back. Writing sorts the records by key, groups
 * those with equal top 15 bits into a cluster and notes where each cluster starts in the index.
 * Reading walks the clusters one after another from the end of the index, without following the
 * index, and stops with a fault text when a count or its records would run into the version word.
 * A lookup then joins the two, taking the offset from the index and searching the cluster that
 * starts there.
 */
#include "book_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// The top byte is widened before its shift, because as a promoted int a value of 0x80 or more
// would not fit when moved up by 24.
uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back(char(v >> (8 * i)));
}

}  // namespace

// The low 48 bits come from the key after the move, inverted when Black moved, so the same pair of
// keys gives different records for the two sides.
uint64_t LayoutRecordKey(uint64_t before, uint64_t after, bool white_moved) {
  uint64_t low = white_moved ? after : ~after;
  return (before >> 48 << 48) | (low & ((uint64_t(1) << 48) - 1));
}

LayoutBook ReadLayoutBook(const std::string& path) {
  LayoutBook book;
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
  book.size = bytes.size();
  // On this return the index is still empty, so `fault` must be checked before FindLayoutRecord,
  // which reads the index unchecked.
  if (bytes.size() < 131072 + 4) {
    book.fault = "shorter than index and version";
    return book;
  }
  book.version = Le32(b + bytes.size() - 4);
  for (int i = 0; i < 32768; i++) {
    uint32_t offset = Le32(b + 4 * i);
    book.index.push_back(offset);
  }
  uint64_t position = 131072;
  uint64_t expected_size = 131072 + 4;
  while (position < bytes.size() - 4) {
    if (position + 4 > bytes.size() - 4) {
      book.fault = "cluster count cut";
      return book;
    }
    LayoutCluster cluster;
    cluster.offset = uint32_t(position);
    uint32_t n = Le32(b + position);
    // The count is widened to 64 bits before the multiplication, so even 0xFFFFFFFF records cannot
    // wrap round and appear to fit.
    if (position + 4 + uint64_t(n) * 16 > bytes.size() - 4) {
      book.fault = "cluster records cut";
      return book;
    }
    for (uint32_t i = 0; i < n; i++) {
      const unsigned char* r = b + position + 4 + 16 * i;
      LayoutRecord record;
      record.key = uint64_t(Le32(r)) | uint64_t(Le32(r + 4)) << 32;
      record.status = Le32(r + 8);
      uint32_t bits = Le32(r + 12);
      memcpy(&record.learn, &bits, 4);
      cluster.records.push_back(record);
    }
    expected_size += 4 + 16 * uint64_t(n);
    position += 4 + 16 * uint64_t(n);
    book.clusters.push_back(cluster);
  }
  if (expected_size != bytes.size()) book.fault = "size formula";
  return book;
}

void WriteLayoutBook(const std::string& path, std::vector<LayoutRecord> records, uint32_t version) {
  std::sort(records.begin(), records.end(),
            [](const LayoutRecord& a, const LayoutRecord& c) { return a.key < c.key; });
  // Slots without records keep 0xFFFFFFFF.
  std::vector<uint32_t> index(32768, 0xFFFFFFFFu);
  std::string body;
  size_t i = 0;
  while (i < records.size()) {
    const uint32_t slot = uint32_t(records[i].key >> 49);
    size_t j = i;
    while (j < records.size() && (records[j].key >> 49) == slot) j++;
    // Offsets count from the start of the file and must be taken before the count is appended. If
    // the first cluster has two records it fills 36 bytes, and the next starts at 131108.
    index[slot] = uint32_t(131072 + body.size());
    Put32(body, uint32_t(j - i));
    for (size_t k = i; k < j; k++) {
      Put32(body, uint32_t(records[k].key));
      Put32(body, uint32_t(records[k].key >> 32));
      Put32(body, records[k].status);
      uint32_t bits;
      memcpy(&bits, &records[k].learn, 4);
      Put32(body, bits);
    }
    i = j;
  }
  std::string out;
  for (uint32_t entry : index) Put32(out, entry);
  out += body;
  Put32(out, version);
  std::ofstream(path, std::ios::binary) << out;
}

// The result points into `book` and is valid only while that object lives unchanged.
const LayoutRecord* FindLayoutRecord(const LayoutBook& book, uint64_t key) {
  const uint32_t offset = book.index[key >> 49];
  for (const LayoutCluster& cluster : book.clusters)
    if (cluster.offset == offset)
      for (const LayoutRecord& r : cluster.records)
        if (r.key == key) return &r;
  return nullptr;
}
