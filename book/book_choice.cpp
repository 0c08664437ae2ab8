// Book move choice: the book moves of the root position are screened, given
// sort values from their play counts, learned values and a static
// evaluation, and one is chosen by weight, taken from the top, or searched.
#include <sys/time.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "book/book_records.h"
#include "engine/driver.h"
#include "engine/keys.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "eval/eval.h"

namespace {

// One root move found in a book.
struct BookCandidate {
  PackedMove move;
  uint64_t key;
  uint32_t flags;  // file flags | selection flags | working marks
  int play_count;
  int learn_x100;
  int positional_score;
  int selection_percent;  // 0: no selection-book percentage
  float sort_value;
};

constexpr uint32_t kDoNotPlay = kBookMarkMistake;
constexpr uint32_t kPreferred = kBookMarkGood;
constexpr uint32_t kGoodMarks = kBookMarkGood | kBookMarkBrilliant;  // 0x18
constexpr uint32_t kBadMarks = kBookMarkBlunder | kBookMarkMistake;  // 0x03
constexpr int kSelectionPercentMax = 127;
constexpr int kLearnX100Limit = 100000000;  // learn values of a sane book stay far below

BookCluster main_cluster;
BookCluster selection_cluster;
BookRecord records[kBookRecordLimit + kRootListSize];
BookRecord selection_matches[kRootListSize];
BookCandidate candidates[kRootListSize];
RootMoveEntry saved_root_list[kRootListSize];

// The seeded draws for tests (splitmix64); 0 when the normal draws apply.
uint64_t seeded_state = 0;

uint32_t NextSeededDraw() {
  uint64_t z = (seeded_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return uint32_t((z ^ (z >> 31)) >> 32);
}

// The seconds of the time of day. The search's clock counts from the
// start of the program, so it is the same in every run; this one is not.
uint64_t TimeOfDaySeconds() {
  timeval now = {};
  gettimeofday(&now, nullptr);
  return uint64_t(now.tv_sec);
}

// The random number of the weighted choice: one draw of the shared
// sequence, then a few more by the time of day, so that separate runs and
// games from the same start do not repeat each other.
uint32_t ChoiceDraw() {
  if (seeded_state) return NextSeededDraw();
  uint32_t r = LaggedFibonacci32();
  const unsigned extra = unsigned(TimeOfDaySeconds() % 13);
  for (unsigned i = 0; i < extra; i++) r = LaggedFibonacci32();
  return r;
}

uint32_t NextDraw() { return seeded_state ? NextSeededDraw() : LaggedFibonacci32(); }

// The learned value in hundredths of a pawn, NaN and absurd values held to
// a bound so that no conversion overflows.
int LearnHundredths(float learn) {
  if (!std::isfinite(learn)) return 0;
  const double value = double(learn) * 100.0;
  if (value > kLearnX100Limit) return kLearnX100Limit;
  if (value < -kLearnX100Limit) return -kLearnX100Limit;
  return int(value);
}

int FindKey(const BookRecord* list, int count, uint64_t key) {
  for (int i = 0; i < count; i++)
    if (list[i].key == key) return i;
  return -1;
}

const char* Mark(uint32_t flags) {
  if (!(flags & 0x1F)) return "  ";
  if (flags & kBookMarkBlunder) return "??";
  if (flags & kBookMarkMistake) return "? ";
  if (flags & kBookMarkEqual) return "= ";
  if (flags & kBookMarkGood) return "! ";
  return "!!";
}

const char* ShortMark(uint32_t flags) {
  if (flags & kBookMarkBlunder) return "??";
  if (flags & kBookMarkMistake) return "?";
  if (flags & kBookMarkEqual) return "=";
  if (flags & kBookMarkGood) return "!";
  if (flags & kBookMarkBrilliant) return "!!";
  return "";
}

// The Y/N column of the book tables.
char PlayLetter(const BookCandidate& c, uint32_t won_flag, bool full_rule) {
  const uint32_t accept = uint32_t(book_options.book_accept_mask),
                 reject = uint32_t(book_options.book_reject_mask);
  if (c.flags & accept) return (c.flags & reject) ? 'N' : 'Y';
  if (c.flags & reject) return 'N';
  if (full_rule) return (c.selection_percent || (c.flags & kGoodMarks) || (c.flags & won_flag)) ? 'Y' : 'N';
  return (c.flags & won_flag) ? 'Y' : 'N';
}

int Percent(int count, int total) { return int(int64_t(count) * 100 / (total > 1 ? total : 1)); }

// Appends text to a fixed buffer, cutting what does not fit.
void AppendText(char* buffer, size_t size, const char* text) {
  const size_t used = strlen(buffer);
  if (used + 1 < size) snprintf(buffer + used, size - used, "%s", text);
}

void PrintMoveList(SearchBlock* block, const char* head, const BookCandidate* list, int count, int wtm) {
  LevelPrint(kPrintGeneral, "%s", head);
  for (int i = 0; i < count; i++)
    LevelPrint(kPrintGeneral, "%s%s", i ? ", " : "", MoveToSan(block, list[i].move, 1, wtm));
  LevelPrint(kPrintGeneral, "}\n");
}

// Sets pv[1] to `move` alone (and optionally a reply).
void SetBookLine(SearchBlock* block, PackedMove move, PackedMove reply) {
  PvRecord& line = block->pv[1];
  line.moves[1] = move;
  line.pathl = 2;
  line.source = 0;
  line.found_depth = 0;
  if (reply) {
    line.moves[2] = reply;
    line.pathl = 3;
  }
}

// Runs the short search on the prepared root list with the book kept out
// of it; returns its value. The result line is left in pv[1] as well.
int SearchRootList(SearchBlock* block, int wtm) {
  search.book_search = 1;
  SearchRequest request;
  request.wtm = wtm;
  request.keep_root_list = true;
  request.copy_root_status = false;
  request.previous_line = PreviousLine::kDepthForgotten;
  const int value = SearchDriver(request);
  search.book_search = 0;
  search.stop_search_now = 0;
  block->pv[1] = block->pv[0];
  return value;
}

}  // namespace

void SeedBookChoice(uint64_t seed) { seeded_state = seed; }

int IsRepeatedOrFifty(const SearchBlock* block, int ply, int side) {
  if (block->ply_status[ply].halfmove_clock > 99) return 1;
  int count = block->repetition_count[side];
  if (count > 128) count = 128;
  for (int i = 0; i < count; i++)
    if (block->repetition_keys[side][i] == block->position.hash_key) return 1;
  return 0;
}

namespace {

// Plays a root move at ply 1 and gives the book key of the move. A move
// that repeats or nears the fifty-move rule ends the book here: it is taken
// back and the answer is false. Otherwise the move stays made.
bool PlayRootMoveForBook(SearchBlock* block, PackedMove move, int wtm, int opponent, uint64_t root_key,
                         uint64_t* key) {
  PlayMoveAtPly(block, 1, move, wtm);
  if (IsRepeatedOrFifty(block, 2, opponent)) {
    TakeBackMove(block, 1, move, wtm);
    return false;
  }
  *key = BookRecordKey(root_key, block->position.hash_key, wtm);
  return true;
}

}  // namespace

PackedMove MostPlayedBookMove(SearchBlock* block, int side) {
  FILE* book = book_options.book_bin_stream;
  if (!book) return 0;
  static BookCluster cluster;
  if (ReadBookCluster(book, block->position.hash_key, &cluster) != kClusterFound || cluster.count == 0)
    return 0;
  PackedMove moves[kMaxMovesPerPosition];
  // Only a legal reply may stand as the expected move.
  PackedMove* end = ListLegalMoves(block, 2, side, moves);
  PackedMove best = 0;
  int64_t best_count = -1;
  const uint64_t key_before = block->position.hash_key;
  for (PackedMove* m = moves; m < end; m++) {
    PlayMoveAtPly(block, 2, *m, side);
    const uint64_t key = BookRecordKey(key_before, block->position.hash_key, side == kWhite);
    TakeBackMove(block, 2, *m, side);
    const int found = FindBookRecord(&cluster, key);
    if (found < 0) continue;
    const int64_t count = cluster.records[found].status & kBookCountMask;
    if (count > best_count) {
      best_count = count;
      best = *m;
    }
  }
  return best;
}

int BookChooseMove(SearchBlock* block, int wtm, int keep_root_list) {
  const int opponent = Flip(wtm);
  const bool pondering = search.finding_ponder_move != 0;
  // What this probe finds is what the game's learning records; nothing of
  // an earlier probe stays.
  book_probe = BookProbe{};
  // Step 1: only the first moves after the book look into it again.
  if (search.own_moves_since_book > 6) return 0;
  if (!keep_root_list) BuildRootList(wtm);
  const int root_count =
      search.root_candidate_count < kRootListSize ? search.root_candidate_count : kRootListSize;
  const uint64_t root_key = block->position.hash_key;

  // Step 2: the selection book's records of the root moves.
  int selection_count = 0;
  if (book_options.selection_book_stream &&
      ReadBookCluster(book_options.selection_book_stream, root_key, &selection_cluster) == kClusterFound) {
    for (int i = 0; i < root_count; i++) {
      const PackedMove move = search.root_candidates[i].move;
      uint64_t key;
      if (!PlayRootMoveForBook(block, move, wtm, opponent, root_key, &key)) return 0;
      TakeBackMove(block, 1, move, wtm);
      const int found = FindBookRecord(&selection_cluster, key);
      if (found >= 0) selection_matches[selection_count++] = selection_cluster.records[found];
    }
  }

  // Step 3: book.bin's records.
  if (!book_options.book_bin_stream) return 0;
  int record_count = 0;
  if (ReadBookCluster(book_options.book_bin_stream, root_key, &main_cluster) == kClusterFound) {
    book_probe.last_book_cluster_offset = main_cluster.offset;
    record_count = main_cluster.count;
    memcpy(records, main_cluster.records, sizeof(BookRecord) * size_t(record_count));
  }
  if (record_count == 0 && selection_count == 0) return 0;

  // Step 4: selection moves that book.bin lacks, without a play count.
  for (int i = 0; i < selection_count; i++) {
    if (FindKey(records, record_count, selection_matches[i].key) >= 0) continue;
    records[record_count] = selection_matches[i];
    records[record_count].status &= ~kBookCountMask;
    record_count++;
  }

  // Step 5: a candidate for every root move with a record.
  int count = 0;
  int total_count = 0;
  for (int i = 0; i < root_count; i++) {
    const PackedMove move = search.root_candidates[i].move;
    uint64_t key;
    if (!PlayRootMoveForBook(block, move, wtm, opponent, root_key, &key)) return 0;
    const int found = FindKey(records, record_count, key);
    if (found >= 0) {
      BookCandidate& c = candidates[count++];
      const BookRecord& r = records[found];
      c.move = move;
      c.key = key;
      c.flags = r.status >> 24;
      c.play_count = int(r.status & kBookCountMask) + (pondering ? 1 : 0);
      c.learn_x100 = LearnHundredths(r.learn);
      block->current_move[1] = move;
      if (total_count < INT32_MAX - int(kBookCountMask)) total_count += c.play_count;
      const int material = wtm ? block->position.material : -block->position.material;
      c.positional_score = StaticScore(block, 2, wtm, -99999, 99999) - material;
      c.selection_percent = 0;
      c.sort_value = 0.0f;
      const int selected = FindKey(selection_matches, selection_count, key);
      if (selected >= 0) {
        c.flags |= selection_matches[selected].status >> 24;
        const uint32_t percent = selection_matches[selected].status & kBookCountMask;
        c.selection_percent = percent > kSelectionPercentMax ? kSelectionPercentMax : int(percent);
      }
    }
    TakeBackMove(block, 1, move, wtm);
  }

  // Step 6: without a candidate the book has no move.
  if (count == 0) return 0;
  book_probe.last_book_cluster_size = count;

  // Step 7: screening.
  int max_count = -999999;
  for (int i = 0; i < count; i++)
    if (!(candidates[i].flags & kDoNotPlay) && candidates[i].play_count > max_count)
      max_count = candidates[i].play_count;
  const int threshold = max_count / 10;
  const uint32_t won_flag = wtm ? kBookWhiteWonOrUnknown : kBookBlackWonOrUnknown;
  for (int i = 0; i < count; i++) {
    BookCandidate& c = candidates[i];
    const bool marked_good = (c.flags & kGoodMarks) != 0;
    if (!c.selection_percent && !marked_good && (c.learn_x100 <= -80 || !(c.flags & won_flag)))
      c.flags |= kDoNotPlay;
    if (c.play_count < threshold && !c.selection_percent && book_options.book_random && !marked_good)
      c.flags |= kDoNotPlay;
    if (c.learn_x100 >= 100 && !(c.flags & kBadMarks)) c.flags |= kPreferred;
    if (c.selection_percent) c.flags |= kPreferred;
  }

  // Step 8: sort values.
  int min_learn = 0, max_learn = 0, min_score = 0, max_score = 0;
  bool any_playable = false;
  for (int i = 0; i < count; i++) {
    const BookCandidate& c = candidates[i];
    if (c.flags & kDoNotPlay) continue;
    if (!any_playable) {
      min_learn = max_learn = c.learn_x100;
      min_score = max_score = c.positional_score;
      any_playable = true;
    }
    if (c.learn_x100 < min_learn) min_learn = c.learn_x100;
    if (c.learn_x100 > max_learn) max_learn = c.learn_x100;
    if (c.positional_score < min_score) min_score = c.positional_score;
    if (c.positional_score > max_score) max_score = c.positional_score;
  }
  for (int i = 0; i < count; i++) {
    BookCandidate& c = candidates[i];
    float value =
        1.0f + 1000.0f * book_options.bookw_freq * float(c.play_count) / float(int64_t(max_count) + 1);
    if (any_playable && min_learn < max_learn)
      value += 1000.0f * book_options.bookw_learn * float(int64_t(c.learn_x100) - min_learn) /
               float(int64_t(max_learn) - min_learn);
    if (any_playable && min_score < max_score) {
      const int64_t spread = int64_t(max_score) - min_score;
      value += 1000.0f * book_options.bookw_eval * float(int64_t(c.positional_score) - min_score) /
               float(spread > 50 ? spread : 50);
    }
    c.sort_value = value;
  }

  // Step 9: annotation bonus.
  bool any_good = false;
  for (int i = 0; i < count; i++) any_good |= (candidates[i].flags & kGoodMarks) != 0;
  if (any_good)
    for (int i = 0; i < count; i++) {
      if (candidates[i].flags & kGoodMarks) candidates[i].sort_value += 8000.0f;
      if (!(candidates[i].flags & kBadMarks)) candidates[i].sort_value += 4000.0f;
    }

  // Step 10: by selection percentage, then sort value; equal pairs keep
  // their order (an exchange sort, safe with any float value).
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (int i = 0; i + 1 < count; i++) {
      const BookCandidate &a = candidates[i], &b = candidates[i + 1];
      if (b.selection_percent > a.selection_percent ||
          (b.selection_percent == a.selection_percent && b.sort_value > a.sort_value)) {
        const BookCandidate t = candidates[i];
        candidates[i] = candidates[i + 1];
        candidates[i + 1] = t;
        exchanged = true;
      }
    }
  }

  // Step 11: the screening table.
  if (book_options.show_book) {
    LevelPrint(kPrintGeneral, "  after screening, the following moves can be played\n");
    LevelPrint(kPrintGeneral, "  move     played    %%  score    learn    sortv   P%%  P\n");
    for (int i = 0; i < count; i++) {
      const BookCandidate& c = candidates[i];
      LevelPrint(kPrintGeneral, "%6s", MoveToSan(block, c.move, 1, wtm));
      LevelPrint(kPrintGeneral, "%s   %6d  %3d", Mark(c.flags), c.play_count,
                 Percent(c.play_count, total_count));
      LevelPrint(kPrintGeneral, "%s", FormatScorePadded(c.positional_score, wtm));
      LevelPrint(kPrintGeneral, "%9.2f %9.1f %3d  %c\n", double(c.learn_x100) / 100.0, double(c.sort_value),
                 c.selection_percent, PlayLetter(c, won_flag, true));
    }
  }

  // Step 12: the moves kept.
  bool any_selection = false;
  for (int i = 0; i < count; i++) any_selection |= candidates[i].selection_percent != 0;
  int kept = 0;
  for (int i = 0; i < count; i++) {
    const BookCandidate& c = candidates[i];
    if (any_selection ? c.selection_percent != 0 : !(c.flags & kBadMarks)) {
      candidates[kept] = c;
      candidates[kept].sort_value = std::trunc(c.sort_value);
      kept++;
    }
  }
  if (kept == 0) {
    if (!pondering) search.pv_text[0] = 0;
    return 0;
  }

  // Step 13: the announcement text.
  if (!pondering) {
    char* text = search.pv_text;
    snprintf(text, kPvTextSize, "book moves (");
    for (int i = 0; i < kept; i++) {
      char item[64];
      snprintf(item, sizeof item, "%s%s %d%%", i ? ", " : "", MoveToSan(block, candidates[i].move, 1, wtm),
               Percent(candidates[i].play_count, total_count));
      AppendText(text, kPvTextSize, item);
    }
    AppendText(text, kPvTextSize, ")\n");
  }

  // Step 14: preference by mark.
  int remaining = kept;
  bool chosen_by_mark = false;
  if (!pondering) {
    auto keep_only = [&](uint32_t bits) {
      int n = 0;
      for (int i = 0; i < remaining; i++)
        if (candidates[i].flags & bits) candidates[n++] = candidates[i];
      remaining = n;
    };
    auto any_with = [&](uint32_t bits) {
      for (int i = 0; i < remaining; i++)
        if (candidates[i].flags & bits) return true;
      return false;
    };
    const uint32_t accept = uint32_t(book_options.book_accept_mask);
    if ((accept & kBookMarkBrilliant) && any_with(kBookMarkBrilliant)) {
      keep_only(kBookMarkBrilliant);
      chosen_by_mark = true;
    } else if ((accept & kBookMarkGood) && any_with(kBookMarkGood)) {
      keep_only(kBookMarkGood);
      chosen_by_mark = true;
    } else if ((accept & kBookMarkEqual) && any_with(kBookMarkEqual)) {
      keep_only(kBookMarkEqual);
    } else if (any_with(accept)) {
      keep_only(accept);
    }
  }

  // Step 15: the book moves, then the moves considered (the book width,
  // widened to every preferred move).
  PrintMoveList(block, "               book moves {", candidates, remaining, wtm);
  int preferred = 0;
  for (int i = 0; i < remaining; i++) preferred += (candidates[i].flags & kPreferred) != 0;
  const int width = book_options.book_width < 1 ? 1 : book_options.book_width;
  int considered = remaining < width ? remaining : width;
  if (preferred > considered) considered = preferred;
  if (book_options.show_book)
    PrintMoveList(block, "               moves considered {", candidates, considered, wtm);

  // Step 16: selection weights.
  double total_sort = 0.0;
  int percent_sum = 0;
  for (int i = 0; i < considered; i++) {
    if (candidates[i].selection_percent)
      percent_sum += candidates[i].selection_percent;
    else
      total_sort += candidates[i].sort_value;
  }
  if (std::fabs(total_sort) < 0.0001) total_sort = 1000.0;
  if (percent_sum > 99) percent_sum = 99;
  for (int i = 0; i < considered; i++)
    if (candidates[i].selection_percent)
      candidates[i].sort_value =
          float(total_sort / (1.0 - percent_sum / 100.0) * candidates[i].selection_percent / 100.0);

  // Step 17: the table of the moves considered.
  if (book_options.show_book) {
    LevelPrint(kPrintGeneral, "  move     played    %%  score     sortv  P%%  P\n");
    for (int i = 0; i < considered; i++) {
      const BookCandidate& c = candidates[i];
      LevelPrint(kPrintGeneral, "%6s", MoveToSan(block, c.move, 1, wtm));
      LevelPrint(kPrintGeneral, "%s   %6d  %3d", Mark(c.flags), c.play_count,
                 Percent(c.play_count, total_count));
      LevelPrint(kPrintGeneral, "%s", FormatScorePadded(c.positional_score, wtm));
      LevelPrint(kPrintGeneral, " %9.1f %3d  %c\n", double(c.sort_value), c.selection_percent,
                 PlayLetter(c, won_flag, false));
    }
  }

  // Step 18: the decision.
  if (pondering && settings.tournament_mode == 1) {
    // Step 18.1: in tournament mode the prediction searches the other moves.
    BuildRootList(wtm);
    int n = 0;
    for (int i = 0; i < search.root_candidate_count; i++) {
      bool in_book = false;
      for (int j = 0; j < considered; j++) in_book |= search.root_candidates[i].move == candidates[j].move;
      if (!in_book) search.root_candidates[n++] = search.root_candidates[i];
    }
    search.root_candidate_count = n;
    LevelPrint(kPrintGeneral, "               moves considered {only non-book moves}\n");
    if (n > 1) {
      SearchRootList(block, wtm);
      return 1;
    }
    SetBookLine(block, candidates[0].move, 0);
    return 1;
  }
  const bool search_them =
      !pondering &&
      (book_options.book_random == 0 ||
       (settings.tournament_mode == 1 && candidates[considered - 1].play_count < book_options.book_trigger));
  if (search_them) {
    // Step 18.2: a short search among the moves considered.
    if (chosen_by_mark) {
      SetBookLine(block, candidates[0].move, 0);
      book_probe.last_book_move_key = candidates[0].key;
      return 1;
    }
    const int saved_count = search.root_candidate_count;
    memcpy(saved_root_list, search.root_candidates, sizeof saved_root_list);
    for (int i = 0; i < considered; i++) search.root_candidates[i] = {0, candidates[i].move, 0};
    search.root_candidate_count = considered;
    const int value = SearchRootList(block, wtm);
    for (int i = 0; i < considered; i++)
      if (candidates[i].move == block->pv[1].moves[1]) book_probe.last_book_move_key = candidates[i].key;
    if (value < -50) {
      // The book's moves look bad: a normal search starts from the full list.
      search.best_line.found_depth = 0;
      memcpy(search.root_candidates, saved_root_list, sizeof saved_root_list);
      search.root_candidate_count = saved_count;
      return 0;
    }
    return 1;
  }

  // Step 19: weighted random choice.
  const bool by_square = candidates[0].selection_percent == 0;
  float weights[kRootListSize];
  int64_t total = 0;
  for (int i = 0; i < considered; i++) {
    float w = by_square ? candidates[i].sort_value * candidates[i].sort_value : candidates[i].sort_value;
    if (!std::isfinite(w) || w < 0.0f) w = 0.0f;
    weights[i] = w;
    total = int64_t(float(total) + w);
  }
  if (total < 1) total = 1;
  const uint32_t draw = ChoiceDraw();
  const int32_t signed_draw = int32_t(draw);
  uint64_t magnitude = signed_draw < 0 ? uint64_t(-int64_t(signed_draw)) : uint64_t(signed_draw);
  // Sums beyond 31 bits need a wider draw to reach every weight.
  if (total > INT32_MAX) magnitude = magnitude << 32 | NextDraw();
  int64_t x = int64_t(magnitude % uint64_t(total));
  int chosen = considered - 1;
  for (int i = 0; i < considered; i++) {
    x = int64_t(float(x) - weights[i]);
    if (x < 0) {
      chosen = i;
      break;
    }
  }
  const BookCandidate& pick = candidates[chosen];
  PackedMove reply = 0;
  if (settings.tournament_mode != 1) {
    PlayMoveAtPly(block, 1, pick.move, wtm);
    reply = MostPlayedBookMove(block, opponent);
    TakeBackMove(block, 1, pick.move, wtm);
  }
  SetBookLine(block, pick.move, reply);
  book_probe.last_book_move_key = pick.key;
  LevelPrint(kPrintGeneral, "               book   0.0s    %3d%%   ", Percent(pick.play_count, total_count));
  LevelPrint(kPrintGeneral, " %s%s", MoveToSan(block, pick.move, 1, wtm),
             ShortMark(pick.flags & uint32_t(book_options.book_accept_mask) & 0x1F));
  if (reply) {
    PlayMoveAtPly(block, 1, pick.move, wtm);
    LevelPrint(kPrintGeneral, " %s", MoveToSan(block, reply, 2, opponent));
    TakeBackMove(block, 1, pick.move, wtm);
  }
  LevelPrint(kPrintGeneral, "\n");
  return 1;
}
