// The bit-level codes of the compressed table files: the checksum, the bit
// reader, canonical prefix codes with their lookup tables, the two-level
// code-length stream, and the decoder that turns one stored block back
// into its bytes. A DecoderState holds everything one decoding needs
// besides the file's CompressedPartIndex; the pool keeps one per thread.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/spinlock.h"

struct CompressedPartIndex;

// Result codes: check site * 256 + kind.
enum TablebaseErrorKind : int { kErrorRead = 2, kErrorMemory = 5, kErrorBroken = 6, kErrorBadCall = 7 };
constexpr int ErrorKindOf(int code) { return code & 255; }

enum DecoderError : int {
  kCodeLengthTooLong = 78854,
  kCodeSingleNotOne = 81414,
  kCodeOverFilled = 84998,
  kCodeIncomplete = 86022,
  kZeroRunPastEnd = 103942,
  kRepeatRunPastEnd = 114694,
  kResetNoState = 200455,
  kNewStateNoPointer = 204551,
  kNewStateNoMemory = 205317,
  kFetchBadState = 209671,
  kFetchBlockNumber = 210439,
  kFetchSeekFailed = 213250,
  kFetchShortRead = 213762,
  kFinishBadState = 219399,
  // A stored block whose code stream runs past its bytes, copies from before
  // the start of the block or from distance 0, or whose sizes do not fit the
  // decoder's buffers.
  kBlockStreamBroken = 219654,
  kBlockSizeBroken = 219910,
  // A block whose stored bytes, or the bytes they decode to, do not give
  // the checksum the header holds for them.
  kBlockStoredChecksum = 220166,
  kBlockDecodedChecksum = 220422,
};

constexpr int kDecodedBlockBytes = 8192;
// Room behind a block's output for the decoder's overshoot.
constexpr int kOutputSlack = 36;
// Zeroed room behind a block's stored bytes for the bit reader's look-ahead.
constexpr int kInputSlack = 8;

void InitChecksumTable();
uint32_t ChecksumBytes(const uint8_t* data, size_t length);

// A big-endian bit reader over [begin, limit): bytes past the limit read as
// zero and are counted, so that a caller can tell a stream that ran past
// its end; it never touches memory outside the range.
struct BitReader {
  uint32_t window = 0;
  int32_t count = 0;
  const uint8_t* input_pointer = nullptr;
  const uint8_t* begin = nullptr;
  const uint8_t* limit = nullptr;
  uint32_t overrun = 0;  // bytes asked for past the limit

  void Start(const uint8_t* data, const uint8_t* end);
  uint32_t NextByte() {
    if (input_pointer < limit) return *input_pointer++;
    overrun++;
    return 0;
  }
  // k from 0 to 16.
  void Consume(int k) {
    window <<= k;
    count -= k;
    if (count <= 0) {
      uint32_t hi = NextByte();
      uint32_t next = (hi << 8) | NextByte();
      window |= next << -count;
      count += 16;
    }
  }
  uint32_t Peek(int k) const { return k ? window >> (32 - k) : 0; }
  // k from 0 to 32.
  uint32_t Read(int k) {
    if (k > 16) {
      uint32_t high = Read(16);
      return (high << (k - 16)) | Read(k - 16);
    }
    uint32_t v = Peek(k);
    Consume(k);
    return v;
  }
  // Bits taken from the stream so far.
  uint64_t BitsUsed() const { return (uint64_t(input_pointer - begin) + overrun) * 8 - uint64_t(count + 16); }
};

// Builds a table of 2^w direct entries and up to 2n node entries.
int BuildCodeTable(int16_t* table, const uint8_t* lengths, int n, int w);
// Decodes one symbol with a table built with lookup width w.
inline int DecodeSymbol(const int16_t* table, int w, BitReader& reader) {
  int e = table[reader.Peek(w)];
  if (e >= 0) {
    reader.Consume(e & 31);
    return e >> 5;
  }
  reader.Consume(w);
  do {
    int x = int(reader.Read(1));
    e = table[x - e];
  } while (e < 0);
  return e;
}
int DecodeLengthList(BitReader& reader, uint8_t* lengths, int n);

struct DecoderState {
  uint8_t* output = nullptr;
  int32_t expected_size = 0;
  int32_t stored_size = 0;
  uint8_t* cursor = nullptr;
  uint8_t* pending_source = nullptr;
  int32_t pending_length = 0;
  BitReader reader;
  int32_t block_index = -1;
  uint32_t validity_tag = 0;
  uint8_t input[kDecodedBlockBytes + kInputSlack] = {};
};
constexpr uint32_t kDecoderStateTag = 0x79A3F29D;

// Decodes into the state's output until the cursor reaches `end`; 0 or
// kBlockStreamBroken.
int DecodeBlockSpan(const CompressedPartIndex* index, DecoderState* state, uint8_t* end);
int ResetDecoderState(DecoderState* state, uint8_t* output);
int NewDecoderState(DecoderState** state_out);
// Reads block `block` into the state and checks its stored bytes against
// their checksum (kBlockStoredChecksum); a raw block is copied to the output.
int FetchCompressedBlock(DecoderState* state, const CompressedPartIndex* index, FILE* file, int32_t block);
// Decodes the rest of the block and checks the decoded bytes against their
// checksum (kBlockDecodedChecksum).
int FinishBlockDecode(DecoderState* state, const CompressedPartIndex* index);

#ifdef ZABREL_I386
constexpr int kDecoderPoolSize = 16;
#else
constexpr int kDecoderPoolSize = 1024;
#endif

// One state per possible search thread; an empty slot is in use or not
// allocated. `lock` guards the slots.
struct DecoderPoolRecord {
  DecoderState* slot[kDecoderPoolSize] = {};
  SpinLock lock;
};
extern DecoderPoolRecord DecoderPool;
