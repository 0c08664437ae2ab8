// libFuzzer target over the compressed table reader: the header checks and
// index, then every block decoded into a buffer of a cache block's size.
// Bit 0 of the first input byte makes the header checksum right first, so
// that the fuzzer also reaches the size field and the code-length stream;
// bit 1 also makes each block's stored-bytes checksum fit the bytes, so
// that damaged blocks behind a sound header reach the decoder (and its
// check of the decoded bytes).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tablebase/block_decoder.h"
#include "tablebase/compressed_format.h"

namespace {

void PutWord(std::vector<uint8_t>& file, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) file[at + i] = uint8_t(v >> (24 - 8 * i));
}

void FixHeaderChecksum(std::vector<uint8_t>& file) {
  if (file.size() < 84) return;
  uint32_t h = ReadBigEndian32(file.data() + 64);
  if (h >= 84 && h <= file.size()) PutWord(file, h - 4, ChecksumBytes(file.data(), h - 4));
}

FILE* OpenBytes(std::vector<uint8_t>& file) {
  return fmemopen(file.empty() ? nullptr : file.data(), file.size(), "rb");
}

// Writes the checksums of the stored bytes the index finds into the header.
void FixStoredChecksums(std::vector<uint8_t>& file) {
  FILE* f = OpenBytes(file);
  if (!f) return;
  CompressedPartIndex* index = nullptr;
  if (LoadCompressedHeader(&index, f) == 0) {
    for (int b = 0; b < index->block_count; b++) {
      uint32_t start = BlockFileOffset(index, b), end = BlockFileOffset(index, b + 1);
      if (end > file.size() || start > end) break;
      PutWord(file, 80 + 8 * size_t(b) + 4, ChecksumBytes(file.data() + start, end - start));
    }
    FreeCompressedIndex(index);
    FixHeaderChecksum(file);
  }
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> file(data + 1, data + size);
  if (data[0] & 1) FixHeaderChecksum(file);
  if (data[0] & 2) FixStoredChecksums(file);
  FILE* f = OpenBytes(file);
  if (!f) return 0;
  CompressedPartIndex* index = nullptr;
  if (LoadCompressedHeader(&index, f) == 0) {
    static DecoderState state;
    static uint8_t output[kDecodedBlockBytes + kOutputSlack];
    for (int b = 0; b < index->block_count && b < 256; b++) {
      ResetDecoderState(&state, output);
      if (FetchCompressedBlock(&state, index, f, b) == 0) FinishBlockDecode(&state, index);
    }
    FreeCompressedIndex(index);
  }
  std::fclose(f);
  return 0;
}
