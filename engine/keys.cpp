// The lagged-Fibonacci generator and the key tables drawn from it.
#include "engine/keys.h"

#include <atomic>

// Kind 0 keeps zero keys, so an empty square adds nothing to a position key.
uint64_t hash_keys[2][7][64];
uint64_t en_passant_keys[64];
uint64_t castle_keys[2][2];

namespace {

constexpr uint64_t kRandomSeedWords[55] = {
    0x5414d5f4, 0xb3935330, 0xd0773e27, 0xac62a182, 0x5db20c92, 0xc1e618ac, 0xd003926a, 0x171fa3b3,
    0x9ad12101, 0x762172c1, 0xbc5d9dc3, 0x07b72a70, 0x6e5ac890, 0xf7be54d1, 0x0d6332fa, 0x56ba8fbe,
    0xeba585ec, 0x571421c5, 0x96b3c079, 0x12eb9b92, 0xc07c0978, 0x0700c5bd, 0x31a43513, 0x74eba4aa,
    0x4ec55db5, 0x2c91c2e9, 0x208771f6, 0x304ee204, 0x1e004673, 0xf3ac22f9, 0xa8561feb, 0xded13435,
    0xd03e7513, 0xdae66bc2, 0x01c20be1, 0x46638997, 0xfb26ce62, 0x01f87fc3, 0xc0016099, 0x44429270,
    0xb04f4481, 0xf31b8ad7, 0x86dd7a46, 0x03e72091, 0x96a22589, 0x74dcb7d4, 0x12d0fc03, 0x474a16e8,
    0x2ff5717c, 0x54bded92, 0x783a9487, 0xe767978c, 0x3052d5cd, 0x16eca191, 0x8eaf6d15};

// One generator: its state words and the two lag indices.
struct LaggedFibonacciState {
  // Sums are kept in 64 bits but only the low half is handed out. Carries move upwards only, so
  // the upper halves never affect a result.
  uint64_t random_state[55];
  // The indices start 31 apart and step down together, each wrapping from 0 to 54, so their
  // distance modulo 55 stays fixed.
  int j = 54;
  int k = 23;

  LaggedFibonacciState() {
    for (int i = 0; i < 55; i++) random_state[i] = kRandomSeedWords[i];
  }

  uint32_t Next32() {
    random_state[j] += random_state[k];
    uint32_t result = uint32_t(random_state[j]);
    if (--k < 0) k = 54;
    if (--j < 0) j = 54;
    return result;
  }

  uint64_t Next64() {
    // Separate statements fix the order: the first draw is the low half. Within one expression the
    // order would be unspecified and the keys could differ between compilers.
    uint64_t low = Next32();
    uint64_t high = Next32();
    return low | high << 32;
  }
};

LaggedFibonacciState runtime_generator;
std::atomic_flag runtime_generator_lock = ATOMIC_FLAG_INIT;

// Spins until the flag is free and holds it for the scope. Acquire and release let the next holder
// see the advanced state. A thread that already holds it would spin forever.
struct GeneratorGuard {
  GeneratorGuard() {
    while (runtime_generator_lock.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~GeneratorGuard() { runtime_generator_lock.clear(std::memory_order_release); }
};

}  // namespace

uint32_t LaggedFibonacci32() {
  GeneratorGuard guard;
  return runtime_generator.Next32();
}

uint64_t LaggedFibonacci64() {
  GeneratorGuard guard;
  return runtime_generator.Next64();
}

void BuildKeyTables() {
  LaggedFibonacciState generator;
  for (int side = 0; side < 2; side++) {
    for (int square = 0; square < 64; square++) hash_keys[side][0][square] = 0;
    for (int kind = 1; kind <= 6; kind++) {
      for (int square = 0; square < 64; square++) {
        // Drawn even for a pawn on an edge rank, where it is discarded, so that later keys keep
        // their place in the sequence.
        uint64_t draw = generator.Next64();
        bool pawn_on_edge_rank = kind == kPawn && (square < 8 || square >= 56);
        hash_keys[side][kind][square] = pawn_on_edge_rank ? 0 : draw;
      }
    }
  }
  // The draw order is part of the key values: both black wings come before the white ones,
  // although the wing is the first index.
  castle_keys[0][0] = generator.Next64();  // black short
  castle_keys[1][0] = generator.Next64();  // black long
  castle_keys[0][1] = generator.Next64();  // white short
  castle_keys[1][1] = generator.Next64();  // white long
  for (int square = 0; square < 64; square++) en_passant_keys[square] = 0;
  for (int square = 16; square < 24; square++) en_passant_keys[square] = generator.Next64();
  for (int square = 40; square < 48; square++) en_passant_keys[square] = generator.Next64();
}
