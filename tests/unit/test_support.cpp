/*
 * Puts the engine's global state in order for tests, in layers. Board tables are built once, the
 * root block in thread_pool.split_blocks[0] is cleared on each request, and a full search adds
 * hash tables and thread blocks. PrepareSearchForTests comes first, then SetUpSearchPosition and
 * SearchRootToDepth.
 */
#include "test_support.h"

#include <cstring>

#include "engine/driver.h"
#include "engine/hash_tables.h"
#include "engine/position.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "engine/timecontrol.h"
#include "eval/eval.h"

void BuildEngineTablesForTests() {
  static bool built = false;
  if (built) return;
  BuildBoardTables();
  built = true;
}

std::string TestDataPath(const std::string& relative) {
  return std::string(ZABREL_TESTDATA) + "/" + relative;
}

SearchBlock* FreshRootBlock() {
  BuildEngineTablesForTests();
  // Allocated once and kept, so pointers from earlier calls stay valid but see their block reset.
  if (!thread_pool.split_blocks[0]) thread_pool.split_blocks[0] = new SearchBlock();
  SearchBlock* block = thread_pool.split_blocks[0];
  ClearSplitBlock(block);
  block->list_end[0] = block->list_end[1] = block->move_buffer;
  game.start_fen[0] = 0;
  ResetToStartPosition(block);
  ClearKillersAndRepetitions();
  return block;
}

int SetUpFen(SearchBlock* block, const char* fen) { return ParseFenText(block, fen, 0); }

SearchBlock* PrepareSearchForTests() {
  static bool ready = false;
  SearchBlock* root = FreshRootBlock();
  // Only the one-time work is skipped later. The root fields and the hash wipe below are repeated,
  // because FreshRootBlock has just cleared the block.
  if (!ready) {
    SetUpThreadAttributes();
    if (!tables.transposition_base) AllocateHashTables();
    AllocateThreadBlocks(0);
    BuildKingSafetyTable();
    ready = true;
  }
  root->in_use = 1;
  root->split_ply = 1;
  WipeHashTables();
  return root;
}

int SetUpSearchPosition(SearchBlock* root, const char* fen) {
  root->list_end[0] = root->list_end[1] = root->move_buffer;
  const int status = ParseFenText(root, fen, 0);
  memset(root->killer_moves, 0, sizeof root->killer_moves);
  WipeHashTables();
  // These results live in a global and would otherwise carry over from the previous search.
  search.best_line = {};
  search.search_outcome_score = 0;
  search.last_mate_score = 0;
  return status;
}

int SearchRootToDepth(int wtm, int depth) {
  clocks.depth_limit = depth;
  SearchRequest request;
  request.wtm = wtm;
  return SearchDriver(request);
}
