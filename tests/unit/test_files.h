// Helpers the unit and end-to-end tests share for the files they read and
// write: whole files as bytes, little-endian words inside them, the
// published perft counts and the pgn-extract peer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline void Put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; i++) bytes[at + i] = char(value >> (8 * i));
}

inline uint32_t Get32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; i--) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

struct PerftCase {
  std::string fen;
  int depth;
  uint64_t leaves;
};

// How a parameterised test names a case.
inline void PrintTo(const PerftCase& c, std::ostream* os) { *os << c.fen << " depth " << c.depth; }

// Reads "FEN; D1 n; D2 n; ..." lines and keeps, per position, the deepest
// count that `wanted`(depth, leaves) accepts; positions with none are left out.
template <class Wanted>
std::vector<PerftCase> DeepestPerftCases(const std::string& path, Wanted wanted) {
  std::vector<PerftCase> cases;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t semicolon = line.find(';');
    if (semicolon == std::string::npos) continue;
    PerftCase best{line.substr(0, semicolon), 0, 0};
    for (size_t at = line.find(" D", semicolon); at != std::string::npos; at = line.find(" D", at + 2)) {
      int depth = atoi(line.c_str() + at + 2);
      size_t space = line.find(' ', at + 2);
      if (space == std::string::npos) break;
      uint64_t leaves = strtoull(line.c_str() + space + 1, nullptr, 10);
      if (wanted(depth, leaves) && depth > best.depth) best = {best.fen, depth, leaves};
    }
    if (best.depth > 0) cases.push_back(best);
  }
  return cases;
}

// The installed pgn-extract, or "" when there is none.
inline std::string PgnExtractPath() {
  for (const char* path : {"/usr/bin/pgn-extract", "/usr/games/pgn-extract"})
    if (FILE* file = fopen(path, "r")) {
      fclose(file);
      return path;
    }
  return "";
}

// A run of pgn-extract: what it printed (standard output and error) and
// its wait status.
struct PeerRun {
  std::string output;
  int status = -1;
};

inline PeerRun RunPgnExtract(const std::string& arguments) {
  PeerRun run;
  const std::string command = PgnExtractPath() + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
  run.status = pclose(pipe);
  return run;
}

// What pgn-extract says of a PGN file it reads and writes out again:
// nothing for clean games.
inline std::string PeerComplaints(const std::string& path) {
  return RunPgnExtract("-s " + path + " -o " + path + ".peer").output;
}
