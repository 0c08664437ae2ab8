// Reading and checking the header of a compressed table file.
#include "tablebase/compressed_format.h"

#include <sys/types.h>

#include <cstdlib>
#include <cstring>
#include <new>

// Checks a compressed table's header in two stages and turns its block sizes into an index of file
// offsets. The fixed 80 bytes are tested first, so the length field is bounded before memory is
// taken for it; the whole header must then match its checksum before the block count and packed
// fields are used. Sizes become running offsets, kept as 32-bit anchors and 16-bit deltas, the
// form BlockFileOffset reads back. On success the index passes to the caller, who releases it with
// FreeCompressedIndex.
int64_t tb_decoder_memory = 0;

namespace {

// The memory a call has taken, freed on every early return.
struct HeaderWork {
  uint8_t* header = nullptr;
  uint32_t* sizes = nullptr;
  CompressedPartIndex* index = nullptr;
  ~HeaderWork() {
    std::free(header);
    delete[] sizes;
    FreeCompressedIndex(index);
  }
};

// Leaves the file at byte 0, where the header read must begin; -1 covers a stream that cannot
// seek.
int64_t FileLength(FILE* file) {
  if (fseeko(file, 0, SEEK_END) != 0) return -1;
  int64_t length = int64_t(ftello(file));
  if (fseeko(file, 0, SEEK_SET) != 0) return -1;
  return length;
}

}  // namespace

// Bytes 14-21 name the compressor, 44-57 its author; the line ends in CR LF
// and four zero bytes fill the banner.
const uint8_t kCompressedBanner[kBannerBytes] =
    "Zabrel tables MORVELAN version 1.0, 2025-26 Tarsel Obrinsk\r\n";
static_assert(sizeof "Zabrel tables MORVELAN version 1.0, 2025-26 Tarsel Obrinsk\r\n" == 61);

void FreeCompressedIndex(CompressedPartIndex* index) { std::free(index); }

int LoadCompressedHeader(CompressedPartIndex** index_out, FILE* file) {
  InitChecksumTable();
  if (!index_out) return kHeaderNoOutput;
  *index_out = nullptr;
  const int64_t file_length = FileLength(file);
  uint8_t fixed[kFixedHeaderBytes];
  if (file_length < 0 || std::fread(fixed, 1, sizeof fixed, file) != sizeof fixed) return kHeaderShortRead;
  if (std::memcmp(fixed, kCompressedBanner, kBannerBytes) != 0) return kHeaderBanner;
  // A value with its top bit set turns negative here and fails the minimum of 84, which is the 80
  // fixed bytes plus the 4-byte checksum.
  const int64_t header_length = int32_t(ReadBigEndian32(fixed + 64));
  const int exponent = fixed[70];
  if (exponent > 16 || header_length < 84) return kHeaderBlockSize;
  if (fixed[71] != kMatchDistances) return kHeaderDistanceCount;
  if (ReadBigEndian32(fixed + 76) != kHeaderConstantWord) return kHeaderConstant;
  // A header longer than the file cannot be read; no memory is taken for it.
  if (header_length > file_length) return kHeaderRestShort;

  HeaderWork work;
  work.header = static_cast<uint8_t*>(std::malloc(size_t(header_length)));
  if (!work.header) return kHeaderCopyMemory;
  uint8_t* header = work.header;
  std::memcpy(header, fixed, sizeof fixed);
  const size_t rest = size_t(header_length - kFixedHeaderBytes);
  if (std::fread(header + kFixedHeaderBytes, 1, rest, file) != rest) return kHeaderRestShort;
  if (ChecksumBytes(header, size_t(header_length - 4)) != ReadBigEndian32(header + header_length - 4))
    return kHeaderChecksum;

  // The block count must leave room in the header for the checksums, the
  // size field, a code-length stream and the header checksum.
  const int64_t blocks = int32_t(ReadBigEndian32(fixed + 72));
  if (blocks < 1) return kHeaderLayout;
  const int64_t field_start = kFixedHeaderBytes + 8 * blocks;
  // The field packs block_count + 1 sizes and 24 distances, exponent bits each, rounded up to
  // whole bytes: exponent 12 and 100 blocks give 12 * 125 = 1500 bits, so 188 bytes.
  const int64_t field_bytes = (int64_t(exponent) * (blocks + 25) + 7) / 8;
  if (field_start + field_bytes + 1 + 4 > header_length) return kHeaderLayout;
  const int32_t block_count = int32_t(blocks);

  work.sizes = new (std::nothrow) uint32_t[size_t(block_count) + 1];
  if (!work.sizes) return kHeaderSizeTableMemory;
  uint32_t* sizes = work.sizes;
  const size_t anchor_count = size_t(block_count) / 16 + 2;
  const size_t checksum_count = 2 * size_t(block_count);
  // One allocation holds the struct and its arrays, so one free releases them; the 16-bit array
  // comes last to keep the 32-bit ones aligned.
  const size_t index_bytes = sizeof(CompressedPartIndex) + checksum_count * sizeof(uint32_t) +
                             anchor_count * sizeof(int32_t) + (size_t(block_count) + 1) * sizeof(uint16_t);
  work.index = static_cast<CompressedPartIndex*>(std::malloc(index_bytes));
  if (!work.index) return kHeaderIndexMemory;
  CompressedPartIndex* index = work.index;
  std::memset(index, 0, sizeof *index);
  index->checksums = reinterpret_cast<uint32_t*>(index + 1);
  index->anchors = reinterpret_cast<int32_t*>(index->checksums + checksum_count);
  index->deltas = reinterpret_cast<uint16_t*>(index->anchors + anchor_count);
  tb_decoder_memory += int64_t(index_bytes);
  index->block_size = 1 << exponent;
  index->block_count = block_count;
  for (size_t i = 0; i < checksum_count; i++)
    index->checksums[i] = ReadBigEndian32(header + kFixedHeaderBytes + 4 * i);

  BitReader field;
  field.Start(header + field_start, header + header_length);
  for (int32_t i = 0; i <= block_count; i++) {
    uint32_t size = field.Read(exponent);
    // A full block's size needs one bit more than an entry has, so it is stored as 0: with
    // exponent 12, 0 means 4096.
    sizes[i] = size ? size : uint32_t(index->block_size);
  }
  for (int i = 0; i < kMatchDistances; i++) index->distances[i] = -int32_t(field.Read(exponent));

  const uint8_t* stream = header + field_start + field_bytes;
  const uint8_t* stream_end = header + header_length - 4;
  BitReader reader;
  reader.Start(stream, header + header_length);
  uint8_t lengths[1024];
  // The reader may run on into the checksum bytes, so the bits used are compared with the stream's
  // own end.
  if (DecodeLengthList(reader, lengths, 1024) != 0 || reader.BitsUsed() > uint64_t(stream_end - stream) * 8)
    return kHeaderLengthStream;
  if (BuildCodeTable(index->code_table, lengths, 1024, 13) != 0) return kHeaderNoCode;

  // Offsets: every block after the header, the last ending with the file
  // and below 2^31, and each offset within 16 bits of its anchor.
  index->last_block_size = int32_t(sizes[block_count]);
  int64_t total = header_length;
  for (int32_t i = 0; i < block_count; i++) {
    int64_t size = sizes[i];
    sizes[i] = uint32_t(total);
    total += size;
    if (total >= (int64_t(1) << 31)) return kHeaderLayout;
  }
  sizes[block_count] = uint32_t(total);
  if (total != file_length) return kHeaderLayout;
  for (int32_t g = 0; 16 * int64_t(g) <= block_count; g++) index->anchors[g] = int32_t(sizes[16 * g]);
  index->anchors[block_count / 16 + 1] = int32_t(sizes[block_count]);
  for (int32_t i = 0; i <= block_count; i++) {
    // In each group of 16, the first eight blocks count forward from their own anchor and the
    // other eight back from the next: block 5 uses anchors[0], block 12 uses anchors[1]. No block
    // is then more than eight blocks from its anchor.
    int64_t delta =
        (i & 8) ? int64_t(index->anchors[i / 16 + 1]) - sizes[i] : int64_t(sizes[i]) - index->anchors[i / 16];
    if (delta < 0 || delta > 65535) return kHeaderLayout;
    index->deltas[i] = uint16_t(delta);
  }
  index->validity_tag = kPartIndexTag;
  *index_out = index;
  // Without this the destructor would free the index just handed out.
  work.index = nullptr;
  return 0;
}
