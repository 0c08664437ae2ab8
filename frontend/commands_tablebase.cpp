// The tablebase commands: "egtb" sets the tables up once, then prints the
// best line they give from the current position or limits the men probed;
// "cache" gives the block cache new memory. Both are refused while a
// search runs (the interpreter's chain), since they replace what the
// search reads.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "engine/paths.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "tablebase/block_cache.h"
#include "tablebase/compressed_format.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"

namespace {

constexpr int64_t kDefaultCacheSize = 16777216;

bool NoCastling(const PlyStatus& status) {
  return status.castle_rights[0] <= 0 && status.castle_rights[1] <= 0;
}

// Prints `text` in lines of about line_length characters, cut at a blank
// among characters 65 to 80 (or after 80).
void PrintInLines(const std::string& text) {
  size_t at = 0;
  const size_t width = size_t(settings.line_length > 0 ? settings.line_length : 80);
  while (text.size() - at > width) {
    size_t cut = std::string::npos;
    for (size_t i = 64; i < 80 && at + i < text.size(); i++)
      if (text[at + i] == ' ') {
        cut = i;
        break;
      }
    if (cut == std::string::npos) {
      std::printf("%s\n", text.substr(at, 80).c_str());
      at += 80;
    } else {
      std::printf("%s\n", text.substr(at, cut).c_str());
      at += cut + 1;
    }
  }
  if (at < text.size()) std::printf("%s\n", text.substr(at).c_str());
}

// The position after each step of the line moves to ply 1; this keeps what
// taking it back needs.
struct LineStep {
  PackedMove move;
  int side;
  PlyStatus status;
  uint64_t key, pawn_key;
};

}  // namespace

void PrintTablebaseMoves(SearchBlock* block, int side) {
  if (!settings.tablebases_ready) return;
  block->ply_status[1] = block->ply_status[0];
  if (!NoCastling(block->ply_status[1])) return;
  int score;
  if (!QueryTablebase(block, 1, side, &score)) return;
  const bool numbers = settings.display_mask & kPrintMoveNumbers;
  int move_number = game.move_number;
  std::string text;
  char piece[64];
  if (numbers) {
    std::snprintf(piece, sizeof piece, "%d.", move_number);
    text += piece;
    if (!side) text += " ...";
  }
  std::vector<LineStep> steps;
  std::vector<uint64_t> seen[2];
  bool first = true;
  for (int k = 1; k <= 1023; k++) {
    const uint64_t key = block->position.hash_key;
    bool repeated = false;
    for (uint64_t earlier : seen[side]) repeated = repeated || earlier == key;
    if (repeated) break;
    seen[side].push_back(key);
    PackedMove moves[kMaxMovesPerPosition];
    PackedMove* end = ListLegalMoves(block, 1, side, moves);
    const int legal = int(end - moves);
    int best = -1000000, ties = 0;
    PackedMove best_move = 0;
    for (PackedMove* m = moves; m < end; m++) {
      PlayMoveAtPly(block, 1, *m, side);
      int value = 0;
      bool valued = false;
      if (block->position.TotalAllPieces == 2) {
        value = search.draw_score_by_side[side];
        valued = true;
      } else if (NoCastling(block->ply_status[2]) && QueryTablebase(block, 2, Flip(side), &value)) {
        value = -value;
        valued = true;
      }
      if (valued) {
        if (value > best) {
          best = value, best_move = *m, ties = 0;
        } else if (value == best) {
          ties++;
        }
      }
      TakeBackMove(block, 1, *m, side);
    }
    if (!best_move) break;
    if (numbers && side && !first) {
      std::snprintf(piece, sizeof piece, " %d.", move_number);
      text += piece;
    }
    first = false;
    const char* san = MoveToSan(block, best_move, 1, side);
    text += ' ';
    text += san;
    const bool mate = text.find('#') != std::string::npos;
    if (legal > 1 && ties == 0 && !mate) text += '!';
    LineStep step{best_move, side, block->ply_status[1], 0, 0};
    PlayMoveAtPly(block, 1, best_move, side);
    step.key = block->hash_key_at_ply[1];
    step.pawn_key = block->pawn_hash_key_at_ply[1];
    steps.push_back(step);
    block->ply_status[1] = block->ply_status[2];
    side = Flip(side);
    if (side) move_number++;
    if (mate) break;
  }
  for (size_t i = steps.size(); i-- > 0;) {
    const LineStep& s = steps[i];
    block->ply_status[1] = s.status;
    block->hash_key_at_ply[1] = s.key;
    block->pawn_hash_key_at_ply[1] = s.pawn_key;
    TakeBackMove(block, 1, s.move, s.side);
  }
  block->ply_status[1] = block->ply_status[0];
  if (!steps.empty()) PrintInLines(text);
}

// "egtb": the first time (until tables are found) registers the files
// under tbpath and gives the block cache its memory; later, alone, prints
// the tablebase line of the current position, with a number limits the
// men probed (at most 5).
int CommandEgtb(SearchBlock* block) {
  if (!settings.tablebases_ready) {
    LevelPrint(kPrintGeneral, "EGTB access enabled\n");
    LevelPrint(kPrintGeneral, "using tbpath=%s\n", paths.tbpath);
    settings.tablebase_men = SetUpTablebases(paths.tbpath);
    LevelPrint(kPrintGeneral, "%d piece tablebase files found\n", settings.tablebase_men);
    if (tb_decoder_memory)
      LevelPrint(kPrintGeneral, "%dkb of RAM used for TB indices and decompression tables\n",
                 int((tb_decoder_memory + 1023) / 1024));
    if (settings.tablebase_men) {
      if (!settings.egtb_cache_buffer) {
        void* memory = uint64_t(settings.egtb_cache_size) <= SIZE_MAX
                           ? std::malloc(size_t(settings.egtb_cache_size))
                           : nullptr;
        if (!memory) {
          LevelPrint(kPrintGeneral, "ERROR  EGTB cache malloc failed\n");
          memory = std::malloc(kDefaultCacheSize);
          settings.egtb_cache_size = kDefaultCacheSize;
        }
        settings.egtb_cache_buffer = memory;
      }
      AssignCacheMemory(settings.egtb_cache_buffer, uint64_t(settings.egtb_cache_size));
      settings.tablebases_ready = 1;
    }
    return kCommandDone;
  }
  if (input.token_count > 1) {
    int men = std::atoi(input.tokens[1]);
    settings.tablebase_men = men < 0 ? 0 : men > 5 ? 5 : men;
    return kCommandDone;
  }
  PrintTablebaseMoves(block, game.wtm);
  return kCommandDone;
}

// "cache [size]": a new block of memory for the tablebase cache; the
// cached blocks are dropped. Without a size the current one is reported.
int CommandCache(SearchBlock*) {
  if (input.token_count > 1) {
    // A size that is no number, or too small for one block, would turn
    // the tables off: it is refused and the cache kept.
    int64_t size = 0;
    if (!ReadSizeArgument(input.tokens[1], &size)) {
      ReportSizeNotUnderstood(input.tokens[1]);
      return kCommandDone;
    }
    if (size < int64_t(kCacheBytesPerBlock)) {
      std::printf("ERROR.  Minimum cache size is %llu bytes (one block).\n",
                  (unsigned long long)kCacheBytesPerBlock);
      return kCommandDone;
    }
    void* memory = uint64_t(size) <= SIZE_MAX ? std::malloc(size_t(size ? size : 1)) : nullptr;
    if (!memory) {
      LevelPrint(0x82f, "ERROR:  unable to malloc specified cache size, using default\n");
      memory = std::malloc(kDefaultCacheSize);
      size = kDefaultCacheSize;
    }
    // The cache leaves the old memory before it is freed.
    AssignCacheMemory(memory, uint64_t(size));
    std::free(settings.egtb_cache_buffer);
    settings.egtb_cache_buffer = memory;
    settings.egtb_cache_size = size;
  }
  LevelPrint(kPrintGeneral, "EGTB cache memory = %s bytes.\n",
             FormatSize(uint64_t(settings.egtb_cache_size), 1));
  return kCommandDone;
}
