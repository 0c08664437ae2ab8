// Search output: principal variations and their announcements.
#include "engine/output.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/driver.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"

namespace {

constexpr int kLineWidth = 35;  // a variation piece is cut at the first blank from here
constexpr const char* kContinuationIndent = "                                    ";  // 36 blanks

// Appends printf text to `text`, never beyond `size`.
__attribute__((format(printf, 4, 5))) void Append(char* text, size_t size, size_t& used, const char* format,
                                                  ...) {
  if (used + 1 >= size) return;
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text + used, size - used, format, args);
  va_end(args);
  if (n > 0) used = std::min(size - 1, used + size_t(n));
}

// Prints `text` in pieces of about kLineWidth characters: each piece ends at
// the first blank at or after that width; later pieces are indented.
void PrintWrapped(int level, const char* text) {
  const char* rest = text;
  int piece = 0;
  while (strlen(rest) >= size_t(kLineWidth)) {
    const char* blank = strchr(rest + kLineWidth - 1, ' ');
    if (!blank) break;  // no blank left: the rest is one piece
    LevelPrint(level, "%s%.*s\n", piece ? kContinuationIndent : "", int(blank - rest), rest);
    rest = blank + 1;
    piece++;
  }
  LevelPrint(level, "%s%s\n", piece ? kContinuationIndent : "", rest);
}

int CountUnsearchedSplitMarks() {
  int s = 0;
  for (int i = 0; i < search.root_candidate_count; i++) {
    uint32_t flags = search.root_candidates[i].flags;
    if (!(flags & kRootHandedOut) && (flags & kRootMarkSplit)) s++;
  }
  return s;
}

// A score as an xboard interface reads it: centipawns, and a mate in N
// moves as 100000 + N, being mated in N as -100000 - N.
int InterfaceScore(int value) {
  const int size = value < 0 ? -value : value;
  if (size < kMateThreshold || size > kMateValue) return value;
  const int moves = (kMateValue - size) / 2;
  return value > 0 ? 100000 + moves : -100000 - moves;
}

}  // namespace

void PrintVariation(SearchBlock* block, int kind, int wtm, int time, int value, const PvRecord& pv) {
  if (search.noise_passed ||
      block->node_count.load(std::memory_order_relaxed) > uint64_t(settings.noise_level))
    search.noise_passed = 1;
  const int s = CountUnsearchedSplitMarks();
  const bool numbers = settings.display_mask & kPrintMoveNumbers;
  // Replay the line on the block to write its moves. A move that does not
  // fit the position (a stale hash line) ends the replay.
  char text[kPvTextSize];
  size_t used = 0;
  text[0] = 0;
  int move_number = game.move_number;
  if (numbers) Append(text, sizeof(text), used, " %d.", move_number);
  if (!wtm && numbers) Append(text, sizeof(text), used, " ...");
  int side = wtm;
  int played = 0;
  const int pathl = pv.pathl < kPlyArray ? pv.pathl : kPlyArray - 1;
  PackedMove replayed[kPlyArray];
  for (int ply = 1; ply < pathl && ply < kMaxPly; ply++) {
    PackedMove move = pv.moves[ply];
    if (!move || !IsLegalRootMove(block, ply, side, move)) break;
    Append(text, sizeof(text), used, " %s", MoveToSan(block, move, ply, side));
    PlayMoveAtPly(block, ply, move, side);
    replayed[played++] = move;
    if (!side) move_number++;
    side = Flip(side);
    if (numbers && side && ply + 1 < pathl) Append(text, sizeof(text), used, " %d.", move_number);
  }
  if (pv.source == 1) Append(text, sizeof(text), used, " <HT>           ");
  if (pv.source == 2) Append(text, sizeof(text), used, " <EGTB>         ");
  snprintf(search.pv_text, sizeof(search.pv_text), "%s", text);
  if (s > 1 && settings.smpmt_threads > 1) Append(text, sizeof(text), used, " (s=%d)", s);

  if (search.noise_passed) {
    const int level = kind == kVariationEndOfIteration ? kPrintVariation : kPrintChanges;
    SpinLockAcquire(thread_pool.console_lock);
    LevelPrint(level, "               ");
    LevelPrint(level, kind == kVariationEndOfIteration ? "%2i-> %s%s   " : "%2i   %s%s   ",
               search.deepening_depth, FormatCentiseconds(unsigned(time > 0 ? time : 0)),
               FormatScorePadded(value, wtm));
    PrintWrapped(level, text[0] ? text + 1 : text);
    search.line_sent = 1;
    search.last_line_move = played ? replayed[0] : 0;
    ServerAnnounce(kind, wtm, search.deepening_depth, search.best_move_time - search.search_begin_time, value,
                   block->node_count.load(std::memory_order_relaxed), int(block->counters[kCounterTbHits]),
                   search.pv_text);
    SpinLockRelease(thread_pool.console_lock);
  }
  // Take the line back, deepest move first.
  for (int ply = played; ply >= 1; ply--) {
    side = Flip(side);
    TakeBackMove(block, ply, replayed[ply - 1], side);
  }
}

void ServerAnnounce(int kind, int wtm, int depth, int time, int value, uint64_t nodes, int tb_hits,
                    const char* text) {
  if (search.finding_ponder_move) return;
  const uint64_t speed = time > 0 ? nodes * 100 / uint64_t(time) : nodes;
  char prefix[kTextSize + 32];
  if (settings.ics_channel && settings.ics_channel_title[0])
    snprintf(prefix, sizeof(prefix), "tell %d (%s) ", settings.ics_channel, settings.ics_channel_title);
  else if (settings.ics_channel)
    snprintf(prefix, sizeof(prefix), "tell %d", settings.ics_channel);
  else
    snprintf(prefix, sizeof(prefix), "%s", settings.kibitz_level & 0x10 ? "whisper" : "kibitz");
  const int k = settings.kibitz_level & 15;
  const unsigned shown_time = unsigned(time > 0 ? time : 0);
  switch (kind) {
    case 1:
      if (k >= 1) {
        if (value > 0) printf("%s mate in %d moves.\n\n", prefix, value);
        if (value < 0) printf("%s mated in %d moves.\n\n", prefix, -value);
      }
      break;
    case 2:
      if (k >= 2) {
        printf("%s ply=%d; eval=%s; nps=%s; time=%s; egtb=%d\n", prefix, depth, FormatScoreShort(value, wtm),
               FormatNodeCount(speed), FormatCentisecondsShort(shown_time), tb_hits);
        if (k >= 3) printf("%s %s\n", prefix, text);
      }
      break;
    case 3:
      if (k >= 3 && nodes > 5000) printf("%s %s\n", prefix, text);
      break;
    case 4:
      if (k >= 4) printf("%s %s\n", prefix, text);
      break;
    case 5:
      if (k >= 5 && nodes > 5000) {
        printf("%s d%d-> %s/s %s %s %s ", prefix, depth, FormatNodeCount(speed),
               FormatCentisecondsShort(shown_time), FormatScoreShort(value, wtm), text);
        if (tb_hits) printf("egtb=%d", tb_hits);
        printf("\n");
      }
      break;
    case 6:
      if (k >= 6 && nodes > 5000)
        printf(
            wtm ? "%s d%d+ %s/s %s >(%s) %s <re-searching>\n" : "%s d%d+ %s/s %s <(%s) %s <re-searching>\n",
            prefix, depth, FormatNodeCount(speed), FormatCentisecondsShort(shown_time),
            FormatScoreShort(value, wtm), text);
      break;
    default:
      break;
  }
  if (settings.post_mode && kind >= 2) {
    const char* shown = text;
    if (strstr(text, "book") && strlen(text) >= 10) shown = text + 10;
    // An interface reads the score from the side to move at the root; the
    // console shows it from white's side.
    const int shown_value = settings.xboard_mode || wtm ? value : -value;
    printf("\t%2d  %5d %7d %6llu %s\n", depth, InterfaceScore(shown_value), time, (unsigned long long)nodes,
           shown);
  }
  fflush(stdout);
}
