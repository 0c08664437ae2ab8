// Book record I/O: the little-endian packers, record reads and writes, and
// the checked cluster lookup.
#include "book/book_records.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "engine/print.h"

namespace {

// Shared by the Pack functions, so each call overwrites the previous result; copy the bytes out
// before packing again.
unsigned char pack_buffer[8];

// Reports a damaged book file once per lookup; the caller plays without
// the book's moves.
int ReportDamage(const char* what, int64_t offset) {
  LevelPrint(kPrintAlways, "ERROR!  book file damaged: %s (offset %lld); book move skipped.\n", what,
             static_cast<long long>(offset));
  return kClusterDamaged;
}

}  // namespace

// Lowest byte first, whatever the host's byte order: 01 02 00 00 gives 513. The casts keep a high
// top byte from being shifted into an int's sign bit.
uint32_t UnpackUInt32(const unsigned char* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

float UnpackFloat32(const unsigned char* bytes) {
  uint32_t bits = UnpackUInt32(bytes);
  float value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

// The high word must be widened before the shift, as shifting a 32-bit value by 32 is undefined.
uint64_t UnpackUInt64(const unsigned char* bytes) {
  return uint64_t(UnpackUInt32(bytes)) | uint64_t(UnpackUInt32(bytes + 4)) << 32;
}

const unsigned char* PackUInt32(uint32_t value) {
  for (int i = 0; i < 4; i++) pack_buffer[i] = static_cast<unsigned char>(value >> (8 * i));
  return pack_buffer;
}

// Copies the bit pattern, not the rounded number, so UnpackFloat32 gets back the same value. The
// result lies in pack_buffer.
const unsigned char* PackFloat32(float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  return PackUInt32(bits);
}

const unsigned char* PackUInt64(uint64_t value) {
  for (int i = 0; i < 8; i++) pack_buffer[i] = static_cast<unsigned char>(value >> (8 * i));
  return pack_buffer;
}

// Reads from the stream's current position and returns the number of whole records, which is less
// than `count` at the end of the file or above the limit. Entries past that number are left
// untouched.
int ReadBookRecords(FILE* stream, int count, BookRecord* records) {
  static unsigned char bytes[kBookRecordLimit * kBookRecordBytes];
  if (count <= 0) return 0;
  if (count > kBookRecordLimit) count = kBookRecordLimit;
  const int got = int(fread(bytes, kBookRecordBytes, size_t(count), stream));
  for (int i = 0; i < got; i++) {
    const unsigned char* b = bytes + i * kBookRecordBytes;
    records[i].key = UnpackUInt64(b);
    records[i].status = UnpackUInt32(b + 8);
    records[i].learn = UnpackFloat32(b + 12);
  }
  return got;
}

// The result counts what the stream accepted, which may still be buffered; a failed write can
// surface only at the flush, so RewriteBookCluster flushes before it reports success.
int WriteBookRecords(FILE* stream, int count, const BookRecord* records) {
  static unsigned char bytes[kBookRecordLimit * kBookRecordBytes];
  if (count <= 0) return 0;
  if (count > kBookRecordLimit) count = kBookRecordLimit;
  for (int i = 0; i < count; i++) {
    unsigned char* b = bytes + i * kBookRecordBytes;
    memcpy(b, PackUInt64(records[i].key), 8);
    memcpy(b + 8, PackUInt32(records[i].status), 4);
    memcpy(b + 12, PackFloat32(records[i].learn), 4);
  }
  return int(fwrite(bytes, kBookRecordBytes, size_t(count), stream));
}

// Flushes first, so that buffered writes count in the size. The -1 for a null stream or a failure
// is below the callers' minimum size, so their length test catches it too.
int64_t BookFileSize(FILE* stream) {
  struct stat info;
  if (!stream || fflush(stream) != 0 || fstat(fileno(stream), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

namespace {

// Reads the cluster at `offset`, checked against the file's size; the
// fault found, or null.
const char* ReadClusterChecked(FILE* stream, int64_t offset, BookCluster* cluster) {
  // Emptied first and filled in only after the last check, so a fault leaves offset 0, which
  // RewriteBookCluster refuses.
  cluster->offset = 0;
  cluster->count = 0;
  const int64_t size = BookFileSize(stream);
  if (size < kBookIndexBytes + 4) return "file shorter than its index";
  // A cluster lies between the index and the version word.
  if (offset < kBookIndexBytes || offset + 4 > size - 4) return "cluster offset past the end";
  unsigned char bytes[4];
  if (fseek(stream, long(offset), SEEK_SET) != 0 || fread(bytes, 1, 4, stream) != 4)
    return "unreadable cluster count";
  // Kept unsigned, so that a damaged count such as 0xFFFFFFFF fails the limit test instead of
  // passing as -1.
  const uint32_t count = UnpackUInt32(bytes);
  if (count > uint32_t(kBookRecordLimit)) return "cluster larger than the reader's limit";
  if (offset + 4 + int64_t(count) * kBookRecordBytes > size - 4) return "cluster cut short";
  if (ReadBookRecords(stream, int(count), cluster->records) != int(count)) return "unreadable cluster";
  cluster->offset = int32_t(offset);
  cluster->count = int(count);
  return nullptr;
}

// Reports a cluster that an in-place write skips.
int ReportSkippedWrite(const char* what, int64_t offset, BookCluster* cluster) {
  LevelPrint(kPrintAlways, "ERROR!  book file damaged: %s (offset %lld); learned values not written there.\n",
             what, static_cast<long long>(offset));
  // The read may have succeeded before a later check failed, so the cluster is emptied again here.
  cluster->offset = 0;
  cluster->count = 0;
  return kClusterDamaged;
}

}  // namespace

// Keeps the index twice: `entries` by slot, and `starts` sorted by offset to find where the next
// cluster begins. Returns 0 after reporting an unreadable index.
int ReadBookIndexCopy(FILE* stream, BookIndexCopy* index) {
  static unsigned char bytes[kBookIndexBytes];
  index->start_count = 0;
  index->file_size = BookFileSize(stream);
  if (index->file_size < kBookIndexBytes + 4 || fseek(stream, 0, SEEK_SET) != 0 ||
      fread(bytes, 1, sizeof bytes, stream) != sizeof bytes) {
    LevelPrint(kPrintAlways, "ERROR!  book file damaged: unreadable index; learned values not written.\n");
    return 0;
  }
  for (int slot = 0; slot < kBookIndexEntries; slot++) {
    index->entries[slot] = UnpackUInt32(bytes + 4 * slot);
    const int32_t offset = int32_t(index->entries[slot]);
    // Empty slots and offsets inside the index itself are left out. Slots sharing an offset leave
    // duplicates, which upper_bound steps over.
    if (offset >= kBookIndexBytes) index->starts[index->start_count++] = offset;
  }
  std::sort(index->starts, index->starts + index->start_count);
  return 1;
}

// Stricter than ReadBookCluster, since its result will be written back. `index` must have been
// read from this same stream.
int ReadBookClusterForRewrite(FILE* stream, const BookIndexCopy& index, int slot, int64_t offset,
                              BookCluster* cluster) {
  if (slot < 0 || slot >= kBookIndexEntries || int64_t(int32_t(index.entries[slot])) != offset)
    return ReportSkippedWrite("cluster not where its index entry points", offset, cluster);
  if (const char* fault = ReadClusterChecked(stream, offset, cluster))
    return ReportSkippedWrite(fault, offset, cluster);
  // The next cluster in the file, or the version word, ends this one.
  const int64_t* next = std::upper_bound(index.starts, index.starts + index.start_count, offset);
  const int64_t limit = next < index.starts + index.start_count ? *next : index.file_size - 4;
  // With starts 200000 and 200100 and 16-byte records, the first cluster has room for six: 200000
  // + 4 + 96 is exactly 200100, and a seventh is refused.
  if (offset + 4 + int64_t(cluster->count) * kBookRecordBytes > limit)
    return ReportSkippedWrite("cluster overlaps the next one", offset, cluster);
  // Also catches two slots that share one offset, which the overlap test lets through.
  for (int i = 0; i < cluster->count; i++)
    if (BookIndexSlot(cluster->records[i].key) != slot)
      return ReportSkippedWrite("record of another cluster", offset, cluster);
  return kClusterFound;
}

// Goes from key to slot to offset to records. The cluster is empty unless the result is
// kClusterFound, so looping over its count is fine after any result.
int ReadBookCluster(FILE* stream, uint64_t position_key, BookCluster* cluster) {
  cluster->offset = 0;
  cluster->count = 0;
  if (!stream) return kClusterNone;
  const int64_t size = BookFileSize(stream);
  if (size < kBookIndexBytes + 4) return ReportDamage("file shorter than its index", size);
  const int64_t entry = 4 * int64_t(BookIndexSlot(position_key));
  unsigned char bytes[4];
  if (fseek(stream, long(entry), SEEK_SET) != 0 || fread(bytes, 1, 4, stream) != 4)
    return ReportDamage("unreadable index", entry);
  const int32_t offset = int32_t(UnpackUInt32(bytes));
  // A zero or negative entry means no cluster for this slot, and is not reported as damage.
  if (offset <= 0) return kClusterNone;
  const char* fault = ReadClusterChecked(stream, offset, cluster);
  return fault ? ReportDamage(fault, offset) : kClusterFound;
}

// Overwrites the records in place and leaves the count word alone, so `count` must still be what
// was read; a larger one would run into the data that follows.
int RewriteBookCluster(FILE* stream, const BookCluster* cluster) {
  if (!stream || cluster->offset <= 0) return 0;
  // Skips the 4-byte count. The seek is also needed because an update stream must be repositioned
  // between reading and writing.
  if (fseek(stream, long(cluster->offset) + 4, SEEK_SET) != 0) return 0;
  const int written = WriteBookRecords(stream, cluster->count, cluster->records);
  const bool whole = fflush(stream) == 0 && written == cluster->count;
  // A read-only book refuses the write; it stays usable for reading.
  if (!whole) clearerr(stream);
  return whole;
}

// Returns the first match when a key occurs twice, and -1 for an absent key or an empty cluster.
int FindBookRecord(const BookCluster* cluster, uint64_t key) {
  for (int i = 0; i < cluster->count; i++)
    if (cluster->records[i].key == key) return i;
  return -1;
}
