// Learning: the learn value of a game and its spreading over the book
// moves played.
#include "book/learn.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "book/book.h"
#include "book/book_records.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"

// Turns the search values seen just after the book into one learn value and spreads it over the
// book moves played. RecordPlayedBookMove fills played_book_moves during the game, while LearnBook
// fills learn_searches and at the eleventh search sets game.result_for_learning through
// ComputeLearnValue. RecordResultInBook then reads that result and the move list and rewrites the
// matching records in place. ClearPlayedBookMoves empties both lists but leaves
// game.result_for_learning alone.
PlayedBookMoves played_book_moves;
LearnSearches learn_searches;

namespace {

// Indexed by the rating step plus 5: a gain weighs less the stronger the program is than its
// opponent, a loss (next table) more.
constexpr float kLearnGainByRating[11] = {0.25f,  0.2f,   0.15f,  0.1f,   0.05f, 0.025f,
                                          0.012f, 0.006f, 0.003f, 0.001f, 0.0f};
constexpr float kLearnLossByRating[11] = {0.00625f, 0.0125f, 0.025f, 0.05f, 0.075f, 0.1f,
                                          0.15f,    0.2f,    0.25f,  0.3f,  0.35f};
constexpr int kLearnValueLimit = 600;
constexpr int kLearnDepthFloor = 10;
constexpr int kLearnDepthSpan = 19;

}  // namespace

int ComputeLearnValue(int value, int depth, int rating_difference, int negative) {
  // Depth 10 or less gives factor 0 and so learns nothing; depth 29 and beyond count as 19.
  const int depth_factor = std::clamp(depth - kLearnDepthFloor, 0, kLearnDepthSpan);
  // The division truncates toward zero, so differences from -199 to 199 all use the middle entry.
  const int r = std::clamp(rating_difference / 200, -5, 5);
  const float factor = (negative ? kLearnLossByRating : kLearnGainByRating)[r + 5] * float(depth_factor);
  const int v = std::clamp(value, -kLearnValueLimit, kLearnValueLimit);
  // At depth 20 and equal ratings, +80 gives 80 * 0.025 * 10 = 20, but -80 gives -80 * 0.1 * 10 =
  // -80.
  return int(float(v) * factor);
}

void LearnBook(int search_value, int search_depth) {
  if (!book_options.book_bin_stream || !book_options.book_learning || game.result_for_learning) return;
  const int n = search.own_moves_since_book;
  if (n >= 1 && n <= kLearnSearches) {
    learn_searches.learn_search_values[n] = search_value;
    learn_searches.learn_search_depths[n] = search_depth;
    return;
  }
  if (n != kLearnSearches + 1) return;
  LevelPrint(kPrintGeneral, "LearnBook() executed\n");
  const int32_t* values = learn_searches.learn_search_values;
  int largest = 1, smallest = 1;
  for (int i = 2; i <= kLearnSearches; i++) {
    if (values[i] > values[largest]) largest = i;
    if (values[i] < values[smallest]) smallest = i;
  }
  // Of the best and the worst value, the one reached later wins: a maximum at search 3 and a
  // minimum at search 7 give the minimum.
  const int learn = largest >= smallest ? values[largest] : values[smallest];
  // Takes the greatest depth among the eleventh search and those that returned the chosen value.
  int depth = search_depth;
  for (int i = 1; i <= kLearnSearches; i++)
    if (values[i] == learn && learn_searches.learn_search_depths[i] > depth)
      depth = learn_searches.learn_search_depths[i];
  game.result_for_learning =
      ComputeLearnValue(learn, depth, settings.program_elo - settings.opponent_elo, learn < 0);
}

void RecordResultInBook() {
  FILE* book = book_options.book_bin_stream;
  if (!book || !book_options.book_learning) return;
  // Cleared before any file access, so a failed update is not tried again.
  book_options.book_learning = 0;
  // A book open for reading only learns nothing.
  if (!book_files.book_bin_writable) return;
  LevelPrint(kPrintGeneral, "Updating book database\n");
  const PlayedBookMoves& played = played_book_moves;
  const int count = std::clamp(played.played_book_count, 0, kPlayedBookMovesMax);
  int choices = 0;
  for (int i = 0; i < count; i++) choices += played.played_book_cluster_size[i] > 1;
  if (choices < 1) choices = 1;
  const float result = float(game.result_for_learning) / 100.0f;
  // Every cluster is checked against the index before it is written back.
  static BookIndexCopy index;
  if (!ReadBookIndexCopy(book, &index)) return;
  static BookCluster cluster;
  int k = 0;
  for (int j = 0; j < count; j++) {
    k += played.played_book_cluster_size[j] > 1;
    // The share grows with each real choice: cluster sizes 1, 3, 1, 2 and a result of 0.40 give 0,
    // 0.20, 0.20, 0.40.
    const float share = float(k) * result / float(choices);
    const int32_t offset = played.played_book_cluster_offset[j];
    if (offset == 0) break;
    // A move played before any choice has no share and keeps its value.
    if (offset < 0 || share == 0.0f) continue;
    const int slot = BookIndexSlot(played.played_book_move_key[j]);
    if (ReadBookClusterForRewrite(book, index, slot, offset, &cluster) != kClusterFound) continue;
    const int found = FindBookRecord(&cluster, played.played_book_move_key[j]);
    if (found < 0) continue;
    float& learn = cluster.records[found].learn;
    // An unset or non-finite value is replaced outright, since averaging would halve the share or
    // keep the NaN.
    if (!std::isfinite(learn) || std::fabs(learn) < 0.0001f)
      learn = share;
    else
      learn = (share + learn) * 0.5f;
    if (!RewriteBookCluster(book, &cluster)) {
      LevelPrint(kPrintAlways, "ERROR!  book.bin can not be written; learned values kept.\n");
      return;
    }
  }
}

void RecordPlayedBookMove() {
  if (!search.move_from_book || book_probe.last_book_cluster_offset <= 0) return;
  PlayedBookMoves& played = played_book_moves;
  if (played.played_book_count >= kPlayedBookMovesMax - 1) return;
  const int i = played.played_book_count++;
  played.played_book_cluster_offset[i] = book_probe.last_book_cluster_offset;
  played.played_book_cluster_size[i] = book_probe.last_book_cluster_size;
  played.played_book_move_key[i] = book_probe.last_book_move_key;
}

void ClearPlayedBookMoves() {
  played_book_moves = PlayedBookMoves{};
  learn_searches = LearnSearches{};
}
