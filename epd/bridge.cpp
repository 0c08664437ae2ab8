// The engine bridge of the EPD commands.
#include "epd/bridge.h"

#include <algorithm>

#include "engine/driver.h"
#include "engine/position.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "epd/epd_hooks.h"
#include "epd/glue_state.h"
#include "epd/kit_epd.h"
#include "epd/kit_san.h"

namespace {

// Carries positions, moves and scores between the engine and the kit, and runs engine work for the
// EPD commands. The kit side is the shared epd_glue.kit; the engine side is the root block with
// the game and search state. A usual round checks a kit position, copies it to the engine,
// searches, and reads the result back. Move conversion looks at the kit's board, so the kit must
// hold the position the move belongs to before the move is converted.
constexpr int kHalfmoveClockLimit = 100;

int KitCastlingOfRights(int rights, int short_bit, int long_bit) {
  switch (rights) {
    case 1:
      return short_bit;
    case 2:
      return long_bit;
    case 3:
      return short_bit | long_bit;
    default:
      return 0;  // none, or castled
  }
}

}  // namespace

int GlueColourToKit(int wtm) { return wtm == 1 ? kit::kWhite : kit::kBlack; }
int GlueColourToEngine(int colour) { return colour == kit::kWhite ? 1 : 0; }

// The engine signs its pieces, while the kit numbers them 0 to 11 with white first: a white knight
// 2 becomes 1 and a black knight -2 becomes 7. GluePieceToEngine is the exact inverse, and both
// map anything out of range to their empty value.
int GluePieceToKit(int piece) {
  if (piece >= 1 && piece <= 6) return piece - 1;
  if (piece <= -1 && piece >= -6) return -piece + 5;
  return kit::kEmpty;
}

int GluePieceToEngine(int code) {
  if (code >= 0 && code <= 5) return code + 1;
  if (code >= 6 && code <= 11) return -(code - 5);
  return 0;
}

int GlueScoreToKit(int v) {
  // Integer division drops the odd half-move: 32765 and 32766 both give 32766, a mate in one. On
  // the losing side -32765 and -32766 both give -32765, while -32767, mated on the spot, stays as
  // it is.
  if (v > kNearMateBound) return kMateValue - 2 * ((kMateValue - v) / 2);
  if (v < -kNearMateBound) return 2 * ((v + kMateValue) / 2) + kMatedAtRoot;
  return v;
}

kit::Move GlueMoveToKit(PackedMove move) {
  const kit::Position& p = epd_glue.kit.position;
  kit::Move m;
  m.flags = 0;
  m.from = uint16_t(MoveFrom(move));
  m.to = uint16_t(MoveTo(move));
  // Both men are read from the kit's board, not from the packed move, so a kit that is out of step
  // with the engine gives wrong codes here.
  m.piece = uint16_t(p.board[m.from]);
  m.captured = uint16_t(p.board[m.to]);
  if ((m.piece == kit::kWK && m.from == 4 && m.to == 6) ||
      (m.piece == kit::kBK && m.from == 60 && m.to == 62)) {
    m.kind = kit::kCastleShort;
  } else if ((m.piece == kit::kWK && m.from == 4 && m.to == 2) ||
             (m.piece == kit::kBK && m.from == 60 && m.to == 58)) {
    m.kind = kit::kCastleLong;
  } else if ((m.piece == kit::kWP || m.piece == kit::kBP) && m.to == p.ep_square) {
    m.kind = kit::kEnPassant;
    // The destination square is empty in an en passant capture, so the code read from the board
    // above has to be replaced by the enemy pawn.
    m.captured = uint16_t(m.piece == kit::kWP ? kit::kBP : kit::kWP);
  } else {
    switch (MovePromote(move)) {
      case kKnight:
        m.kind = kit::kPromoteKnight;
        break;
      case kBishop:
        m.kind = kit::kPromoteBishop;
        break;
      case kRook:
        m.kind = kit::kPromoteRook;
        break;
      case kQueen:
        m.kind = kit::kPromoteQueen;
        break;
      default:
        m.kind = kit::kNormal;
        break;
    }
  }
  return m;
}

void GlueSyncKitFromBlock(const SearchBlock* block, int wtm) {
  kit::Position p;
  for (int s = 0; s < 64; s++) p.board[s] = int8_t(GluePieceToKit(block->position.board[s]));
  p.active = GlueColourToKit(wtm);
  const PlyStatus& status = block->ply_status[0];
  p.castling = KitCastlingOfRights(status.castle_rights[kWhite], kit::kWhiteShort, kit::kWhiteLong) |
               KitCastlingOfRights(status.castle_rights[kBlack], kit::kBlackShort, kit::kBlackLong);
  // The engine's 0 for "none" is also the number of a1, which can't be an en passant square, so no
  // real square is lost.
  p.ep_square = status.ep_square ? status.ep_square : kit::kNoEnPassant;
  p.halfmove_clock = status.halfmove_clock;
  p.fullmove_number = game.move_number;
  kit::NormalizePosition(&p);
  epd_glue.kit.position = p;
  // Moves recorded for the previous position do not lead to this one, so they can't be kept for
  // retracting.
  epd_glue.kit.history.clear();
}

void GlueSyncKitFromEngine() { GlueSyncKitFromBlock(RootBlock(), game.wtm); }

int GlueKitPositionAcceptable() {
  const kit::Position& p = epd_glue.kit.position;
  std::string fault = kit::PositionFault(p);
  if (!fault.empty()) {
    printf("The position is refused: %s.\n", fault.c_str());
    return 0;
  }
  // The engine's own set-up checks, on a block of their own.
  static std::unique_ptr<SearchBlock> scratch;
  if (!scratch) scratch.reset(new SearchBlock());
  SearchBlock* block = scratch.get();
  for (int s = 0; s < 64; s++) block->position.board[s] = int8_t(GluePieceToEngine(p.board[s]));
  // With a cleared status the engine's checks see just the men and the side to move; castling
  // rights, en passant square and clock are not passed to them.
  block->ply_status[0] = {};
  RebuildDerivedState(block);
  int saved_wtm = game.wtm;
  // CheckPositionLegality is given no side to move as an argument, so the kit's side is lent to it
  // through game.wtm and the old value is put back straight after.
  game.wtm = GlueColourToEngine(p.active);
  int illegal = CheckPositionLegality(block);
  game.wtm = saved_wtm;
  if (illegal) printf("The position is refused by the engine's set-up checks.\n");
  return !illegal;
}

void GlueSyncEngineFromKit() {
  SearchBlock* root = RootBlock();
  const kit::Position& p = epd_glue.kit.position;
  for (int s = 0; s < 64; s++) root->position.board[s] = int8_t(GluePieceToEngine(p.board[s]));
  game.wtm = GlueColourToEngine(p.active);
  PlyStatus& status = root->ply_status[0];
  status.castle_rights[kWhite] =
      int8_t(((p.castling & kit::kWhiteShort) ? 1 : 0) + ((p.castling & kit::kWhiteLong) ? 2 : 0));
  status.castle_rights[kBlack] =
      int8_t(((p.castling & kit::kBlackShort) ? 1 : 0) + ((p.castling & kit::kBlackLong) ? 2 : 0));
  // The clock is capped before it is narrowed to eight bits: 300 would otherwise wrap to 44 and
  // look like a recent capture or pawn move.
  status.halfmove_clock = uint8_t(std::min(p.halfmove_clock, kHalfmoveClockLimit));
  status.ep_square = uint8_t(p.ep_square == kit::kNoEnPassant ? 0 : p.ep_square);
  game.move_number = std::clamp(p.fullmove_number, 1, kMoveNumberMax);
  // Bitboards, keys and counts are derived from the board, so this has to follow the loop that
  // fills it. The resets below drop what the previous position left behind, such as killers, the
  // ponder move and the best line.
  RebuildDerivedState(root);
  root->repetition_count[0] = root->repetition_count[1] = 0;
  search.own_moves_since_book = 0;
  search.last_mate_score = 0;
  for (KillerPair& pair : root->killer_moves) pair = {};
  game.ponder_move = 0;
  search.best_line.pathl = 0;
  search.best_line.found_depth = 0;
  game.game_over = 0;
}

// Replays the records from the initial position on the shared kit board, which is therefore left
// at the end of the game, or where a failing record stopped it. Tags and result are taken from
// glue_game; *text is written on success alone.
int GlueGamePGN(std::string* text) {
  epd_glue.kit = kit::Board();
  epd_glue.kit.position = kit::InitialPosition();
  kit::Game replay = kit::NewGame();
  if (epd_glue.glue_game) {
    replay.tags = epd_glue.glue_game->tags;
    replay.result = epd_glue.glue_game->result;
  }
  if (!epd_hooks.game_file()) return 0;
  // The records of the current game (the file may hold more, left from an
  // earlier and longer line).
  const int records = epd_hooks.next_game_record_index();
  for (int k = 0; k < records; k++) {
    char word[kGameRecordSize + 8];
    kit::Move m;
    if (!epd_hooks.read_game_record(k, word) || !kit::MatchMoveText(epd_glue.kit.position, word, &m))
      return 0;
    kit::RecordMove(&replay, m);
    kit::ExecuteMove(&epd_glue.kit, m);
    epd_glue.kit.history.clear();
  }
  *text = kit::GamePgn(replay);
  return 1;
}

int GlueSetUpEngineFromKit() {
  // The four fields hold the men, side to move, castling rights and en passant square, so the
  // kit's halfmove clock and move number do not reach the engine this way.
  const std::string fen = kit::FourFields(epd_glue.kit.position);
  return epd_hooks.set_up_fen_text(RootBlock(), fen.c_str()) == kSetUpAccepted;
}

int KitMoveIsLegal(const kit::Move& move) {
  std::vector<kit::Move> moves;
  kit::GenerateLegalMoves(epd_glue.kit.position, &moves);
  for (const kit::Move& m : moves)
    if (kit::SameMove(m, move)) return 1;
  return 0;
}

int GlueSearch(int side) {
  std::vector<kit::Move> moves;
  kit::GenerateLegalMoves(epd_glue.kit.position, &moves);
  // The kit is put back after the search, so the caller can convert the resulting moves against
  // the position it asked about.
  kit::Board kept = epd_glue.kit;
  SearchRequest request;
  request.wtm = side;
  // Since the root status is not copied, callers set ply_status[1] from ply_status[0] before they
  // call.
  request.copy_root_status = false;
  int value = SearchDriver(request);
  epd_glue.kit = kept;
  SearchBlock* root = RootBlock();
  search.best_line = root->pv[0];
  search.search_outcome_score = value;
  return value;
}
