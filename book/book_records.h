// The book file layout and its record I/O, shared by the move choice, the
// builder and the learning.
//
// A book file is an index of 32768 little-endian u32 cluster offsets
// (0xFFFFFFFF: no cluster), the clusters (a u32 record count and that many
// 16-byte records in ascending key order) and a u32 version word at the
// end. Every integer and the float learn value are stored little-endian
// byte by byte, so a file reads the same on every host.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int kBookIndexEntries = 32768;
constexpr int64_t kBookIndexBytes = 4 * kBookIndexEntries;  // 0x20000
constexpr int kBookRecordBytes = 16;
constexpr int kBookRecordLimit = 8000;  // records of one cluster a reader holds
constexpr uint32_t kBookNoCluster = 0xFFFFFFFF;
constexpr int kBookVersionMajor = 23;
constexpr int kBookVersionMinor = 4;
constexpr uint32_t kBookVersionWord = uint32_t(kBookVersionMajor) << 16 | kBookVersionMinor;
constexpr uint32_t kBookCountMask = 0xFFFFFF;  // low 24 bits of status

// Flags byte (bits 24-31 of status).
enum BookFlag : uint32_t {
  kBookMarkBlunder = 0x01,    // "??"
  kBookMarkMistake = 0x02,    // "?"; in memory also "do not play"
  kBookMarkEqual = 0x04,      // "="
  kBookMarkGood = 0x08,       // "!"; in memory also "preferred"
  kBookMarkBrilliant = 0x10,  // "!!"
  kBookBlackWonOrUnknown = 0x20,
  kBookDrawn = 0x40,
  kBookWhiteWonOrUnknown = 0x80
};

struct BookRecord {
  uint64_t key;
  uint32_t status;  // flags << 24 | play count or percentage
  float learn;      // pawns
};

// Little-endian values from bytes, and bytes from values. The packers share
// one 8-byte buffer: copy its bytes before the next call.
uint32_t UnpackUInt32(const unsigned char* bytes);
float UnpackFloat32(const unsigned char* bytes);
uint64_t UnpackUInt64(const unsigned char* bytes);
const unsigned char* PackUInt32(uint32_t value);
const unsigned char* PackFloat32(float value);
const unsigned char* PackUInt64(uint64_t value);

// Reads `count` records (at most kBookRecordLimit) at the stream's position;
// returns the number of whole records read.
int ReadBookRecords(FILE* stream, int count, BookRecord* records);
// Writes `count` records (at most kBookRecordLimit) at the stream's position;
// returns the number of whole records written.
int WriteBookRecords(FILE* stream, int count, const BookRecord* records);

// The record key of a move: the top 16 bits of the key before the move and
// the low 48 bits of the key after it, complemented when black moved.
constexpr uint64_t BookRecordKey(uint64_t key_before, uint64_t key_after, int mover_is_white) {
  const uint64_t low = mover_is_white ? key_after : ~key_after;
  return (key_before & 0xFFFF000000000000ull) | (low & 0x0000FFFFFFFFFFFFull);
}
constexpr int BookIndexSlot(uint64_t key) { return int(key >> 49); }

// One cluster read from a book file.
struct BookCluster {
  int32_t offset = 0;  // file offset of the cluster's count; 0 when none
  int count = 0;
  BookRecord records[kBookRecordLimit];
};

// Cluster lookup results.
enum ClusterLookup : int { kClusterNone = 0, kClusterFound = 1, kClusterDamaged = -1 };

// Reads the cluster of the position with key `position_key`. Every read is
// checked against the file's size: an index entry, a count or a record
// beyond the end, or a count above kBookRecordLimit, reports the damage (a
// message) and gives kClusterDamaged with no records.
int ReadBookCluster(FILE* stream, uint64_t position_key, BookCluster* cluster);
// The index of a book file, read once for a series of in-place writes.
struct BookIndexCopy {
  uint32_t entries[kBookIndexEntries];
  int64_t starts[kBookIndexEntries];  // the clusters' offsets, ascending
  int start_count = 0;
  int64_t file_size = 0;
};
// Reads the index of the stream; 0 (with a message) when it cannot be.
int ReadBookIndexCopy(FILE* stream, BookIndexCopy* index);
// Reads the cluster of index slot `slot` at `offset` for an in-place write,
// checked so that writing it back can change nothing but its own records:
// the slot points at it, its records lie within the file and end before
// the next cluster starts, and every key belongs to the slot. A cluster
// that fails is reported as skipped and gives kClusterDamaged.
int ReadBookClusterForRewrite(FILE* stream, const BookIndexCopy& index, int slot, int64_t offset,
                              BookCluster* cluster);
// Writes the cluster's records back in place (keys and status unchanged);
// returns 1 when all were written.
int RewriteBookCluster(FILE* stream, const BookCluster* cluster);

// Index of the first record with `key`, or -1.
int FindBookRecord(const BookCluster* cluster, uint64_t key);

// Size of the stream's file in bytes, or -1.
int64_t BookFileSize(FILE* stream);
