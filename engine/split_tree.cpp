// The split tree shown by the status request during a search: the move
// lists of the root block's path and, one level down, of its helpers.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "engine/driver.h"
#include "engine/movegen.h"
#include "engine/search_state.h"
#include "engine/split.h"
#include "engine/threads.h"

namespace {

constexpr int kTreeTextSize = 2048;
constexpr int kMaxIndent = 120;

struct TreeText {
  char text[kTreeTextSize];
  int used = 0;
  int line_start = 0;
};

void Append(TreeText& tree, const char* format, ...) {
  if (tree.used >= kTreeTextSize - 1) return;
  va_list args;
  va_start(args, format);
  const int wrote = vsnprintf(tree.text + tree.used, size_t(kTreeTextSize - tree.used), format, args);
  va_end(args);
  if (wrote > 0) tree.used = std::min(kTreeTextSize - 1, tree.used + wrote);
}

// The moves left in the list of `ply` and its length. The block may belong
// to a thread that is searching, so the list's ends are checked first.
void CountList(const SearchBlock* block, int ply, int* left, int* length) {
  *left = *length = 0;
  const PackedMove* start = block->list_end[ply - 1];
  const PackedMove* end = block->list_end[ply];
  const PackedMove* base = block->move_buffer;
  if (start < base || end < start || end > base + kMoveBufferSize || end - start > kMaxMovesPerPosition)
    return;
  *length = int(end - start);
  for (const PackedMove* move = start; move < end; move++) *left += *move != 0;
}

}  // namespace

void PrintSplitTree(SearchBlock* block, int ply, int indent, int last_ply) {
  TreeText tree;
  tree.text[0] = 0;
  indent = std::clamp(indent, 0, kMaxIndent);
  if (ply == 1) {
    int waiting = 0;
    for (int i = 0; i < search.root_candidate_count; i++)
      waiting += (search.root_candidates[i].flags & kRootHandedOut) == 0;
    Append(tree, "%d:%d/%d  ", 1, waiting, search.root_candidate_count);
  } else {
    Append(tree, "%*s[p%2d] ", std::max(indent - 6, 0), "", int(block->thread_number));
  }
  const int threads = thread_pool.split_rules.threads;
  int helpers = 0;
  for (int k = 0; k < threads; k++) helpers += block->helpers[k] != nullptr;
  int helper_indent = indent;
  for (int i = std::max(2, ply); i <= std::min(last_ply, kMaxPly - 1); i++) {
    int left, length;
    CountList(block, i, &left, &length);
    Append(tree, "%d:%d/%d  ", i, left, length);
    if (i % 8 == 0) {
      Append(tree, "\n");
      tree.line_start = tree.used;
    }
    if (helpers > 1 && i == block->split_ply) {
      helper_indent = tree.used - tree.line_start;
      break;
    }
    if (ply > 1) break;
  }
  printf("%s\n", tree.text);
  if (ply != 1) return;
  for (int k = 0; k < threads; k++)
    if (SearchBlock* helper = block->helpers[k])
      PrintSplitTree(helper, block->split_ply + 1, helper_indent, last_ply);
}
