// Referee slave mode: "epdcomm" hands the program to a referee that sends
// EPD records with "refcom" commands over two named pipes; EPDCommHandler
// carries each out on the engine and on a referee game kept in the kit.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/hash_tables.h"
#include "engine/makemove.h"
#include "engine/movetext.h"
#include "engine/position.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "epd/bridge.h"
#include "epd/epd_commands.h"
#include "epd/epd_hooks.h"
#include "epd/glue_state.h"
#include "epd/kit_referee.h"
#include "epd/kit_san.h"

namespace {

// The longest move text a game-file record holds.
constexpr size_t kGameRecordText = kGameRecordSize - 1;

std::string SlaveFileName(const char* format) {
  char name[32];
  snprintf(name, sizeof name, format, static_cast<short>(getpid()));
  return name;
}

std::string HistoryFileName() { return SlaveFileName("h%05hd.pml"); }
std::string ConcludedGamesFileName() { return SlaveFileName("c%05hd.pgn"); }

void CloseHistoryFile() {
  if (epd_hooks.game_file()) fclose(epd_hooks.game_file());
  epd_hooks.set_game_file(nullptr);
  remove(HistoryFileName().c_str());
}

// Creates the history file afresh; it must not be there when it is made.
FILE* CreateHistoryFile() {
  std::string name = HistoryFileName();
  remove(name.c_str());
  int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "w+");
  if (!file) close(fd);
  return file;
}

std::unique_ptr<kit::EpdRecord> ReplyRecord(const char* refreq) {
  auto reply = std::make_unique<kit::EpdRecord>(kit::RecordFromPosition(epd_glue.kit.position));
  kit::SetOperation(reply.get(), "refreq", {refreq});
  return reply;
}

// Makes a move on both sides of the link: written to the history file,
// played on the root block and recorded in the referee game. The text is
// checked against the kit's legal moves and the engine's first; false when
// it names no legal move (nothing is changed then).
bool ApplyMove(const std::string& text) {
  if (!epd_glue.referee_game || text.size() > kGameRecordText) return false;
  kit::Move km;
  if (!kit::MatchMoveText(epd_glue.kit.position, text, &km)) return false;
  SearchBlock* root = RootBlock();
  PackedMove move = ParseMoveText(root, text.c_str(), 0, game.wtm, 1, 0);
  if (!move) move = ParseMoveText(root, kit::MoveToSan(epd_glue.kit.position, km).c_str(), 0, game.wtm, 1, 0);
  if (!move || MoveFrom(move) != km.from || MoveTo(move) != km.to) return false;
  epd_hooks.write_game_record(2 * game.move_number - game.wtm - 1, text.c_str());
  PlayMoveAtRoot(root, move, game.wtm);
  game.wtm ^= 1;
  if (game.wtm) game.move_number++;
  kit::RecordMove(epd_glue.referee_game.get(), km);
  kit::ExecuteMove(&epd_glue.kit, km);
  epd_glue.kit.history.clear();
  return true;
}

// "respond": the program searches and answers with its move.
std::unique_ptr<kit::EpdRecord> ProgramMove() {
  SearchBlock* root = RootBlock();
  modes.own_search_active = 1;
  game.ponder_move = 0;
  search.best_line.pathl = 0;
  search.best_line.found_depth = 0;
  root->ply_status[1] = root->ply_status[0];
  GlueSearch(game.wtm);
  modes.own_search_active = 0;
  auto reply = ReplyRecord("reply");
  PackedMove best = search.best_line.pathl > 1 ? search.best_line.moves[1] : 0;
  kit::Move km;
  // A search that found no move answers without one.
  if (!best || !KitMoveIsLegal(GlueMoveToKit(best))) return reply;
  std::string engine_text = MoveToSan(root, best, 0, game.wtm);
  if (!kit::MatchMoveText(epd_glue.kit.position, engine_text, &km)) km = GlueMoveToKit(best);
  std::string san = kit::MoveToSan(epd_glue.kit.position, km);
  epd_hooks.write_game_record(2 * game.move_number - game.wtm - 1, san.c_str());
  PlayMoveAtRoot(root, best, game.wtm);
  game.wtm ^= 1;
  if (game.wtm) game.move_number++;
  kit::SetOperation(reply.get(), "sm", {san});
  kit::RecordMove(epd_glue.referee_game.get(), km);
  kit::ExecuteMove(&epd_glue.kit, km);
  epd_glue.kit.history.clear();
  return reply;
}

void Disconnect() {
  CloseHistoryFile();
  epd_glue.referee_game.reset();
}

void ResetForRefereeGame() {
  epd_glue.kit = kit::Board();
  epd_glue.kit.position = kit::InitialPosition();
  settings.ponder = 0;
  game.ponder_move = 0;
  search.best_line.pathl = 0;
  search.best_line.found_depth = 0;
  SearchBlock* root = RootBlock();
  ResetToStartPosition(root);
  // The referee's games start from the initial position, whatever the
  // program's own start position was.
  GlueSyncEngineFromKit();
  WipeHashTables();
  game.wtm = 1;
  game.move_number = 1;
  CloseHistoryFile();
  epd_hooks.set_game_file(CreateHistoryFile());
  epd_hooks.clear_game_records();
  if (!epd_hooks.game_file()) printf("Can't create %s.\n", HistoryFileName().c_str());
  epd_glue.referee_game = std::make_unique<kit::Game>(kit::NewGame());
}

}  // namespace

std::unique_ptr<kit::EpdRecord> EPDCommHandler(const kit::EpdRecord& record, int* flag) {
  std::string command = kit::RefcomCommand(record);
  std::unique_ptr<kit::EpdRecord> reply;
  if (command == "conclude") {
    if (!epd_glue.referee_game) {
      *flag = 0;
    } else {
      std::string pgn = kit::GamePgn(*epd_glue.referee_game);
      FILE* file = fopen(ConcludedGamesFileName().c_str(), "a");
      if (!file) {
        *flag = 0;
      } else {
        fputs(pgn.c_str(), file);
        if (fclose(file) != 0) *flag = 0;
      }
      Disconnect();
    }
  } else if (command == "disconnect") {
    Disconnect();
  } else if (command == "execute") {
    const std::string* move = kit::FirstOperand(record, "sm");
    if (!move || !ApplyMove(*move)) reply = ReplyRecord("fault");
  } else if (command == "fault") {
    printf("EPDCommHandler: refcom fault\n");
    *flag = 0;
  } else if (command == "inform") {
    if (epd_glue.referee_game) {
      if (const kit::Operation* ptp = kit::FindOperation(record, "ptp"))
        for (size_t i = 0; i + 1 < ptp->operands.size(); i += 2)
          kit::SetTag(epd_glue.referee_game.get(), ptp->operands[i].text, ptp->operands[i + 1].text);
      const std::string* result = kit::TagValue(*epd_glue.referee_game, "Result");
      int code = result ? kit::ResultCodeOfText(*result) : kit::kUnknownResult;
      if (code >= 0) epd_glue.referee_game->result = code;
    }
  } else if (command == "respond") {
    const std::string* move = kit::FirstOperand(record, "sm");
    if (!epd_glue.referee_game || (move && !ApplyMove(*move))) {
      reply = ReplyRecord("fault");
    } else {
      std::vector<kit::Move> moves;
      if (kit::GenerateLegalMoves(epd_glue.kit.position, &moves) == 0)
        reply = ReplyRecord("reply");
      else
        reply = ProgramMove();
    }
  } else if (command == "reset") {
    ResetForRefereeGame();
  } else {
    *flag = 0;
  }
  if (!*flag) reply.reset();
  return reply;
}

// The referee's games are played on the root block and recorded in a
// history file of their own; the game in progress comes back afterwards.
int CommandEpdcomm() {
  epd_hooks.save_game(RootBlock(), kEpdRefereeGame);
  std::unique_ptr<kit::Game> saved_game = std::move(epd_glue.glue_game);
  FILE* saved_game_file = epd_hooks.game_file();
  epd_hooks.set_game_file(nullptr);
  GlueWriteLine("Duplex slave mode begin");
  GlueSyncKitFromEngine();
  auto sign_on = ReplyRecord("sign_on");
  int flag = kit::RunRefereeLoop(epd_glue.tokens[1], *sign_on, EPDCommHandler);
  GlueWriteLine("Duplex slave mode end");
  Disconnect();
  epd_glue.glue_game = std::move(saved_game);
  epd_hooks.set_game_file(saved_game_file);
  epd_hooks.restore_game(RootBlock(), kEpdRefereeGame);
  return flag;
}
