// Writes a compressed copy (name.nbw.emd) of every plain table file of a
// directory into a second directory, for the tests of the compressed
// reader. Copies newer than their plain file are kept.
//
// Usage: tb_compress SOURCE_DIRECTORY TARGET_DIRECTORY
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tb_compress.h"

namespace {

int64_t ModifiedTime(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool EndsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tb_compress SOURCE_DIRECTORY TARGET_DIRECTORY\n");
    return 1;
  }
  const std::string source = argv[1], target = argv[2];
  mkdir(target.c_str(), 0777);
  DIR* dir = opendir(source.c_str());
  if (!dir) {
    std::fprintf(stderr, "cannot read %s\n", source.c_str());
    return 1;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (EndsWith(name, ".nbw") || EndsWith(name, ".nbb")) names.push_back(name);
  }
  closedir(dir);
  int failures = 0;
  for (const std::string& name : names) {
    const std::string from = source + "/" + name, to = target + "/" + name + ".emd";
    if (ModifiedTime(to) > ModifiedTime(from)) continue;
    std::vector<uint8_t> plain;
    if (!tbgen::ReadFileBytes(from, plain)) {
      std::fprintf(stderr, "cannot read %s\n", from.c_str());
      failures++;
      continue;
    }
    std::vector<uint8_t> packed = tbgen::CompressTable(plain);
    if (packed.empty() || !tbgen::WriteFileBytes(to, packed)) {
      std::fprintf(stderr, "cannot write %s\n", to.c_str());
      failures++;
      continue;
    }
    std::printf("%s: %zu bytes, %zu compressed\n", to.c_str(), plain.size(), packed.size());
  }
  return failures ? 1 : 0;
}
