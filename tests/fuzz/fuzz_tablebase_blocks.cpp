// libFuzzer target over the compressed table reader: the header checks and
// index, then every block decoded into a buffer of a cache block's size.
// The first input byte picks whether the header checksum is made right
// first, so that the fuzzer also reaches the size field, the code-length
// stream and the blocks behind a sound header.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tablebase/block_decoder.h"
#include "tablebase/compressed_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> file(data + 1, data + size);
  if ((data[0] & 1) && file.size() >= 84) {
    uint32_t h = ReadBigEndian32(file.data() + 64);
    if (h >= 84 && h <= file.size()) {
      uint32_t c = ChecksumBytes(file.data(), h - 4);
      for (int i = 0; i < 4; i++) file[h - 4 + i] = uint8_t(c >> (24 - 8 * i));
    }
  }
  FILE* f = fmemopen(file.empty() ? nullptr : file.data(), file.size(), "rb");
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
