// The compressed table file: a big-endian header (banner, header length,
// block size, block count, per-block checksums, a packed field of block
// sizes and match distances, the code lengths of the block alphabet and a
// header checksum), then the blocks, each coded on its own so that any one
// of them can be fetched and decoded. LoadCompressedHeader checks a header
// and builds the index that finds and decodes the blocks.
#pragma once

#include <cstdint>
#include <cstdio>

#include "tablebase/block_decoder.h"

enum HeaderError : int {
  kHeaderNoOutput = 164871,
  kHeaderShortRead = 165890,
  kHeaderBanner = 166402,
  kHeaderBlockSize = 168198,
  kHeaderDistanceCount = 168966,
  kHeaderConstant = 170246,
  kHeaderCopyMemory = 170757,
  kHeaderRestShort = 171778,
  kHeaderChecksum = 173318,
  kHeaderSizeTableMemory = 176389,
  kHeaderIndexMemory = 178437,
  kHeaderLengthStream = 189958,
  kHeaderNoCode = 191494,
  // The block count, sizes or offsets do not fit the header or the file.
  kHeaderLayout = 191750,
};

constexpr int kBannerBytes = 64;
constexpr int kFixedHeaderBytes = 80;
constexpr int kMatchDistances = 24;
constexpr uint32_t kHeaderConstantWord = 0x004001F5;
constexpr uint32_t kPartIndexTag = 0x5ABC947F;
constexpr int kBlockCodeEntries = 8192 + 2048;
// The banner that every compressed file of this program begins with.
extern const uint8_t kCompressedBanner[kBannerBytes];

struct CompressedPartIndex {
  int16_t code_table[kBlockCodeEntries];
  int32_t distances[kMatchDistances];  // negated
  int32_t block_size;
  int32_t last_block_size;
  int32_t block_count;
  int32_t* anchors;  // block_count / 16 + 2 offsets
  uint16_t* deltas;  // block_count + 1
  // Per block, the checksum of its decoded bytes (word 2i) and of its
  // stored bytes (word 2i + 1), as the header gives them.
  uint32_t* checksums;
  uint32_t validity_tag;
};

// 0 and a new index in *index_out, or an error code and NULL. The file is
// positioned at its start.
int LoadCompressedHeader(CompressedPartIndex** index_out, FILE* file);
void FreeCompressedIndex(CompressedPartIndex* index);
// The file offset of block i (0 <= i <= block_count).
inline uint32_t BlockFileOffset(const CompressedPartIndex* index, int32_t i) {
  if (i & 8) return uint32_t(index->anchors[i / 16 + 1]) - index->deltas[i];
  return uint32_t(index->anchors[i / 16]) + index->deltas[i];
}

// Bytes held by compressed-part indexes and decoder states.
// (64 bits: a 32-bit count overflows with many indexes in one run.)
extern int64_t tb_decoder_memory;

inline uint32_t ReadBigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
