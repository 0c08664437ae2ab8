// Writes plain tablebase files of the three-man tables and of the four-man
// tables without pawns, solved by the retrograde solver and laid out by the
// engine's own index functions: one byte per entry, 0 a draw, 127 - n a win
// in n moves and n - 126 a loss in n moves for the side to move (-126:
// checkmated), 127 where no legal position has that index.
//
// Usage: tb_generate [--if-missing] DIRECTORY [ROW ...]. Files newer than
// this program (with --if-missing: any files already there) are kept.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tablebase/catalog.h"
#include "tb_rules.h"
#include "tb_solver.h"

using namespace tbgen;

namespace {

std::mutex print_lock;

int64_t ModifiedTime(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::string KeyOfRow(const char* name) {
  std::string key;
  for (const char* p = name; *p; p++) {
    if (*p == 'k') {
      if (p != name) key += '|';
      key += 'K';
    } else {
      key += char(*p - 'a' + 'A');
    }
  }
  return key;
}

uint8_t TableByte(int8_t v) {
  if (v == kDraw) return 0;
  int n = MovesOf(v);
  if (v > 0) return uint8_t(int8_t(127 - std::min(n, 126)));
  return uint8_t(int8_t(std::min(n, 125) - 126));
}

// Fills one side's file: every legal position with the mover's king in its
// home region gives the index of its whole symmetry class.
bool WriteSide(Solver& solver, const SolvedSet& set, int row, int side, const std::string& path) {
  const TablebaseCatalogRow& r = TablebaseCatalog[row];
  std::vector<uint8_t> bytes(r.entry_count[side], 127);
  Position p;
  p.count = int(set.men.size());
  // The row's men: first side white, in the order of the set.
  for (int i = 0; i < p.count; i++) p.men[i] = set.men[i];
  p.to_move = int8_t(side == 0 ? kWhiteMen : kBlackMen);
  int mover_king = -1;
  for (int i = 0; i < p.count; i++)
    if (p.men[i].kind == kK && p.men[i].colour == p.to_move) mover_king = i;
  const bool pawns = set.pawns;
  int square[kMaxMen] = {};
  uint64_t written = 0;
  bool ok = true;
  auto visit = [&] {
    for (int i = 0; i < p.count; i++) p.square[i] = int8_t(square[i]);
    if (!IsLegal(p)) return;
    int32_t lists[2][16] = {};
    int used[2][6] = {};
    for (int i = 0; i < p.count; i++) {
      int c = p.men[i].colour, k = p.men[i].kind;
      if (k == kK)
        lists[c][15] = square[i];
      else
        lists[c][(k - 1) * 3 + used[c][k]++] = square[i];
    }
    uint64_t index = r.index_function[side](lists[0], lists[1], 127, 0);
    if (index >= bytes.size()) {
      std::fprintf(stderr, "%s side %d: index %" PRIu64 " out of range\n", r.name, side, index);
      ok = false;
      return;
    }
    bytes[index] = TableByte(solver.ValueIn(set, p));
    written++;
  };
  // Recursive placement, the mover's king restricted to its region.
  auto place = [&](auto&& self, int i) -> void {
    if (i == p.count) return visit();
    for (int s = 0; s < 64; s++) {
      if (i == mover_king) {
        if (pawns ? (s & 7) > 3 : !((s & 7) <= 3 && (s >> 3) <= (s & 7))) continue;
      }
      square[i] = s;
      self(self, i + 1);
    }
  };
  place(place, 0);
  if (!ok) return false;
  std::string temporary = path + ".part";
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "cannot write %s\n", temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) return false;
  std::lock_guard<std::mutex> hold(print_lock);
  std::printf("%s: %" PRIu64 " entries, %" PRIu64 " legal positions\n", path.c_str(), uint64_t(bytes.size()),
              written);
  return true;
}

// Solves one row and writes its files unless they are newer than this program.
bool GenerateRow(Solver& solver, int row, const std::string& directory, int64_t program_time) {
  const TablebaseCatalogRow& r = TablebaseCatalog[row];
  int sides = (r.flags & symmetric_material) ? 1 : 2;
  std::string paths[2];
  bool fresh = true;
  for (int side = 0; side < sides; side++) {
    paths[side] = directory + "/" + r.name + (side ? ".nbb" : ".nbw");
    int64_t t = ModifiedTime(paths[side]);
    fresh = fresh && t > program_time;
  }
  if (fresh) return true;
  const SolvedSet& set = solver.Solve(KeyOfRow(r.name));
  for (int side = 0; side < sides; side++)
    if (!WriteSide(solver, set, row, side, paths[side])) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  bool if_missing = false;
  if (argc > 1 && !std::strcmp(argv[1], "--if-missing")) if_missing = true, first++;
  if (argc <= first) {
    std::fprintf(stderr, "usage: tb_generate [--if-missing] DIRECTORY [ROW ...]\n");
    return 1;
  }
  InitTablebaseCatalog();
  const std::string directory = argv[first];
  mkdir(directory.c_str(), 0777);
  std::vector<int> rows;
  for (int i = first + 1; i < argc; i++) {
    int row = FindCatalogRow(argv[i]);
    if (row < 0) {
      std::fprintf(stderr, "no table %s\n", argv[i]);
      return 1;
    }
    rows.push_back(row);
  }
  if (rows.empty()) {
    for (int row = 1; row <= 35; row++)
      if (row <= 5 || !std::strchr(TablebaseCatalog[row].name, 'p')) rows.push_back(row);
  }
  const int64_t program_time = if_missing ? 0 : ModifiedTime("/proc/self/exe");
  // Each worker solves with its own solver; the small sets that several
  // rows share are solved again, which costs little.
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    Solver solver;
    for (size_t i; (i = next++) < rows.size() && !failed;)
      if (!GenerateRow(solver, rows[i], directory, program_time)) failed = true;
  };
  unsigned workers = std::min<unsigned>(6, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; w++) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  return failed ? 1 : 0;
}
