// The checksum, canonical codes, the code-length stream and block decoding.
#include "tablebase/block_decoder.h"

#include <cstring>
#include <new>

#include "tablebase/compressed_format.h"

DecoderPoolRecord DecoderPool;

namespace {

struct ChecksumTableRecord {
  bool built = false;
  uint32_t entry[256] = {};
};
ChecksumTableRecord checksum_table;

constexpr int16_t kUnsetNode = 0x7FFF;

}  // namespace

void InitChecksumTable() {
  if (checksum_table.built) return;
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    // The constant is mixed in when the low bit is clear, the reverse of the common CRC-32, so a
    // library's table would give other values.
    for (int k = 0; k < 8; k++) c = (c & 1) ? c >> 1 : (c >> 1) ^ 0xEDB88320u;
    checksum_table.entry[i] = c;
  }
  checksum_table.built = true;
}

uint32_t ChecksumBytes(const uint8_t* data, size_t length) {
  InitChecksumTable();
  // There is no starting or closing inversion, so empty input gives 0.
  uint32_t c = 0;
  for (size_t i = 0; i < length; i++) c = checksum_table.entry[(c ^ data[i]) & 255] ^ (c >> 8);
  return c;
}

void BitReader::Start(const uint8_t* data, const uint8_t* end) {
  begin = input_pointer = data;
  limit = end;
  overrun = 0;
  window = 0;
  for (int i = 0; i < 4; i++) window = (window << 8) | NextByte();
  count = 16;
}

// The table has 2^w direct entries, then 2 * n node entries. A direct entry holds symbol << 5 |
// length or, for codes longer than w bits, minus the index of a node pair. A node entry holds a
// symbol or minus the index of the next pair. A symbol in a direct entry must be below 1024 to fit
// int16_t.
int BuildCodeTable(int16_t* table, const uint8_t* lengths, int n, int w) {
  int count[32] = {};
  int coded = 0, single = -1;
  for (int s = 0; s < n; s++) {
    if (lengths[s] > 31) return kCodeLengthTooLong;
    count[lengths[s]]++;
    if (lengths[s]) coded++, single = s;
  }
  const int direct = 1 << w;
  if (coded == 0) {
    std::memset(table, 0, sizeof(int16_t) * direct);
    return 0;
  }
  if (coded == 1) {
    // A lone symbol needs no bits to tell it apart, so its entries carry length 0 although its
    // listed length is 1.
    if (lengths[single] != 1) return kCodeSingleNotOne;
    for (int i = 0; i < direct; i++) table[i] = int16_t(single << 5);
    return 0;
  }
  // The code must fill its space exactly (Kraft's sum is one).
  uint64_t space = 0;
  // Counted in units of 2^-31: lengths 1, 2, 2 give 2^30 + 2^29 + 2^29 = 2^31, exactly full.
  for (int l = 1; l <= 31; l++) space += uint64_t(count[l]) << (31 - l);
  if (space > (uint64_t(1) << 31)) return kCodeOverFilled;
  if (space < (uint64_t(1) << 31)) return kCodeIncomplete;
  uint32_t next_code[32] = {};
  uint32_t code = 0;
  // Finds the first code of each length: for lengths 1, 2, 3, 3 the four symbols get 0, 10, 110
  // and 111.
  for (int l = 2; l <= 31; l++) {
    code = (code + uint32_t(count[l - 1])) << 1;
    next_code[l] = code;
  }
  const int total = direct + 2 * n;
  // 0 marks a direct entry no code has reached yet: a real one has a length.
  std::memset(table, 0, sizeof(int16_t) * direct);
  for (int i = direct; i < total; i++) table[i] = kUnsetNode;
  int free_node = direct;
  for (int l = 1; l <= 31; l++) {
    for (int s = 0; s < n; s++) {
      if (lengths[s] != l) continue;
      uint32_t c = next_code[l]++;
      if (l <= w) {
        // A short code fills every entry that begins with its bits: with w = 8, code 10 fills
        // entries 128 to 191.
        int first = int(c << (w - l)), span = 1 << (w - l);
        if (first + span > direct) return kCodeOverFilled;
        for (int i = 0; i < span; i++) table[first + i] = int16_t((s << 5) | l);
        continue;
      }
      int prefix = int(c >> (l - w));
      if (prefix >= direct) return kCodeOverFilled;
      // Long codes come after every short one, so the entry is either
      // fresh (0) or already a node.
      int node;
      if (table[prefix] < 0) {
        node = -table[prefix];
      } else {
        if (free_node + 2 > total) return kCodeIncomplete;
        node = free_node;
        free_node += 2;
        table[node] = table[node + 1] = kUnsetNode;
        table[prefix] = int16_t(-node);
      }
      // Walks the bits below the first w, highest first. Each picks one half of a pair; the last
      // stores the symbol, the earlier ones follow or create a link.
      for (int bit = l - w - 1; bit >= 0; bit--) {
        int at = node + int((c >> bit) & 1);
        if (bit == 0) {
          table[at] = int16_t(s);
          break;
        }
        if (table[at] == kUnsetNode) {
          if (free_node + 2 > total) return kCodeIncomplete;
          table[free_node] = table[free_node + 1] = kUnsetNode;
          table[at] = int16_t(-free_node);
          node = free_node;
          free_node += 2;
        } else {
          node = -table[at];
        }
      }
    }
  }
  return 0;
}

// A first bit of 1 means all lengths are zero. Up to 128 lengths are read at a fixed width; a
// longer list calls this once for 128 inner lengths and builds from them two 64-symbol codes for
// its runs.
int DecodeLengthList(BitReader& reader, uint8_t* lengths, int n) {
  if (reader.Read(1)) {
    std::memset(lengths, 0, size_t(n));
    return 0;
  }
  if (n <= 128) {
    const int width = int(reader.Read(5));
    for (int i = 0; i < n;) {
      uint32_t length = reader.Read(width);
      // Clamped so that 256 cannot wrap to 0 in a byte; BuildCodeTable refuses lengths above 31.
      lengths[i++] = uint8_t(length > 255 ? 255 : length);
      if (length == 0) {
        int zeros = int(reader.Read(4));
        if (zeros > n - i) return kZeroRunPastEnd;
        std::memset(lengths + i, 0, size_t(zeros));
        i += zeros;
      }
    }
    return 0;
  }
  uint8_t inner[128];
  if (int error = DecodeLengthList(reader, inner, 128)) return error;
  int16_t code_a[256 + 128], code_b[256 + 128];
  if (int error = BuildCodeTable(code_a, inner, 64, 8)) return error;
  if (int error = BuildCodeTable(code_b, inner + 64, 64, 8)) return error;
  for (int i = 0; i < n;) {
    int a = DecodeSymbol(code_a, 8, reader);
    if (a < 32) {
      lengths[i++] = uint8_t(a);
      continue;
    }
    // From 32 up, a stands for a repeat of length a - 32. The count from b has no gaps: 0 to 31
    // mean 2 to 33, 32 means 34, and 33 with one more bit means 35 or 36.
    int b = DecodeSymbol(code_b, 8, reader);
    uint64_t repeat;
    if (b < 32) {
      repeat = uint64_t(b) + 2;
    } else {
      int j = b - 32;
      repeat = (uint64_t(1) << j) + 33 + reader.Read(j);
    }
    if (repeat > uint64_t(n - i)) return kRepeatRunPastEnd;
    std::memset(lengths + i, a - 32, size_t(repeat));
    i += int(repeat);
  }
  return 0;
}

namespace {

// Copies `length` bytes forward one at a time in effect, so that a source
// overlapping the destination repeats the bytes just written.
inline void CopyMatch(uint8_t* to, const uint8_t* from, int length) {
  // At this distance 16-byte pieces do not overlap. Closer sources go bytewise: from two back,
  // "ab" with length 5 gives "ababa".
  if (to - from >= 16) {
    while (length >= 16) {
      std::memcpy(to, from, 16);
      to += 16, from += 16, length -= 16;
    }
  }
  for (int i = 0; i < length; i++) to[i] = from[i];
}

}  // namespace

int DecodeBlockSpan(const CompressedPartIndex* index, DecoderState* state, uint8_t* end) {
  uint8_t* cursor = state->cursor;
  if (cursor >= end) return 0;
  BitReader& reader = state->reader;
  if (cursor == state->output) {
    // The limit takes in the zeroed slack, so the reader can run past the stored bytes; the
    // BitsUsed check below then refuses the stream.
    reader.Start(state->input, state->input + state->stored_size + kInputSlack);
    state->pending_length = 0;
  } else if (state->pending_length) {
    int length = state->pending_length;
    int room = int(end - cursor);
    int now = length < room ? length : room;
    CopyMatch(cursor, state->pending_source, now);
    cursor += now;
    state->pending_source += now;
    state->pending_length = length - now;
  }
  const uint8_t* output = state->output;
  while (cursor < end) {
    int symbol = DecodeSymbol(index->code_table, 13, reader);
    if (symbol < 256) {
      *cursor++ = uint8_t(symbol);
      continue;
    }
    const int u = symbol - 256, slot = u >> 5, length_class = u & 31;
    if (slot >= kMatchDistances) return kBlockStreamBroken;
    int length;
    if (length_class < 15) {
      length = length_class + 1;
    } else {
      // Lengths run on from 15: class 15 reads one bit for 16 or 17, class 16 two bits for 18 to
      // 21.
      int k = length_class - 14;
      length = (1 << k) + 14 + int(reader.Read(k));
    }
    const int32_t distance = index->distances[slot];
    // Distances are stored negative: -5 needs five bytes already written, or the source would lie
    // before the output.
    if (distance >= 0 || cursor - output < -int64_t(distance)) return kBlockStreamBroken;
    const uint8_t* source = cursor + distance;
    // A match of up to 16 bytes is written whole even across the end, so the output needs room for
    // 15 bytes beyond it. What a 4-byte copy writes too much is overwritten by the next symbols.
    if (length <= 4) {
      CopyMatch(cursor, source, 4);
      cursor += length;
    } else if (length <= 16 || length <= end - cursor) {
      CopyMatch(cursor, source, length);
      cursor += length;
    } else {
      int now = int(end - cursor);
      CopyMatch(cursor, source, now);
      cursor += now;
      state->pending_source = const_cast<uint8_t*>(source) + now;
      state->pending_length = length - now;
    }
  }
  state->cursor = cursor;
  // A stream that needs more bits than the block holds is broken.
  if (reader.BitsUsed() > uint64_t(state->stored_size) * 8) return kBlockStreamBroken;
  return 0;
}

int ResetDecoderState(DecoderState* state, uint8_t* output) {
  if (!state) return kResetNoState;
  state->output = output;
  state->cursor = output;
  state->pending_length = 0;
  state->reader.input_pointer = state->input;
  state->validity_tag = kDecoderStateTag;
  // Keeps FinishBlockDecode from running until FetchCompressedBlock has set a block.
  state->block_index = -1;
  return 0;
}

int NewDecoderState(DecoderState** state_out) {
  if (!state_out) return kNewStateNoPointer;
  DecoderState* state = new (std::nothrow) DecoderState;
  *state_out = state;
  if (!state) return kNewStateNoMemory;
  tb_decoder_memory += int64_t(sizeof(DecoderState));
  return ResetDecoderState(state, nullptr);
}

int FetchCompressedBlock(DecoderState* state, const CompressedPartIndex* index, FILE* file, int32_t block) {
  if (!state || state->validity_tag != kDecoderStateTag) return kFetchBadState;
  if (block < 0 || block >= index->block_count) return kFetchBlockNumber;
  state->block_index = block;
  state->expected_size = block == index->block_count - 1 ? index->last_block_size : index->block_size;
  const uint32_t start = BlockFileOffset(index, block);
  // The next block's offset ends this one, so the last block needs an entry after it. In 64 bits
  // falling offsets come out negative and are refused.
  const int64_t stored = int64_t(BlockFileOffset(index, block + 1)) - start;
  if (stored < 1 || stored > kDecodedBlockBytes || state->expected_size < 1 ||
      state->expected_size > kDecodedBlockBytes)
    return kBlockSizeBroken;
  state->stored_size = int32_t(stored);
  if (std::fseek(file, long(start), SEEK_SET) != 0) return kFetchSeekFailed;
  if (std::fread(state->input, 1, size_t(stored), file) != size_t(stored)) return kFetchShortRead;
  std::memset(state->input + stored, 0, kInputSlack);
  // Each block has two checksums: the even entry for its decoded bytes, the odd one for its stored
  // bytes.
  if (ChecksumBytes(state->input, size_t(stored)) != index->checksums[2 * block + 1])
    return kBlockStoredChecksum;
  state->pending_length = 0;
  // Equal sizes mean the block was stored uncompressed. With the cursor at its end DecodeBlockSpan
  // returns at once, and FinishBlockDecode still compares the decoded checksum.
  if (state->stored_size == state->expected_size) {
    std::memcpy(state->output, state->input, size_t(stored));
    state->cursor = state->output + stored;
  } else {
    state->cursor = state->output;
  }
  return 0;
}

int FinishBlockDecode(DecoderState* state, const CompressedPartIndex* index) {
  if (!state || state->validity_tag != kDecoderStateTag) return kFinishBadState;
  if (state->block_index < 0 || state->block_index >= index->block_count) return kFinishBadState;
  if (int error = DecodeBlockSpan(index, state, state->output + state->expected_size)) return error;
  if (ChecksumBytes(state->output, size_t(state->expected_size)) != index->checksums[2 * state->block_index])
    return kBlockDecodedChecksum;
  return 0;
}
