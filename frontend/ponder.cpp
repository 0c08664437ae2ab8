// Pondering: while the opponent thinks, the program guesses the reply,
// plays it on the root block and searches its own answer. The input polling
// of the search recognises the opponent's real move: the predicted one
// turns the ponder search into the program's own search.
#include "frontend/ponder.h"

#include <cstdio>
#include <cstring>

#include "engine/attacks.h"
#include "engine/driver.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "engine/timecontrol.h"
#include "engine/tt.h"
#include "frontend/game_flow.h"
#include "frontend/search_input.h"

namespace {

constexpr int kShortestPonderTime = 20;  // centiseconds of a useful search for a move
// A probe depth beyond every stored draft: only the entry's move is taken.
constexpr int kMoveOnlyDepth = 1 << 20;

void ReportIllegal(int source, PackedMove move, bool with_line) {
  LevelPrint(kPrintAlways, "ERROR.  ponder_move is illegal (%d).\n", source);
  if (with_line) LevelPrint(kPrintAlways, "ERROR.  PV pathl=%d\n", search.best_line.pathl);
  if (source != 3) LevelPrint(kPrintAlways, "ERROR.  move=%d  %x\n", int(move), unsigned(move));
}

// Step 5: a short search for the opponent's best move.
PackedMove SearchForPonderMove(SearchBlock* root, int wtm) {
  TimeAllocate(root, kSearchFindPonderMove);
  if (clocks.time_target < kShortestPonderTime) return 0;
  search.finding_ponder_move = 1;
  LevelPrint(kPrintGeneral, "              puzzling over a move to ponder.\n");
  std::memset(root->killer_moves, 0, sizeof root->killer_moves);
  // The driver takes the searched side for the program's: it is not.
  const int program_side = game.program_side;
  SearchRequest request;
  request.wtm = wtm;
  request.kind = kSearchFindPonderMove;
  request.previous_line = PreviousLine::kForgotten;
  SearchDriver(request);
  game.program_side = program_side;
  std::memset(root->killer_moves, 0, sizeof root->killer_moves);
  search.finding_ponder_move = 0;
  const PvRecord& line = root->pv[0];
  if (line.pathl < 2 || !line.moves[1]) return 0;
  const PackedMove move = line.moves[1];
  // The line after the predicted move is the program's, for its search.
  for (int i = 1; i + 1 < line.pathl && i + 1 < kPlyArray; i++) search.best_line.moves[i] = line.moves[i + 1];
  search.best_line.pathl = uint8_t(line.pathl - 1);
  search.best_line.found_depth = 0;
  if (!IsLegalRootMove(root, 0, wtm, move)) {
    ReportIllegal(3, move, true);
    return 0;
  }
  return move;
}

// Step 7: the opponent's legal moves, for the move parser while pondering.
void ListOpponentMoves(SearchBlock* root, int wtm) {
  static_assert(kScratchMoveSize >= kMaxMovesPerPosition, "the scratch list holds any list of moves");
  scratch_move_count = int(ListLegalMoves(root, 0, wtm, scratch_moves) - scratch_moves);
}

}  // namespace

void PlayPredictedMove(SearchBlock* root, PackedMove move, int wtm, PredictedMoveUndo* undo) {
  undo->repetition_count = root->repetition_count[wtm];
  memcpy(undo->repetition_keys, root->repetition_keys[wtm], sizeof undo->repetition_keys);
  RecordRepetitionKey(root, wtm);
  PlayMoveAtPly(root, 0, move, wtm);
}

void TakeBackPredictedMove(SearchBlock* root, PackedMove move, int wtm, const PredictedMoveUndo& undo) {
  TakeBackMove(root, 0, move, wtm);
  root->repetition_count[wtm] = undo.repetition_count;
  memcpy(root->repetition_keys[wtm], undo.repetition_keys, sizeof undo.repetition_keys);
}

int PonderOpponentMove(int wtm) {
  SearchBlock* root = RootBlock();
  // Step 1: no pondering when input that the search cannot look at (piped
  // console input, an "input" file, batch mode) could never end it.
  if (!settings.ponder || game.force_mode || game.game_over || !InputCanStopSearch() || InputPending())
    return 0;
  // Step 2: the move number to restore, and no hint yet.
  const int move_number = game.move_number;
  snprintf(game.hint_text, sizeof game.hint_text, "none");
  // Step 3: the move kept from the last search.
  if (game.ponder_move && !IsLegalRootMove(root, 0, wtm, game.ponder_move)) {
    ReportIllegal(1, game.ponder_move, true);
    game.ponder_move = 0;
  }
  // Step 4: the transposition table's move.
  if (!game.ponder_move) {
    int value = 0;
    ProbeTransposition(root, 0, kMoveOnlyDepth, wtm, -999999, 999999, &value);
    const PackedMove move = root->tt_move[0];
    if (move && !IsLegalRootMove(root, 0, wtm, move)) {
      ReportIllegal(2, move, false);
    } else {
      game.ponder_move = move;
    }
  }
  // Step 5: a short search.
  if (!game.ponder_move) game.ponder_move = SearchForPonderMove(root, wtm);
  if (!game.ponder_move) return 0;
  // Step 6: announce the predicted move and keep it as the hint.
  const PackedMove move = game.ponder_move;
  const char* san = MoveToSan(root, move, 0, wtm);
  LevelPrint(kPrintGeneral, wtm ? "White(%d): %s [pondering]\n" : "Black(%d): %s [pondering]\n", move_number,
             san);
  snprintf(game.hint_text, sizeof game.hint_text, "%s", san);
  game.hint_position_key = root->position.hash_key;
  if (settings.post_mode) {
    printf("Hint: %s\n", san);
    fflush(stdout);
  }
  // Step 7: the opponent's legal moves, for reading his reply.
  ListOpponentMoves(root, wtm);
  // Step 8: play the predicted move and enter pondering.
  PredictedMoveUndo undo;
  PlayPredictedMove(root, move, wtm, &undo);
  const PackedMove last_move = search.last_move;
  search.last_move = move;
  if (settings.kibitz_level) snprintf(search.pv_text, sizeof search.pv_text, "n/a");
  modes.pondering = 1;
  if (!wtm) game.move_number++;
  // Step 9: search the position after it.
  game_flow.search_interrupt = 0;
  SearchRequest request;
  request.wtm = Flip(wtm);
  request.copy_root_status = false;
  request.own_search = OwnSearch::kNotOwn;
  game_flow.ponder_search_value = SearchDriver(request);
  // Step 10: take the predicted move back and leave pondering.
  game.move_number = move_number;
  search.last_move = last_move;
  modes.pondering = 0;
  TakeBackPredictedMove(root, move, wtm, undo);
  // Step 11: the result carries the interruption; the program's own search
  // that follows starts without it.
  const int interrupt = game_flow.search_interrupt;
  game_flow.search_interrupt = 0;
  if (interrupt == 1) return 1;
  if (interrupt == 2) return 3;
  if (interrupt == 3) return 4;
  return 2;
}
