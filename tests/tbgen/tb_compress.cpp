// The test writer of compressed table files.
#include "tb_compress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <queue>

namespace tbgen {

namespace {

// Builds a compressed table file in memory from raw table bytes, and reads and writes whole files.
// CompressTable cuts the data into blocks of a power-of-two size and turns each into literals and
// back-references at a fixed set of distances. It counts the symbols of all blocks to make one
// Huffman code, then codes each block with it or stores it raw. The header carries the sizes,
// distances, code lengths and checksums, and the blocks follow it in order. Two passes are needed
// because the code must be known before any block is written. The alphabet is 256 literals plus 24
// distance slots of 32 length classes, 1024 in all.
constexpr int kBlockAlphabet = 1024;
// The longest match the last length class, k = 17, can express: its range ends at (2 << 17) + 13.
constexpr int kMaxMatch = (1 << 18) + 13;
constexpr uint8_t kBanner[64] = "Zabrel tables MORVELAN version 1.0, 2025-26 Tarsel Obrinsk\r\n";

void PutBigEndian(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; i++) out[at + i] = uint8_t(value >> (24 - 8 * i));
}

struct Token {
  int symbol;
  int extra_bits;
  uint32_t extra;
};

// The length class of a match of `length` bytes and its extra bits.
Token MatchToken(int slot, int length) {
  // Lengths up to 15 have a class each. Above that, class k covers (1 << k) + 14 to (2 << k) + 13
  // and k extra bits pick the length. Length 20 gives k = 2, class 16 of the slot and extra value
  // 2.
  if (length <= 15) return {256 + slot * 32 + length - 1, 0, 0};
  int k = 1;
  while (length > (2 << k) + 13) k++;
  return {256 + slot * 32 + k + 14, k, uint32_t(length - (1 << k) - 14)};
}

// Greedy: takes the longest match at each place, the earliest slot winning a tie. Matches stay
// inside the block, since a distance beyond the bytes already passed is skipped. Length may exceed
// distance, so a run of one byte is a literal followed by a match at distance 1.
std::vector<Token> Tokenise(const uint8_t* data, int size, const std::vector<uint32_t>& distances) {
  std::vector<Token> tokens;
  for (int at = 0; at < size;) {
    int best = 0, best_slot = 0;
    for (int slot = 0; slot < int(distances.size()); slot++) {
      int d = int(distances[slot]);
      if (d == 0 || d > at) continue;
      int limit = std::min(size - at, kMaxMatch), n = 0;
      while (n < limit && data[at + n] == data[at + n - d]) n++;
      if (n > best) best = n, best_slot = slot;
    }
    // Matches of one or two bytes are written as literals instead.
    if (best >= 3) {
      tokens.push_back(MatchToken(best_slot, best));
      at += best;
    } else {
      tokens.push_back({data[at], 0, 0});
      at++;
    }
  }
  return tokens;
}

void PutToken(BitWriter& out, const std::vector<uint8_t>& lengths, const std::vector<uint32_t>& codes,
              const Token& t) {
  PutSymbol(out, lengths, codes, t.symbol);
  // Writes the high 16 bits, then the rest; the stream is the same as one longer Put would give.
  if (t.extra_bits > 16) {
    out.Put(t.extra >> (t.extra_bits - 16), 16);
    out.Put(t.extra, t.extra_bits - 16);
  } else {
    out.Put(t.extra, t.extra_bits);
  }
}

// The inner list of 128 lengths: a width, then each length, a zero followed
// by a count of further zeros.
void PutInnerList(BitWriter& out, const std::vector<uint8_t>& lengths) {
  if (std::all_of(lengths.begin(), lengths.end(), [](uint8_t l) { return l == 0; })) {
    out.Put(1, 1);
    return;
  }
  out.Put(0, 1);
  // The smallest width that holds the largest length. Lengths limited to 15 need at most 4 bits.
  int width = 1;
  for (uint8_t l : lengths)
    while ((1 << width) <= l) width++;
  out.Put(uint32_t(width), 5);
  for (size_t i = 0; i < lengths.size();) {
    out.Put(lengths[i], width);
    if (lengths[i++]) continue;
    // At most 15 further zeros fit the 4-bit count, so 20 zeros become a zero with count 15 and a
    // zero with count 3.
    int zeros = 0;
    while (zeros < 15 && i + zeros < lengths.size() && lengths[i + zeros] == 0) zeros++;
    out.Put(uint32_t(zeros), 4);
    i += zeros;
  }
}

}  // namespace

// Appends the low `bits` bits of value, highest first, filling each byte from its top bit. Zero
// bits append nothing, and unused bits of the last byte stay 0.
void BitWriter::Put(uint32_t value, int bits) {
  for (int i = bits - 1; i >= 0; i--) {
    if (bits_ % 8 == 0) bytes_.push_back(0);
    if ((value >> i) & 1) bytes_.back() |= uint8_t(0x80 >> (bits_ % 8));
    bits_++;
  }
}

std::vector<uint8_t> BitWriter::Finish() { return bytes_; }

// Gives each symbol its Huffman code length, at most `limit`, and 0 to symbols that do not occur.
// Weights 1, 1, 2, 4 give lengths 3, 3, 2, 1. The limit must leave room for a balanced tree over
// the used symbols, or the loop would not end.
std::vector<uint8_t> CodeLengths(const std::vector<uint64_t>& frequency, int limit) {
  const int n = int(frequency.size());
  std::vector<uint8_t> lengths(n, 0);
  std::vector<uint64_t> f = frequency;
  int used = 0;
  for (uint64_t x : f) used += x != 0;
  if (used == 0) return lengths;
  // A lone symbol has no tree to take a depth from, so its length is set to 1.
  if (used == 1) {
    for (int s = 0; s < n; s++)
      if (f[s]) lengths[s] = 1;
    return lengths;
  }
  for (;;) {
    // Huffman's construction over a heap of (weight, node).
    std::vector<int> parent(2 * n, -1);
    using Item = std::pair<uint64_t, int>;
    // Equal weights are ordered by node number, so the same input gives the same lengths on every
    // run.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
    for (int s = 0; s < n; s++)
      if (f[s]) heap.push({f[s], s});
    int next = n;
    while (heap.size() > 1) {
      Item a = heap.top();
      heap.pop();
      Item b = heap.top();
      heap.pop();
      parent[a.second] = parent[b.second] = next;
      heap.push({a.first + b.first, next++});
    }
    int longest = 0;
    for (int s = 0; s < n; s++) {
      if (!f[s]) continue;
      int depth = 0;
      for (int x = s; parent[x] >= 0; x = parent[x]) depth++;
      lengths[s] = uint8_t(depth);
      longest = std::max(longest, depth);
    }
    if (longest <= limit) return lengths;
    // Too deep: halving flattens the weights for another try. Rounding up keeps used symbols above
    // 0, so none drops out of the code.
    for (uint64_t& x : f)
      if (x) x = (x + 1) / 2;
  }
}

// Hands out codes by rising length and, within a length, by symbol number, so the lengths alone
// determine them. Lengths 3, 3, 2, 1 give the codes 110, 111, 10 and 0.
std::vector<uint32_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
  std::vector<uint32_t> codes(lengths.size(), 0);
  uint32_t code = 0;
  int previous = 0;
  bool first = true;
  for (int l = 1; l <= 31; l++)
    for (size_t s = 0; s < lengths.size(); s++) {
      if (lengths[s] != l) continue;
      if (first) {
        code = 0;
        first = false;
      } else {
        code = (code + 1) << (l - previous);
      }
      previous = l;
      codes[s] = code;
    }
  return codes;
}

void PutSymbol(BitWriter& out, const std::vector<uint8_t>& lengths, const std::vector<uint32_t>& codes,
               int symbol) {
  int coded = 0;
  for (uint8_t l : lengths) coded += l != 0;
  // With a single coded symbol there is nothing to tell apart, so no bits are written.
  if (coded <= 1) return;
  out.Put(codes[symbol], lengths[symbol]);
}

void PutLengthList(BitWriter& out, const std::vector<uint8_t>& lengths) {
  if (std::all_of(lengths.begin(), lengths.end(), [](uint8_t l) { return l == 0; })) {
    out.Put(1, 1);
    return;
  }
  out.Put(0, 1);
  // Items: a length (a < 32), or a run of one length (a = 32 + length) with
  // its count coded by b.
  struct Item {
    int a, b, extra_bits;
    uint32_t extra;
  };
  std::vector<Item> items;
  for (size_t i = 0; i < lengths.size();) {
    size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == lengths[i]) run++;
    if (run < 2) {
      items.push_back({lengths[i], -1, 0, 0});
    } else {
      int count = int(run);
      // Runs of 2 to 33 are coded directly as b = 0 to 31. Longer ones use b = 32 + j with j extra
      // bits: a run of 100 gives j = 6, b = 38 and extra value 3.
      if (count - 2 < 32) {
        items.push_back({32 + lengths[i], count - 2, 0, 0});
      } else {
        int j = 0;
        while (count > (2 << j) + 32) j++;
        items.push_back({32 + lengths[i], 32 + j, j, uint32_t(count - (1 << j) - 33)});
      }
    }
    i += run;
  }
  std::vector<uint64_t> fa(64, 0), fb(64, 0);
  for (const Item& it : items) {
    fa[it.a]++;
    if (it.b >= 0) fb[it.b]++;
  }
  std::vector<uint8_t> la = CodeLengths(fa, 15), lb = CodeLengths(fb, 15);
  // The lengths of both codes go out as one list ahead of the items, which cannot be decoded
  // without them.
  std::vector<uint8_t> inner(la);
  inner.insert(inner.end(), lb.begin(), lb.end());
  PutInnerList(out, inner);
  std::vector<uint32_t> ca = CanonicalCodes(la), cb = CanonicalCodes(lb);
  for (const Item& it : items) {
    PutSymbol(out, la, ca, it.a);
    if (it.b < 0) continue;
    PutSymbol(out, lb, cb, it.b);
    if (it.extra_bits > 16) {
      out.Put(it.extra >> (it.extra_bits - 16), 16);
      out.Put(it.extra, it.extra_bits - 16);
    } else {
      out.Put(it.extra, it.extra_bits);
    }
  }
}

uint32_t Checksum(const uint8_t* data, size_t length) {
  static uint32_t table[256];
  static bool built = false;
  if (!built) {
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t c = i;
      // The polynomial is applied when the low bit is 0, and the sum starts at 0 with no final
      // inversion. A library's CRC-32 therefore gives other values: the single byte 255 yields 0
      // here.
      for (int k = 0; k < 8; k++) c = (c & 1) ? c >> 1 : (c >> 1) ^ 0xEDB88320u;
      table[i] = c;
    }
    built = true;
  }
  uint32_t c = 0;
  for (size_t i = 0; i < length; i++) c = table[(c ^ data[i]) & 255] ^ (c >> 8);
  return c;
}

// The header size at byte 64 includes the checksum, which fills the header's last four bytes and
// covers all before it. A size below 84 or past the end leaves the file unchanged. The file must
// hold at least 68 bytes.
void FixHeaderChecksum(std::vector<uint8_t>& file) {
  uint32_t h = (uint32_t(file[64]) << 24) | (uint32_t(file[65]) << 16) | (uint32_t(file[66]) << 8) | file[67];
  if (h < 84 || h > file.size()) return;
  PutBigEndian(file, h - 4, Checksum(file.data(), h - 4));
}

// Returns an empty vector for empty data, or when the offsets of a group would not fit.
std::vector<uint8_t> CompressTable(const std::vector<uint8_t>& data, const CompressOptions& options) {
  const int e = options.exponent;
  const size_t block_size = size_t(1) << e;
  if (data.empty()) return {};
  const size_t n = (data.size() + block_size - 1) / block_size;
  std::vector<uint32_t> distances = options.distances;
  if (distances.empty()) {
    const uint32_t spread[24] = {1,  2,  3,  4,  5,  6,  7,  8,   10,  12,   14,   16,
                                 20, 24, 32, 48, 62, 64, 96, 128, 256, 1024, 2048, 4096};
    // Capped so that each distance fits the e bits it gets in the header.
    for (uint32_t d : spread) distances.push_back(std::min<uint32_t>(d, uint32_t(block_size - 1)));
  }
  // Pass 1: the tokens of every block and the frequencies of their symbols.
  std::vector<std::vector<Token>> tokens(n);
  std::vector<uint64_t> frequency(kBlockAlphabet, 0);
  for (size_t b = 0; b < n; b++) {
    const size_t start = b * block_size, size = std::min(block_size, data.size() - start);
    if (options.all_raw) continue;
    tokens[b] = Tokenise(data.data() + start, int(size), distances);
    for (const Token& t : tokens[b]) frequency[t.symbol]++;
  }
  std::vector<uint8_t> lengths = CodeLengths(frequency, 24);
  std::vector<uint32_t> codes = CanonicalCodes(lengths);
  // Pass 2: each block coded, or raw when that is not smaller.
  std::vector<std::vector<uint8_t>> stored(n);
  std::vector<uint32_t> checksums(2 * n);
  for (size_t b = 0; b < n; b++) {
    const size_t start = b * block_size, size = std::min(block_size, data.size() - start);
    std::vector<uint8_t> coded;
    if (!options.all_raw) {
      BitWriter out;
      for (const Token& t : tokens[b]) PutToken(out, lengths, codes, t);
      coded = out.Finish();
      if (coded.empty()) coded.push_back(0);  // a block of one coded symbol still takes a byte
    }
    // No flag marks a raw block. Its stored size equals its decoded size, which a coded block
    // never reaches because a tie is stored raw.
    if (options.all_raw || coded.size() >= size)
      coded.assign(data.begin() + start, data.begin() + start + size);
    stored[b] = coded;
    // Each pair holds the checksum of the decoded bytes, then that of the stored bytes.
    checksums[2 * b] = Checksum(data.data() + start, size);
    checksums[2 * b + 1] = Checksum(coded.data(), coded.size());
  }
  // Offsets of blocks 8-15 of a group are kept relative to the next anchor
  // in 16 bits.
  for (size_t g = 0; !options.unchecked_offsets && g * 16 + 8 < n; g++) {
    size_t span = 0;
    for (size_t i = g * 16 + 8; i < std::min(n, g * 16 + 16); i++) span += stored[i].size();
    // With exponent 13, eight raw blocks take 65536 bytes, one more than fits.
    if (span > 65535) return {};
  }
  BitWriter header_bits;
  // A full block's size wraps to 0 in e bits. That is unambiguous, as no stored block is empty.
  for (size_t b = 0; b < n; b++) header_bits.Put(uint32_t(stored[b].size() & (block_size - 1)), e);
  const size_t last = data.size() - (n - 1) * block_size;
  header_bits.Put(uint32_t(last & (block_size - 1)), e);
  for (uint32_t d : distances) header_bits.Put(d, e);
  std::vector<uint8_t> field = header_bits.Finish();
  BitWriter length_bits;
  PutLengthList(length_bits, lengths);
  std::vector<uint8_t> stream = length_bits.Finish();

  std::vector<uint8_t> file(80 + 8 * n);
  std::memcpy(file.data(), kBanner, 64);
  file[70] = uint8_t(e);
  file[71] = 24;
  PutBigEndian(file, 72, uint32_t(n));
  PutBigEndian(file, 76, 0x004001F5);
  for (size_t i = 0; i < 2 * n; i++) PutBigEndian(file, 80 + 4 * i, checksums[i]);
  file.insert(file.end(), field.begin(), field.end());
  file.insert(file.end(), stream.begin(), stream.end());
  // Room for the checksum is added first so that the size written next counts it. The size must be
  // in place before FixHeaderChecksum reads it, and the blocks come last so that it covers the
  // header alone.
  file.resize(file.size() + 4);
  PutBigEndian(file, 64, uint32_t(file.size()));
  FixHeaderChecksum(file);
  for (const auto& s : stored) file.insert(file.end(), s.begin(), s.end());
  return file;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes.clear();
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(f);
  return true;
}

// Writes beside the target and renames at the end, so the final name never shows a half-written
// file.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string temporary = path + ".part";
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the test so that it runs even after a short write; it can also report a
  // failed flush.
  ok = std::fclose(f) == 0 && ok;
  return ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace tbgen
