// The compressed table format: checksums, canonical codes, the code-length
// stream, and files written by our own encoder read back block by block;
// then every check of the header reader and decoder against crafted and
// damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "../tbgen/tb_compress.h"
#include "tablebase/block_decoder.h"
#include "tablebase/compressed_format.h"

namespace {

using tbgen::BitWriter;

// Result of one run through DecodeFile. After a failure, bytes holds just the blocks that came
// before the failed one, so a test can compare it with the start of the original data.
struct Decoded {
  int error = 0;  // of the header, or of the first block that failed
  std::vector<uint8_t> bytes;
  // Counted once a block has been fetched and before it is finished, so a raw block whose decoded
  // checksum then fails is still included.
  int raw_blocks = 0;
};

// Puts the bytes into a temporary file positioned at its start. The caller closes it, which also
// deletes it. An empty vector may have a null data pointer, so the write is skipped for it.
FILE* MemoryFile(const std::vector<uint8_t>& bytes) {
  FILE* f = std::tmpfile();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

// Reads a whole file through the header reader and the block decoder.
Decoded DecodeFile(const std::vector<uint8_t>& file) {
  Decoded out;
  FILE* f = MemoryFile(file);
  CompressedPartIndex* index = nullptr;
  out.error = LoadCompressedHeader(&index, f);
  // A refused header must leave the caller's pointer null, so there is nothing to free on this
  // path.
  if (out.error) {
    EXPECT_EQ(index, nullptr);
    std::fclose(f);
    return out;
  }
  DecoderState* state = nullptr;
  EXPECT_EQ(NewDecoderState(&state), 0);
  // One buffer serves all blocks in turn. It is larger than a block by kOutputSlack, and only
  // expected_size bytes are copied out of it, so nothing in the slack reaches the result.
  std::vector<uint8_t> buffer(kDecodedBlockBytes + kOutputSlack);
  for (int b = 0; b < index->block_count && !out.error; b++) {
    // The reset must come before the fetch of each block: it points the state at the output
    // buffer, and a fetch on a state that was never reset is refused with kFetchBadState.
    ResetDecoderState(state, buffer.data());
    out.error = FetchCompressedBlock(state, index, f, b);
    // A block is raw when its stored size equals its decoded size; a coded block has to be
    // smaller.
    if (!out.error && state->stored_size == state->expected_size) out.raw_blocks++;
    if (!out.error) out.error = FinishBlockDecode(state, index);
    // Bytes are appended only after FinishBlockDecode has succeeded, so a block that fails its
    // checks adds nothing.
    if (!out.error) out.bytes.insert(out.bytes.end(), buffer.begin(), buffer.begin() + state->expected_size);
  }
  delete state;
  FreeCompressedIndex(index);
  std::fclose(f);
  return out;
}

// Bytes shaped like a table: long runs of a few values and some noise.
std::vector<uint8_t> TableLikeBytes(size_t n, uint32_t seed) {
  // The sequence of mt19937 is fixed by the C++ standard, so one seed gives the same bytes on each
  // run.
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(n);
  uint8_t value = 0;
  for (size_t i = 0; i < n; i++) {
    uint32_t r = random();
    // About one draw in 17 picks a new run value: 127 roughly a fifth of the time, otherwise 0 to
    // 39. The noise below replaces a single byte without touching the value, so the run goes on
    // after it.
    if (r % 17 == 0) value = uint8_t(r >> 8) % 5 == 0 ? 127 : uint8_t(r >> 16) % 40;
    bytes[i] = (r >> 24) % 31 == 0 ? uint8_t(r >> 12) : value;
  }
  return bytes;
}

// The encoder and the reader each have a checksum function. They must agree, since the reader
// checks the sums that the encoder stored.
TEST(TablebaseChecksum, KnownValues) {
  EXPECT_EQ(ChecksumBytes(nullptr, 0), 0u);
  EXPECT_EQ(ChecksumBytes(reinterpret_cast<const uint8_t*>("abc"), 3), 0xCADBBEC2u);
  EXPECT_EQ(tbgen::Checksum(reinterpret_cast<const uint8_t*>("abc"), 3), 0xCADBBEC2u);
}

// Decodes the symbols of `bits` (a text of 0 and 1) with a table built from
// `lengths`.
std::vector<int> DecodeBits(const std::vector<uint8_t>& lengths, const char* bits, int count, int w) {
  // The table has 2^w entries for direct lookup and two more per symbol for codes longer than w
  // bits.
  std::vector<int16_t> table((1 << w) + 2 * lengths.size());
  EXPECT_EQ(BuildCodeTable(table.data(), lengths.data(), int(lengths.size()), w), 0);
  BitWriter writer;
  for (const char* p = bits; *p; p++) writer.Put(*p == '1', 1);
  std::vector<uint8_t> bytes = writer.Finish();
  // Zero bytes follow the stream so that the reader has input beyond the last code. The BitsUsed
  // check below shows that none of this padding is counted as consumed.
  bytes.resize(bytes.size() + 8);
  BitReader reader;
  reader.Start(bytes.data(), bytes.data() + bytes.size());
  std::vector<int> symbols;
  for (int i = 0; i < count; i++) symbols.push_back(DecodeSymbol(table.data(), w, reader));
  EXPECT_EQ(reader.BitsUsed(), std::strlen(bits));
  return symbols;
}

TEST(TablebaseCodes, CanonicalAssignmentAndErrors) {
  // Lengths 1, 2, 3, 3 give the codes 0, 10, 110, 111.
  EXPECT_EQ(DecodeBits({1, 2, 3, 3}, "0101101110", 5, 8), (std::vector<int>{0, 1, 2, 3, 0}));
  // One symbol of length 1 costs no bits.
  EXPECT_EQ(DecodeBits({0, 0, 1, 0}, "", 3, 8), (std::vector<int>{2, 2, 2}));
  // Lengths all 0: symbol 0 for nothing.
  EXPECT_EQ(DecodeBits({0, 0, 0}, "", 2, 8), (std::vector<int>{0, 0}));
  // Room for the 2^8 lookup entries and 64 more. The failing lengths, in order: 1/2 + 1/2 + 1/2
  // exceeds 1, 1/2 + 1/4 leaves codes unused, a lone symbol has length 2 instead of 1, and 32 is
  // over the length limit.
  int16_t table[256 + 64];
  const struct {
    std::vector<uint8_t> lengths;
    int error;
  } failures[] = {{{1, 1, 1}, kCodeOverFilled},
                  {{1, 2}, kCodeIncomplete},
                  {{0, 2, 0}, kCodeSingleNotOne},
                  {{1, 32}, kCodeLengthTooLong}};
  for (const auto& f : failures)
    EXPECT_EQ(BuildCodeTable(table, f.lengths.data(), int(f.lengths.size()), 8), f.error);
  EXPECT_EQ(ErrorKindOf(kCodeIncomplete), kErrorBroken);
}

TEST(TablebaseCodes, CodesLongerThanTheLookup) {
  // A code of lengths 1, 2, ..., 20, 20: the long ones go through nodes.
  std::vector<uint8_t> lengths;
  // The sum 1/2 + 1/4 + ... + 2^-20 falls short of 1 by 2^-20, and the second code of length 20
  // fills that gap, so the code is complete.
  for (int l = 1; l <= 20; l++) lengths.push_back(uint8_t(l));
  lengths.push_back(20);
  std::vector<uint32_t> codes = tbgen::CanonicalCodes(lengths);
  BitWriter writer;
  std::vector<int> order;
  // Takes symbols 20, 17, 14, 11, 8, 5 and 2, whose lengths are 20, 18, 15, 12, 9, 6 and 3. With a
  // 13-bit lookup the first three are too long for it, with an 8-bit lookup the first five.
  for (int s = int(lengths.size()) - 1; s >= 0; s -= 3) order.push_back(s);
  order.push_back(0);
  order.push_back(20);
  std::string bits;
  // Each code is written from its top bit down, the order in which the decoder reads it.
  for (int s : order)
    for (int i = lengths[s] - 1; i >= 0; i--) bits += char('0' + ((codes[s] >> i) & 1));
  EXPECT_EQ(DecodeBits(lengths, bits.c_str(), int(order.size()), 13), order);
  EXPECT_EQ(DecodeBits(lengths, bits.c_str(), int(order.size()), 8), order);
}

// Runs DecodeLengthList over the finished writer. The result goes to *error, and the lengths are
// returned even on failure.
std::vector<uint8_t> LengthsFromBits(BitWriter& writer, int n, int* error) {
  std::vector<uint8_t> bytes = writer.Finish();
  bytes.resize(bytes.size() + 8);
  BitReader reader;
  reader.Start(bytes.data(), bytes.data() + bytes.size());
  // The filler 99 is none of the lengths the tests expect, so an entry that the decoder leaves
  // unwritten shows up in the comparison.
  std::vector<uint8_t> lengths(n, 99);
  *error = DecodeLengthList(reader, lengths.data(), n);
  return lengths;
}

TEST(TablebaseCodes, LengthStream) {
  int error;
  BitWriter all_zero;
  // A single 1 bit stands for a whole list of zeros, here 1024 of them.
  all_zero.Put(1, 1);
  EXPECT_EQ(LengthsFromBits(all_zero, 1024, &error), std::vector<uint8_t>(1024, 0));
  EXPECT_EQ(error, 0);
  // Inner list: width 3; 5, then a 0 with 15 more zeros, then 7.
  BitWriter inner;
  // The leading 0 bit says that the list is not all zero, and five bits give the width. Each 0
  // value is followed by a 4-bit count of further zeros. So 5 fills entry 0, the zero run entries
  // 1 to 16, and 7 entry 17, exactly 18 entries.
  inner.Put(0, 1), inner.Put(3, 5), inner.Put(5, 3), inner.Put(0, 3), inner.Put(15, 4), inner.Put(7, 3);
  std::vector<uint8_t> expected(18, 0);
  expected[0] = 5, expected[17] = 7;
  EXPECT_EQ(LengthsFromBits(inner, 18, &error), expected);
  EXPECT_EQ(error, 0);
  BitWriter past_end;
  // The zero and its 15 followers would fill 16 entries of a list of 10, so the run must be
  // refused before it writes past the end.
  past_end.Put(0, 1), past_end.Put(3, 5), past_end.Put(0, 3), past_end.Put(15, 4);
  LengthsFromBits(past_end, 10, &error);
  EXPECT_EQ(error, kZeroRunPastEnd);
  // The outer list as our encoder writes it, runs and all.
  std::vector<uint8_t> outer(1024, 0);
  // 256 nines give a long repeat, then zeros are broken by a value at each multiple of 7: entry
  // 259 holds 259 % 23 = 6.
  for (int i = 0; i < 1024; i++) outer[i] = uint8_t(i < 256 ? 9 : i % 7 == 0 ? (i % 23) : 0);
  BitWriter stream;
  tbgen::PutLengthList(stream, outer);
  EXPECT_EQ(LengthsFromBits(stream, 1024, &error), outer);
  EXPECT_EQ(error, 0);
}

TEST(TablebaseCodes, RepeatRunPastTheEnd) {
  // Code A: symbols 5 and 40 (a run of length 8), code B: symbols 0 and 63.
  std::vector<uint8_t> inner(128, 0);
  // The inner list holds the lengths of both codes, 64 for A and then 64 for B. Two lengths of 1
  // in each give its lower symbol the code 0 and its higher symbol the code 1.
  inner[5] = inner[40] = 1;
  inner[64 + 0] = inner[64 + 63] = 1;
  BitWriter w;
  // The outer list is not all zero, the inner list is not all zero, and the inner values are 1 bit
  // wide.
  w.Put(0, 1), w.Put(0, 1), w.Put(1, 5);
  // Writes the inner list with its zero runs. At i = 0 it puts a 0, finds four more zeros before
  // the 1 at index 5, writes the count 4 and moves on to index 5. A run above 15 continues as a
  // new zero with its own count.
  for (int i = 0; i < 128;) {
    w.Put(inner[i], 1);
    if (inner[i++]) continue;
    int z = 0;
    while (z < 15 && i + z < 128 && inner[i + z] == 0) z++;
    w.Put(uint32_t(z), 4);
    i += z;
  }
  // Symbol 40 (code 1), then B symbol 63 (code 1): j = 31, a count of 2^31 + 33.
  w.Put(1, 1), w.Put(1, 1);
  for (int i = 0; i < 31; i++) w.Put(1, 1);
  int error;
  LengthsFromBits(w, 1024, &error);
  EXPECT_EQ(error, kRepeatRunPastEnd);
}

TEST(TablebaseCompressed, RoundTrips) {
  const struct {
    const char* name;
    std::vector<uint8_t> data;
    tbgen::CompressOptions options;
  } cases[] = {
      {"table-like, many blocks", TableLikeBytes(8192 * 40 + 1234, 1), {}},
      {"one short block", TableLikeBytes(3000, 2), {}},
      {"exact blocks", TableLikeBytes(8192 * 3, 3), {}},
      {"one byte", {42}, {}},
      {"one value repeated", std::vector<uint8_t>(100000, 127), {}},
      {"all raw", TableLikeBytes(8192 * 5 + 7, 4), {13, true, false, {}}},
      {"small blocks", TableLikeBytes(5000, 5), {8, false, false, {}}},
  };
  // Each case goes through the encoder, a real file, the header reader and the block decoder. The
  // all-raw data has five full blocks and one of 7 bytes, hence 6 raw blocks.
  for (const auto& c : cases) {
    std::vector<uint8_t> file = tbgen::CompressTable(c.data, c.options);
    ASSERT_FALSE(file.empty()) << c.name;
    Decoded d = DecodeFile(file);
    EXPECT_EQ(d.error, 0) << c.name;
    EXPECT_TRUE(d.bytes == c.data) << c.name;
    if (c.options.all_raw) {
      EXPECT_EQ(d.raw_blocks, 6) << c.name;
    }
  }
  // Random bytes do not shrink: raw blocks between coded ones.
  std::mt19937 random(7);
  std::vector<uint8_t> mixed = TableLikeBytes(8192 * 6, 8);
  // Only block 2 becomes random, so exactly one raw block is expected, with coded blocks on both
  // sides of it.
  for (size_t i = 8192 * 2; i < 8192 * 3; i++) mixed[i] = uint8_t(random());
  Decoded d = DecodeFile(tbgen::CompressTable(mixed));
  EXPECT_EQ(d.error, 0);
  EXPECT_TRUE(d.bytes == mixed);
  EXPECT_EQ(d.raw_blocks, 1);
}

TEST(TablebaseCompressed, BlockOffsetsAndAnchors) {
  std::vector<uint8_t> data = TableLikeBytes(8192 * 37 + 100, 9);
  std::vector<uint8_t> file = tbgen::CompressTable(data);
  FILE* f = MemoryFile(file);
  CompressedPartIndex* index = nullptr;
  ASSERT_EQ(LoadCompressedHeader(&index, f), 0);
  // 37 full blocks and 100 bytes over make 38 blocks. The first starts where the header ends, and
  // asking for block 38, one past the last, gives the end of the file.
  EXPECT_EQ(index->block_count, 38);
  EXPECT_EQ(index->block_size, 8192);
  EXPECT_EQ(index->last_block_size, 100);
  EXPECT_EQ(BlockFileOffset(index, 0), ReadBigEndian32(file.data() + 64));
  EXPECT_EQ(BlockFileOffset(index, 38), file.size());
  // Each sixteenth block is an anchor with an exact offset, so its delta is 0: here blocks 0, 16
  // and 32.
  for (int g = 0; g * 16 <= 38; g++) EXPECT_EQ(index->deltas[16 * g], 0) << g;
  for (int i = 0; i < 38; i++) EXPECT_LT(BlockFileOffset(index, i), BlockFileOffset(index, i + 1)) << i;
  FreeCompressedIndex(index);
  std::fclose(f);
}

// Small matches: class 0 and class 14 at distance 1.
TEST(TablebaseCompressed, ShortMatchesAtDistanceOne) {
  std::vector<uint8_t> lengths(1024, 0);
  // Symbols: literal 'x', match slot 0 class 0, match slot 0 class 14, literal 'y'.
  const int kX = 'x', kY = 'y', kOne = 256 + 0, kFifteen = 256 + 14;
  // Four codes of 2 bits fill the code exactly: 4 * 1/4 = 1.
  lengths[kX] = lengths[kY] = lengths[kOne] = lengths[kFifteen] = 2;
  std::vector<uint32_t> codes = tbgen::CanonicalCodes(lengths);
  BitWriter block;
  // A match of class c copies c + 1 bytes: x, one more x, y, fifteen more y, x, 19 bytes in all.
  // At distance 1 the longer copy overlaps its own output, so it must repeat the last byte instead
  // of copying bytes not yet written.
  for (int s : {kX, kOne, kY, kFifteen, kX}) tbgen::PutSymbol(block, lengths, codes, s);
  std::vector<uint8_t> stored = block.Finish();
  const std::string expected = "xxy" + std::string(15, 'y') + "x";
  // Header by hand around the one coded block.
  std::vector<uint8_t> file(80 + 8, 0);
  std::memcpy(file.data(), kCompressedBanner, 64);
  // Block exponent 13 means blocks of 2^13 = 8192 bytes, and 24 is the number of distance slots.
  file[70] = 13, file[71] = 24;
  file[75] = 1;
  file[76] = 0x00, file[77] = 0x40, file[78] = 0x01, file[79] = 0xF5;
  // The block's checksums: of its decoded bytes, then of its stored bytes.
  const uint32_t sums[2] = {
      tbgen::Checksum(reinterpret_cast<const uint8_t*>(expected.data()), expected.size()),
      tbgen::Checksum(stored.data(), stored.size())};
  for (int w = 0; w < 2; w++)
    for (int k = 0; k < 4; k++) file[80 + 4 * w + k] = uint8_t(sums[w] >> (24 - 8 * k));
  // The packed fields are 13 bits each: the stored size of the block, the decoded size of the last
  // block, then 24 slot values. Slot 0 holds 1, the distance both matches use.
  BitWriter field;
  field.Put(uint32_t(stored.size()), 13), field.Put(uint32_t(expected.size()), 13);
  field.Put(1, 13);
  for (int i = 1; i < 24; i++) field.Put(uint32_t(i + 1), 13);
  std::vector<uint8_t> f = field.Finish();
  file.insert(file.end(), f.begin(), f.end());
  BitWriter list;
  tbgen::PutLengthList(list, lengths);
  std::vector<uint8_t> l = list.Finish();
  file.insert(file.end(), l.begin(), l.end());
  // The last four header bytes are for the header checksum and count towards the header length.
  // That length is itself covered by the checksum, so it has to be written before
  // FixHeaderChecksum runs.
  file.resize(file.size() + 4);
  const uint32_t h = uint32_t(file.size());
  file[64] = uint8_t(h >> 24), file[65] = uint8_t(h >> 16), file[66] = uint8_t(h >> 8), file[67] = uint8_t(h);
  tbgen::FixHeaderChecksum(file);
  file.insert(file.end(), stored.begin(), stored.end());
  Decoded d = DecodeFile(file);
  ASSERT_EQ(d.error, 0);
  EXPECT_EQ(std::string(d.bytes.begin(), d.bytes.end()), expected);
}

// ---- Damaged files ----

std::vector<uint8_t> SoundFile() { return tbgen::CompressTable(TableLikeBytes(8192 * 20 + 50, 11)); }

// Stores v with its most significant byte first, as the header keeps its words: 83 becomes 0, 0,
// 0, 83.
void PutWord(std::vector<uint8_t>& file, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) file[at + i] = uint8_t(v >> (24 - 8 * i));
}

TEST(TablebaseCompressedDamage, HeaderChecks) {
  const std::vector<uint8_t> sound = SoundFile();
  const uint32_t h = ReadBigEndian32(sound.data() + 64);
  struct Case {
    const char* name;
    void (*damage)(std::vector<uint8_t>&, uint32_t h);
    int error;
  };
  // Cases that leave the checksum stale must be caught before it is compared, or fail at it. Those
  // that call FixHeaderChecksum get past it and so test the checks behind it. An error of -1
  // accepts any failure.
  const Case cases[] = {
      {"short", [](std::vector<uint8_t>& f, uint32_t) { f.resize(79); }, kHeaderShortRead},
      {"banner", [](std::vector<uint8_t>& f, uint32_t) { f[59] ^= 0x20; }, kHeaderBanner},
      {"block exponent 17", [](std::vector<uint8_t>& f, uint32_t) { f[70] = 17; }, kHeaderBlockSize},
      {"header length 83", [](std::vector<uint8_t>& f, uint32_t) { PutWord(f, 64, 83); }, kHeaderBlockSize},
      {"distance count", [](std::vector<uint8_t>& f, uint32_t) { f[71] = 23; }, kHeaderDistanceCount},
      {"constant", [](std::vector<uint8_t>& f, uint32_t) { f[79] ^= 1; }, kHeaderConstant},
      {"shorter than its header", [](std::vector<uint8_t>& f, uint32_t h) { f.resize(h - 1); },
       kHeaderRestShort},
      {"header length past the file", [](std::vector<uint8_t>& f, uint32_t) { PutWord(f, 64, 0x7FFFFFF0); },
       kHeaderRestShort},
      {"checksum one bit off", [](std::vector<uint8_t>& f, uint32_t h) { f[h - 1] ^= 1; }, kHeaderChecksum},
      {"zero blocks",
       [](std::vector<uint8_t>& f, uint32_t) {
         PutWord(f, 72, 0);
         tbgen::FixHeaderChecksum(f);
       },
       kHeaderLayout},
      {"block count past the header",
       [](std::vector<uint8_t>& f, uint32_t) {
         // At 8 checksum bytes per block this count asks for 2^31 bytes, more than a signed 32-bit
         // product can hold, so the check must not be fooled by overflow.
         PutWord(f, 72, 0x10000000);
         tbgen::FixHeaderChecksum(f);
       },
       kHeaderLayout},
      {"negative block count",
       [](std::vector<uint8_t>& f, uint32_t) {
         PutWord(f, 72, 0x80000001);
         tbgen::FixHeaderChecksum(f);
       },
       kHeaderLayout},
      {"fewer blocks than the file holds",
       [](std::vector<uint8_t>& f, uint32_t) {
         // The file has 21 blocks. Claiming 19 moves the place where the packed fields are read,
         // so which check fails first is left open.
         PutWord(f, 72, 19);
         tbgen::FixHeaderChecksum(f);
       },
       -1},
      {"blocks past the end of the file", [](std::vector<uint8_t>& f, uint32_t) { f.pop_back(); },
       kHeaderLayout},
      {"length stream broken",
       [](std::vector<uint8_t>& f, uint32_t) {
         // Start of the length stream: the fixed part, 8 checksum bytes for each of 21 blocks,
         // then 21 + 25 fields of 13 bits rounded up to whole bytes, 80 + 168 + 75 = 323.
         size_t at = 80 + 8 * 21 + (13 * (21 + 25) + 7) / 8;
         f[at] = 0x3F;  // an inner list of 31-bit lengths
         tbgen::FixHeaderChecksum(f);
       },
       -1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = sound;
    c.damage(file, h);
    Decoded d = DecodeFile(file);
    if (c.error >= 0)
      EXPECT_EQ(d.error, c.error) << c.name;
    else
      EXPECT_NE(d.error, 0) << c.name;
    // Damage must be reported as a read error or a broken file, no other kind.
    EXPECT_TRUE(ErrorKindOf(d.error) == kErrorRead || ErrorKindOf(d.error) == kErrorBroken) << c.name;
  }
}

// A code-length stream whose lengths give no code: only a lone symbol of
// length 2.
TEST(TablebaseCompressedDamage, LengthsWithoutACode) {
  std::vector<uint8_t> data(100, 5);
  std::vector<uint8_t> file = tbgen::CompressTable(data);
  std::vector<uint8_t> lengths(1024, 0);
  lengths[5] = 2;
  BitWriter list;
  tbgen::PutLengthList(list, lengths);
  std::vector<uint8_t> l = list.Finish();
  // With one block there are 26 packed fields, 338 bits or 43 bytes, so the length stream starts
  // at 80 + 8 + 43 = 131.
  size_t at = 80 + 8 + (13 * 26 + 7) / 8;
  const uint32_t h = ReadBigEndian32(file.data() + 64);
  // The new stream has to fit in front of the trailing checksum; the header length stays as it
  // was.
  ASSERT_LE(at + l.size() + 4, h);
  std::memcpy(file.data() + at, l.data(), l.size());
  tbgen::FixHeaderChecksum(file);
  EXPECT_EQ(DecodeFile(file).error, kHeaderNoCode);
}

// Eight raw blocks in a row reach 65536 bytes from the next anchor: the
// offsets cannot be told, the header is refused.
TEST(TablebaseCompressedDamage, DeltasThatWouldWrap) {
  std::mt19937 random(3);
  std::vector<uint8_t> data(8192 * 16);
  for (uint8_t& b : data) b = uint8_t(random());
  EXPECT_TRUE(tbgen::CompressTable(data).empty());  // our writer refuses it
  tbgen::CompressOptions raw;
  raw.all_raw = true;
  // Lets the encoder write what it would otherwise refuse. One byte beyond 16 blocks adds a
  // seventeenth, so block 8 lies 8 * 8192 = 65536 bytes from the anchors at 0 and 16 alike.
  raw.unchecked_offsets = true;
  std::vector<uint8_t> file = tbgen::CompressTable(std::vector<uint8_t>(8192 * 16 + 1, 0), raw);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(DecodeFile(file).error, kHeaderLayout);
}

// Every single-bit flip of a small file, and random damage to the blocks of
// a larger one: the header checksum covers the header and the per-block
// checksums cover the blocks, so every damaged file is refused, and a
// block decoded is never a wrong one.
TEST(TablebaseCompressedDamage, FlippedBits) {
  const std::vector<uint8_t> small_data = TableLikeBytes(9000, 12);
  std::vector<uint8_t> small = tbgen::CompressTable(small_data);
  ASSERT_EQ(DecodeFile(small).bytes, small_data);
  int refused = 0;
  // 9000 bytes make two blocks, small enough to try each bit of the file: banner, header fields,
  // checksums and stored blocks.
  for (size_t bit = 0; bit < small.size() * 8; bit++) {
    std::vector<uint8_t> file = small;
    file[bit / 8] ^= uint8_t(1 << (bit % 8));
    Decoded d = DecodeFile(file);
    if (d.error) {
      refused++;
      EXPECT_TRUE(ErrorKindOf(d.error) == kErrorRead || ErrorKindOf(d.error) == kErrorBroken) << bit;
    }
  }
  EXPECT_EQ(refused, int(small.size() * 8));
  // Blocks damaged behind a sound header (the header checksum does not
  // cover them).
  const std::vector<uint8_t> data = TableLikeBytes(8192 * 8, 13);
  const std::vector<uint8_t> sound = tbgen::CompressTable(data);
  const uint32_t h = ReadBigEndian32(sound.data() + 64);
  std::mt19937 random(5);
  int damaged = 0, broken = 0;
  for (int trial = 0; trial < 300; trial++) {
    std::vector<uint8_t> file = sound;
    // Overwrites 1 to 20 bytes, all at or after the end of the header.
    for (int k = 0; k < 1 + trial % 20; k++) file[h + random() % (file.size() - h)] = uint8_t(random());
    Decoded d = DecodeFile(file);
    // The random bytes may equal the ones they replace, leaving the file intact; it must then
    // decode without error.
    if (file == sound) {
      EXPECT_EQ(d.error, 0);
      continue;
    }
    damaged++;
    if (d.error) broken++;
    EXPECT_TRUE(d.error == kBlockStoredChecksum || d.error == kBlockStreamBroken) << trial << ": " << d.error;
    // The failed block is left out of the output, so the result is shorter than the data and must
    // match its beginning.
    EXPECT_LT(d.bytes.size(), data.size()) << trial;
    EXPECT_TRUE(std::equal(d.bytes.begin(), d.bytes.end(), data.begin())) << trial;
  }
  // Guards against a run in which too few trials changed the file to prove anything.
  EXPECT_GT(damaged, 250);
  EXPECT_EQ(broken, damaged);
}

// Each block's checksums, of its stored bytes and of its decoded bytes, are
// checked when it is read and decoded: a case per word and per kind of
// block.
TEST(TablebaseCompressedDamage, BlockChecksums) {
  const std::vector<uint8_t> data = TableLikeBytes(8192 * 3 + 700, 21);
  tbgen::CompressOptions raw;
  raw.all_raw = true;
  const std::vector<uint8_t> coded_file = tbgen::CompressTable(data),
                             raw_file = tbgen::CompressTable(data, raw);
  ASSERT_EQ(DecodeFile(coded_file).bytes, data);
  ASSERT_EQ(DecodeFile(raw_file).raw_blocks, 4);
  ASSERT_EQ(DecodeFile(raw_file).bytes, data);
  // Offset of block b's first stored byte.
  auto block_start = [](const std::vector<uint8_t>& f, int b) {
    FILE* file = MemoryFile(f);
    CompressedPartIndex* index = nullptr;
    EXPECT_EQ(LoadCompressedHeader(&index, file), 0);
    std::fclose(file);
    // The index keeps the offsets, so they can be asked for after the file is closed.
    uint32_t at = index ? BlockFileOffset(index, b) : 0;
    FreeCompressedIndex(index);
    return at;
  };
  struct Case {
    const char* name;
    bool raw;
    int block;
    void (*damage)(std::vector<uint8_t>& f, uint32_t block_at, int block);
    int error;
  };
  // Block b has its words at 80 + 8 * b, the decoded-bytes sum first and the stored-bytes sum 4
  // bytes later. The stored sum is checked first, so a decoded-bytes error shows up only when the
  // stored bytes match their word.
  const Case cases[] = {
      {"a stored byte of a coded block", false, 1,
       [](std::vector<uint8_t>& f, uint32_t at, int) { f[at + 3] ^= 0x10; }, kBlockStoredChecksum},
      {"a stored byte of a raw block", true, 2,
       [](std::vector<uint8_t>& f, uint32_t at, int) { f[at + 8000] ^= 1; }, kBlockStoredChecksum},
      {"the last, short block", false, 3, [](std::vector<uint8_t>& f, uint32_t at, int) { f[at] ^= 0x80; },
       kBlockStoredChecksum},
      {"every byte after the header zeroed", false, 0,
       [](std::vector<uint8_t>& f, uint32_t at, int) { std::fill(f.begin() + at, f.end(), 0); },
       kBlockStoredChecksum},
      {"stored-bytes word one bit off", false, 2,
       [](std::vector<uint8_t>& f, uint32_t, int b) {
         f[80 + 8 * b + 7] ^= 1;
         tbgen::FixHeaderChecksum(f);
       },
       kBlockStoredChecksum},
      {"decoded-bytes word one bit off", false, 1,
       [](std::vector<uint8_t>& f, uint32_t, int b) {
         f[80 + 8 * b] ^= 0x40;
         tbgen::FixHeaderChecksum(f);
       },
       kBlockDecodedChecksum},
      {"decoded-bytes word of a raw block", true, 0,
       [](std::vector<uint8_t>& f, uint32_t, int b) {
         f[80 + 8 * b + 2] ^= 4;
         tbgen::FixHeaderChecksum(f);
       },
       kBlockDecodedChecksum},
      // The raw block changed and its stored checksum made to fit: the
      // decoded bytes still tell.
      {"a raw block changed with its stored word", true, 1,
       [](std::vector<uint8_t>& f, uint32_t at, int b) {
         f[at + 100] ^= 0x22;
         PutWord(f, 80 + 8 * b + 4, tbgen::Checksum(f.data() + at, 8192));
         tbgen::FixHeaderChecksum(f);
       },
       kBlockDecodedChecksum},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = c.raw ? raw_file : coded_file;
    // The block's offset is taken from the still undamaged file, since a damaged header might not
    // load.
    c.damage(file, block_start(file, c.block), c.block);
    Decoded d = DecodeFile(file);
    EXPECT_EQ(d.error, c.error) << c.name;
    // The blocks before the damaged one decode whole and right.
    EXPECT_EQ(d.bytes.size(), size_t(c.block) * 8192) << c.name;
    EXPECT_TRUE(std::equal(d.bytes.begin(), d.bytes.end(), data.begin())) << c.name;
  }
}

TEST(TablebaseDecoder, BadCalls) {
  EXPECT_EQ(ResetDecoderState(nullptr, nullptr), kResetNoState);
  EXPECT_EQ(NewDecoderState(nullptr), kNewStateNoPointer);
  EXPECT_EQ(LoadCompressedHeader(nullptr, nullptr), kHeaderNoOutput);
  std::vector<uint8_t> file = SoundFile();
  FILE* f = MemoryFile(file);
  CompressedPartIndex* index = nullptr;
  ASSERT_EQ(LoadCompressedHeader(&index, f), 0);
  // Never reset, so it has no output buffer: both fetching and finishing must refuse it.
  DecoderState state;
  EXPECT_EQ(FetchCompressedBlock(&state, index, f, 0), kFetchBadState);
  EXPECT_EQ(FinishBlockDecode(&state, index), kFinishBadState);
  std::vector<uint8_t> buffer(kDecodedBlockBytes + kOutputSlack);
  ResetDecoderState(&state, buffer.data());
  // Valid numbers run from 0 to block_count - 1, so the count itself and -1 are the nearest bad
  // ones on each side.
  EXPECT_EQ(FetchCompressedBlock(&state, index, f, index->block_count), kFetchBlockNumber);
  EXPECT_EQ(FetchCompressedBlock(&state, index, f, -1), kFetchBlockNumber);
  std::fclose(f);
  // The file cut after the header: the first block cannot be read.
  FILE* cut =
      MemoryFile(std::vector<uint8_t>(file.begin(), file.begin() + long(BlockFileOffset(index, 1)) - 1));
  // The cut file ends one byte before block 1 begins, so block 0 lacks just its last byte. The two
  // refused block numbers above have left the state usable without another reset.
  EXPECT_EQ(FetchCompressedBlock(&state, index, cut, 0), kFetchShortRead);
  std::fclose(cut);
  FreeCompressedIndex(index);
}

}  // namespace
