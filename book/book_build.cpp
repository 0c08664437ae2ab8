// Building book files from PGN games. Every move of the first plies of
// every game becomes a sort record; the records are sorted in runs written
// to a private temporary directory, merged, combined by key, filtered and
// written as clusters. The new file is written beside the target under a
// temporary name and renamed over it only when all of it was written, so a
// failed or interrupted build leaves the old book as it was.
#include "book/book_build.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "book/book.h"
#include "book/book_hooks.h"
#include "book/book_records.h"
#include "engine/display.h"
#include "engine/hooks.h"
#include "engine/makemove.h"
#include "engine/paths.h"
#include "engine/position.h"
#include "engine/print.h"
#include "engine/settings.h"
#include "engine/timecontrol.h"

BookBuildLimits book_build_limits;

namespace {

constexpr int kProgressDot = 100000;
constexpr int kProgressLine = 6000000;
constexpr int kPlayPercentMax = 127;
constexpr int kResultWhiteMoved = 0x80;
// Result codes of a game: bit 0 black won or unknown, bit 1 white won or
// unknown; 0 is a draw.
enum GameResultCode : int { kResultDraw = 0, kResultBlackWon = 1, kResultWhiteWon = 2, kResultUnknown = 3 };

struct BuildCounters {
  int parsed_moves = 0;
  int games = 0;
  int errors = 0;
  int discarded_maxply = 0;
  int discarded_minplay = 0;
  int discarded_win_lose = 0;
  int unique_positions = 0;
  int deepest_ply = 0;
  int longest_cluster = 0;
};

constexpr int kRunFilesMax = 256;  // the merge's tables; limits.max_runs is held below it

// The sort runs of one build: their directory and open files.
struct SortRuns {
  std::string directory;
  int count = 0;
  FILE* files[kRunFilesMax] = {};
  std::unique_ptr<BookSortRecord[]> blocks;  // merge_block_records per run
  int used[kRunFilesMax] = {};
  int filled[kRunFilesMax] = {};
};

SortRuns runs;

std::string RunFileName(int run) { return runs.directory + "/sort." + std::to_string(run); }

bool KeyBefore(const BookSortRecord& a, const BookSortRecord& b) { return CompareBookKeys(&a, &b) < 0; }

// Closes and removes every run file and the directory.
void RemoveSortRuns() {
  for (int r = 0; r < kRunFilesMax; r++) {
    if (runs.files[r]) fclose(runs.files[r]);
    runs.files[r] = nullptr;
    runs.used[r] = runs.filled[r] = 0;
  }
  for (int r = 1; r <= runs.count; r++) remove(RunFileName(r).c_str());
  if (!runs.directory.empty()) rmdir(runs.directory.c_str());
  runs.directory.clear();
  runs.count = 0;
  runs.blocks.reset();
}

// The book written beside the target while a build runs; empty between
// builds.
std::string aside_file;

// A build that cannot go on ends the program: its run files, their
// directory and the file beside the target go first.
void AbandonBuild(int status) {
  RemoveSortRuns();
  if (!aside_file.empty()) remove(aside_file.c_str());
  aside_file.clear();
  engine_hooks.exit_program(status);
}

// Sorts the records and writes them as run number `run`; 0 on failure
// (reported).
int WriteSortRun(BookSortRecord* records, int count, int run) {
  std::sort(records, records + count, KeyBefore);
  FILE* file = fopen(RunFileName(run).c_str(), "wb+");
  if (!file) {
    printf("ERROR.  unable to open sort output file\n");
    return 0;
  }
  const bool whole = fwrite(records, sizeof(BookSortRecord), size_t(count), file) == size_t(count);
  if (fclose(file) != 0 || !whole) {
    printf("ERROR!  write failed, disk probably full.\n");
    return 0;
  }
  return 1;
}

// Refills run r's block; false when the run is used up.
bool FillRunBlock(int r) {
  runs.used[r] = 0;
  runs.filled[r] = 0;
  if (!runs.files[r]) return false;
  BookSortRecord* block = runs.blocks.get() + size_t(r) * size_t(book_build_limits.merge_block_records);
  runs.filled[r] =
      int(fread(block, sizeof(BookSortRecord), size_t(book_build_limits.merge_block_records), runs.files[r]));
  if (runs.filled[r] > 0) return true;
  fclose(runs.files[r]);
  runs.files[r] = nullptr;
  return false;
}

// The next record in key order across all runs; false when every run is
// used up. With `open` the run files are opened first (fatal when one
// cannot be).
bool MergeSortRuns(int run_count, bool open, BookSortRecord* next) {
  if (open) {
    runs.blocks.reset(new (std::nothrow)
                          BookSortRecord[size_t(run_count) * size_t(book_build_limits.merge_block_records)]);
    if (!runs.blocks) {
      printf("out of memory.  aborting. \n");
      AbandonBuild(1);
    }
    for (int r = 0; r < run_count; r++) {
      runs.files[r] = fopen(RunFileName(r + 1).c_str(), "rb");
      if (!runs.files[r]) {
        printf("unable to open sort.%d file, may be too many files open.\n", r + 1);
        AbandonBuild(1);
      }
      FillRunBlock(r);
    }
  }
  int best = -1;
  for (int r = 0; r < run_count; r++) {
    if (runs.used[r] >= runs.filled[r] && !FillRunBlock(r)) continue;
    const BookSortRecord* candidate =
        runs.blocks.get() + size_t(r) * size_t(book_build_limits.merge_block_records) + runs.used[r];
    if (best < 0) {
      best = r;
      continue;
    }
    const BookSortRecord* current =
        runs.blocks.get() + size_t(best) * size_t(book_build_limits.merge_block_records) + runs.used[best];
    if (candidate->key < current->key) best = r;
  }
  if (best < 0) return false;
  *next =
      runs.blocks[size_t(best) * size_t(book_build_limits.merge_block_records) + size_t(runs.used[best]++)];
  return true;
}

// A private directory for the runs, created exclusively.
bool CreateSortDirectory() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zabrel-sort-XXXXXX";
  std::unique_ptr<char[]> text(new char[pattern.size() + 1]);
  memcpy(text.get(), pattern.c_str(), pattern.size() + 1);
  if (!mkdtemp(text.get())) {
    printf("ERROR.  unable to create a directory for the sort files\n");
    return false;
  }
  runs.directory = text.get();
  runs.count = 0;
  return true;
}

// The file writer: clusters in ascending key order after the index, the
// index and the version word last. Each cluster is kept until it is
// complete, so the file is written front to back once.
struct BookWriter {
  FILE* file = nullptr;
  bool failed = false;
  bool count_mode = false;
  int64_t position = kBookIndexBytes;
  std::unique_ptr<uint32_t[]> index;
  BookRecord cluster[kBookRecordLimit];
  int cluster_count = 0;
  int cluster_slot = -1;
  int dropped_over_limit = 0;

  void Write(const void* bytes, size_t size) {
    if (failed) return;
    if (fwrite(bytes, 1, size, file) != size) {
      LevelPrint(kPrintAlways, "ERROR!  write failed, disk probably full.\n");
      failed = true;
    }
    position += int64_t(size);
  }
  void CloseCluster(BuildCounters& counters) {
    if (cluster_slot < 0) return;
    // Offsets are signed 32-bit numbers in the file.
    if (position + 4 + int64_t(cluster_count) * kBookRecordBytes + 4 > INT32_MAX) {
      if (!failed) LevelPrint(kPrintAlways, "ERROR!  book file would exceed 2 GiB, not written.\n");
      failed = true;
      return;
    }
    index[cluster_slot] = uint32_t(position);
    Write(PackUInt32(uint32_t(cluster_count)), 4);
    if (cluster_count && !failed) {
      if (WriteBookRecords(file, cluster_count, cluster) != cluster_count) {
        LevelPrint(kPrintAlways, "ERROR!  write failed, disk probably full.\n");
        failed = true;
      }
      position += int64_t(cluster_count) * kBookRecordBytes;
    }
    if (cluster_count > counters.longest_cluster) counters.longest_cluster = cluster_count;
    cluster_slot = -1;
    cluster_count = 0;
  }
  void StartGroup(uint64_t key, BuildCounters& counters) {
    if (BookIndexSlot(key) == cluster_slot) return;
    CloseCluster(counters);
    cluster_slot = BookIndexSlot(key);
  }
  bool AddRecord(const BookRecord& record) {
    if (cluster_count >= kBookRecordLimit) {
      dropped_over_limit++;
      return false;
    }
    cluster[cluster_count++] = record;
    return true;
  }
};

// Wins and losses of one record for the side that made the move; an
// unknown result counts once each way.
void CountWinsAndLosses(const BookSortRecord& record, int& wins, int& losses) {
  const bool white_moved = (record.result & kResultWhiteMoved) != 0;
  if (record.flags & kBookWhiteWonOrUnknown) (white_moved ? wins : losses)++;
  if (record.flags & kBookBlackWonOrUnknown) (white_moved ? losses : wins)++;
}

// Merges the sorted runs into the output file. Returns false when any
// write failed.
bool WriteBookFile(FILE* file, bool count_mode, int min_play, double win_lose, BuildCounters& counters) {
  std::unique_ptr<BookWriter> writer(new (std::nothrow) BookWriter);
  if (writer) writer->index.reset(new (std::nothrow) uint32_t[kBookIndexEntries]);
  if (!writer || !writer->index) {
    LevelPrint(kPrintAlways, "Unable to malloc() index block, aborting\n");
    AbandonBuild(1);
  }
  BookWriter& w = *writer;
  w.file = file;
  w.count_mode = count_mode;
  std::fill(w.index.get(), w.index.get() + kBookIndexEntries, kBookNoCluster);
  if (fseek(file, kBookIndexBytes, SEEK_SET) != 0) w.failed = true;

  BookSortRecord record;
  bool more = MergeSortRuns(runs.count, true, &record);
  int merged = 0;
  while (more && !w.failed) {
    // One key group: every occurrence of one move.
    const uint64_t key = record.key;
    uint32_t status = 0;
    int64_t occurrences = 0;
    int wins = 0, losses = 0;
    do {
      status |= uint32_t(record.flags) << 24;
      if (!count_mode) status |= record.result & 0x7F;
      occurrences++;
      CountWinsAndLosses(record, wins, losses);
      if (++merged % kProgressDot == 0) {
        printf(".");
        if (merged % kProgressLine == 0) printf(" (%dk)\n", merged / 1000);
        fflush(stdout);
      }
      more = MergeSortRuns(runs.count, false, &record);
    } while (more && record.key == key);
    w.StartGroup(key, counters);
    if (occurrences < min_play) {
      counters.discarded_minplay++;
    } else if (double(wins) < double(losses) * win_lose) {
      counters.discarded_win_lose++;
    } else {
      // A play count never spills into the flags byte.
      if (count_mode) status |= uint32_t(std::min<int64_t>(occurrences, kBookCountMask));
      if (w.AddRecord({key, status, 0.0f})) counters.unique_positions++;
    }
  }
  w.CloseCluster(counters);
  if (w.dropped_over_limit)
    LevelPrint(kPrintAlways, "WARNING.  %d moves dropped from clusters beyond %d records.\n",
               w.dropped_over_limit, kBookRecordLimit);
  // The index and the version word.
  if (!w.failed) {
    unsigned char bytes[kBookIndexBytes];
    for (int i = 0; i < kBookIndexEntries; i++) memcpy(bytes + 4 * i, PackUInt32(w.index[i]), 4);
    w.Write(PackUInt32(kBookVersionWord), 4);
    if (!w.failed &&
        (fseek(file, 0, SEEK_SET) != 0 || fwrite(bytes, 1, sizeof bytes, file) != sizeof bytes)) {
      LevelPrint(kPrintAlways, "ERROR!  write failed, disk probably full.\n");
      w.failed = true;
    }
  }
  if (fflush(file) != 0 || fsync(fileno(file)) != 0) {
    if (!w.failed) LevelPrint(kPrintAlways, "ERROR!  write failed, disk probably full.\n");
    w.failed = true;
  }
  return !w.failed;
}

// Splits the annotation off a move token: marks from the first '!' or '?',
// a NAG glued to the move ("e4$1") cut off.
uint32_t SplitMarks(char* token) {
  uint32_t marks = 0;
  if (char* nag = strchr(token, '$')) *nag = 0;
  char* mark = strpbrk(token, "?!");
  if (mark) {
    marks = ParseMoveMarks(mark);
    *mark = 0;
  }
  return marks;
}

// Tokens that are no moves and no errors: move numbers, results and
// evaluation symbols such as "+-" or "=".
bool IsSkippedToken(const char* token) { return strspn(token, "0123456789/-.*+=") == strlen(token); }

// The result code a Result tag line names, or `code` when it names none.
int ResultCodeOfTag(const char* line, int code) {
  if (strstr(line, "1-0")) return kResultWhiteWon;
  if (strstr(line, "0-1")) return kResultBlackWon;
  if (strstr(line, "1/2-1/2")) return kResultDraw;
  if (strstr(line, "*")) return kResultUnknown;
  return code;
}

}  // namespace

int CompareBookKeys(const void* a, const void* b) {
  const uint64_t x = static_cast<const BookSortRecord*>(a)->key,
                 y = static_cast<const BookSortRecord*>(b)->key;
  return x < y ? -1 : x > y;
}

int BuildBookFromPgn(SearchBlock* block, const char* output_name, const char* pgn_name, int max_ply,
                     int min_play, double win_lose) {
  // The games' tags pass through the stores of the current game; they are
  // given back afterwards.
  const Players saved_players = players;
  char saved_result[kTextSize];
  snprintf(saved_result, sizeof saved_result, "%s", game.game_result_text);
  auto reset_position = [&]() {
    game.start_fen[0] = 0;
    ResetToStartPosition(block);
    players = saved_players;
    snprintf(game.game_result_text, sizeof game.game_result_text, "%s", saved_result);
  };
  const bool count_mode = strstr(output_name, "book.bin") != nullptr;
  BuildCounters counters;

  // Step 1: the input, the reader, the output beside the target and the
  // sort buffer.
  FILE* pgn = OpenRegularFileForReading(pgn_name);
  if (!pgn) return 0;
  book_hooks.scan_pgn(nullptr, kPgnMainLine);
  std::string temporary_name = std::string(output_name) + ".XXXXXX";
  std::unique_ptr<char[]> temporary(new char[temporary_name.size() + 1]);
  memcpy(temporary.get(), temporary_name.c_str(), temporary_name.size() + 1);
  const int descriptor = mkstemp(temporary.get());
  FILE* output = descriptor >= 0 ? fdopen(descriptor, "wb+") : nullptr;
  if (!output) {
    if (descriptor >= 0) {
      close(descriptor);
      remove(temporary.get());
    }
    LevelPrint(kPrintAlways, "ERROR.  unable to create book file %s\n", output_name);
    fclose(pgn);
    reset_position();
    return 0;
  }
  fchmod(descriptor, 0644);
  aside_file = temporary.get();
  const int buffer_size = std::max(1, book_build_limits.sort_buffer_records);
  const int max_runs = std::clamp(book_build_limits.max_runs, 1, kRunFilesMax);
  book_build_limits.merge_block_records = std::max(1, book_build_limits.merge_block_records);
  std::unique_ptr<BookSortRecord[]> buffer(new (std::nothrow) BookSortRecord[size_t(buffer_size)]);
  if (!buffer) {
    LevelPrint(kPrintAlways, "Unable to malloc() sort buffer, aborting\n");
    AbandonBuild(1);
  }
  bool ok = CreateSortDirectory();

  // Step 2: the progress heading.
  printf("parsing pgn move file (100k moves/dot)\n");
  fflush(stdout);
  const int start_time = WallClockCentiseconds();
  int buffered = 0;
  char progress_mark = '.';

  // Step 3: the games, their positions sorted into runs.
  int result_code = kResultUnknown;
  reset_position();
  snprintf(game.game_result_text, sizeof game.game_result_text, "*");
  int item = ok ? book_hooks.scan_pgn(pgn, kPgnMainLine) : -1;
  while (ok) {
    if (item == kPgnEnd) {
      LevelPrint(kPrintAlways, "end-of-file reached\n");
      break;
    }
    if (item == kPgnTagLine) {
      // The reader keeps the Result tag's value; until the tag comes the
      // game's result is unknown.
      result_code = ResultCodeOfTag(game.game_result_text, result_code);
      item = book_hooks.scan_pgn(pgn, kPgnMainLine);
      continue;
    }
    if (item != kPgnCandidate) {  // nothing else comes in this mode; read on
      item = book_hooks.scan_pgn(pgn, kPgnMainLine);
      continue;
    }
    // Step 3.1: a game starts at its first move.
    counters.games++;
    block->ply_status[1] = block->ply_status[2] = block->ply_status[0];
    int side = game.wtm;  // a FEN tag may give black the first move
    int move_number = 1, game_ply = 0;
    uint8_t game_flags = 0;
    if (result_code & 1) game_flags |= kBookBlackWonOrUnknown;
    if (result_code == kResultDraw) game_flags |= kBookDrawn;
    if (result_code & 2) game_flags |= kBookWhiteWonOrUnknown;
    // Step 3.2: its moves.
    while (item == kPgnCandidate && ok) {
      char token[kPgnWordSize];
      snprintf(token, sizeof token, "%s", book_hooks.pgn_word());
      const uint32_t marks = SplitMarks(token);
      bool made = false;
      if (!token[0] || strchr(token, '*')) {
        made = true;  // a bare annotation: nothing to do
      } else if (game_ply < max_ply) {
        const int move = book_hooks.next_pgn_move(block, token, 2, side);
        if (move > 0) {
          made = true;
          game_ply++;
          counters.deepest_ply = std::max(counters.deepest_ply, game_ply);
          counters.parsed_moves++;
          const uint64_t before = block->position.hash_key;
          PlayMoveAtPly(block, 2, PackedMove(move), side);
          if (block->ply_status[3].halfmove_clock == 0)
            block->repetition_count[0] = block->repetition_count[1] = 0;
          block->ply_status[2] = block->ply_status[3];
          BookSortRecord& record = buffer[buffered++];
          record.key = BookRecordKey(before, block->position.hash_key, side == kWhite);
          record.flags = uint8_t(marks | game_flags);
          const int percent = std::clamp(book_hooks.pgn_play_value(), 0, kPlayPercentMax);
          record.result = uint8_t((side == kWhite ? kResultWhiteMoved : 0) | percent);
          if (buffered == buffer_size) {
            if (runs.count >= max_runs) {
              LevelPrint(kPrintAlways, "ERROR!  input needs more than %d sort runs, book not built.\n",
                         max_runs);
              ok = false;
              break;
            }
            if (!WriteSortRun(buffer.get(), buffered, ++runs.count)) {
              ok = false;
              break;
            }
            buffered = 0;
            progress_mark = 'S';
          }
          if (counters.parsed_moves % kProgressDot == 0) {
            putchar(progress_mark);
            progress_mark = '.';
            if (counters.parsed_moves % kProgressLine == 0) printf(" (%dk)\n", counters.parsed_moves / 1000);
            fflush(stdout);
          }
          if (side == kBlack) move_number++;
          side = Flip(side);
        }
      } else {
        counters.discarded_maxply++;
        made = true;
      }
      if (!made && !IsSkippedToken(token)) {
        // An illegal move ends the game.
        counters.errors++;
        LevelPrint(kPrintAlways, "ERROR!  move %d: %s is illegal (line %d)\n", move_number,
                   book_hooks.pgn_word(), book_hooks.scan_pgn(pgn, kPgnLineNumber));
        item = book_hooks.scan_pgn(pgn, kPgnDropLine);
        PrintBoard(stdout, &block->position);
        while (item == kPgnCandidate) item = book_hooks.scan_pgn(pgn, kPgnMainLine);
        if (item == kPgnEnd) LevelPrint(kPrintAlways, "end-of-file reached\n");
        break;
      }
      item = book_hooks.scan_pgn(pgn, kPgnMainLine);
    }
    // The next game starts from the initial position unless its FEN tag
    // sets another, and without a Result tag its result is unknown.
    game.start_fen[0] = 0;
    ResetToStartPosition(block);
    result_code = kResultUnknown;
    snprintf(game.game_result_text, sizeof game.game_result_text, "*");
    if (strcmp(book_hooks.pgn_word(), "end") == 0) break;
  }
  fclose(pgn);

  // Step 4: the last run.
  if (ok && buffered > 0) {
    if (runs.count >= max_runs) {
      LevelPrint(kPrintAlways, "ERROR!  input needs more than %d sort runs, book not built.\n", max_runs);
      ok = false;
    } else {
      ok = WriteSortRun(buffer.get(), buffered, ++runs.count) != 0;
    }
  }
  buffer.reset();
  if (ok) printf("S  <done>\n");
  if (ok && counters.parsed_moves == 0) {
    LevelPrint(kPrintAlways, "ERROR - empty input PGN file\n");
    ok = false;
  }
  if (ok) {
    printf("merging sorted files (%d) (100k/dot)\n", runs.count);
    fflush(stdout);
    // Step 5: merge the runs into the book.
    ok = WriteBookFile(output, count_mode, min_play, win_lose, counters);
    // A book without a single position would only replace a useful one.
    if (ok && counters.unique_positions == 0) {
      LevelPrint(kPrintAlways, "ERROR - the book would contain no position (minplay=%d, win/lose=%.1f%%).\n",
                 min_play, win_lose * 100.0);
      ok = false;
    }
  }
  RemoveSortRuns();
  aside_file.clear();
  if (fclose(output) != 0) ok = false;
  if (ok && rename(temporary.get(), output_name) != 0) {
    LevelPrint(kPrintAlways, "ERROR!  unable to replace %s.\n", output_name);
    ok = false;
  }
  if (!ok) {
    remove(temporary.get());
    LevelPrint(kPrintAlways, "book %s not changed.\n", output_name);
    reset_position();
    return 0;
  }
  // The new main book is the one that learning and the choice use.
  if (count_mode) {
    if (book_options.book_bin_stream) fclose(book_options.book_bin_stream);
    book_options.book_bin_stream = fopen(output_name, "rb+");
    book_files.book_bin_writable = book_options.book_bin_stream != nullptr;
  }
  LevelPrint(kPrintAlways, "\n\nparsed %d moves (%d games).\n", counters.parsed_moves, counters.games);
  LevelPrint(kPrintAlways, "found %d errors during parsing.\n", counters.errors);
  LevelPrint(kPrintAlways, "discarded %d moves (maxply=%d).\n", counters.discarded_maxply, max_ply);
  LevelPrint(kPrintAlways, "discarded %d moves (minplayed=%d).\n", counters.discarded_minplay, min_play);
  LevelPrint(kPrintAlways, "discarded %d moves (win/lose=%.1f%%).\n", counters.discarded_win_lose,
             win_lose * 100.0);
  LevelPrint(kPrintAlways, "book contains %d unique positions.\n", counters.unique_positions);
  LevelPrint(kPrintAlways, "deepest book line was %d plies.\n", counters.deepest_ply);
  LevelPrint(kPrintAlways, "longest cluster of moves was %d.\n", counters.longest_cluster);
  LevelPrint(kPrintAlways, "time used:  %s elapsed.\n",
             FormatCentiseconds(unsigned(WallClockCentiseconds() - start_time)));
  fflush(stdout);
  reset_position();
  return 1;
}

uint32_t ParseMoveMarks(const char* text) {
  uint32_t marks = 0;
  for (const char* c = text; *c; c++) {
    if (c[0] == '?' && c[1] == '?') {
      marks |= kBookMarkBlunder;
      c++;
    } else if (c[0] == '?') {
      marks |= kBookMarkMistake;
    } else if (c[0] == '=') {
      marks |= kBookMarkEqual;
    } else if (c[0] == '!' && c[1] == '!') {
      marks |= kBookMarkBrilliant;
      c++;
    } else if (c[0] == '!') {
      marks |= kBookMarkGood;
    }
  }
  return marks;
}
