// The game record commands: reading a game ("read", "reada"), picking a
// titled position out of a file ("load"), writing the game as PGN
// ("savegame") and the position as a command line ("savepos"), the PGN tags
// ("tags", "pgn") and the list of moves played ("history").
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "engine/makemove.h"
#include "engine/movetext.h"
#include "engine/paths.h"
#include "engine/position.h"
#include "engine/search_block.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "frontend/commands.h"
#include "frontend/game_flow.h"
#include "frontend/game_snapshot.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/logfiles.h"
#include "frontend/pgn.h"

namespace {

// The position as FEN text: placement, side to move (`wtm`), castling
// rights and the en-passant square (no move counters).
void WritePositionText(const SearchBlock* block, int wtm, char* text, size_t size) {
  static constexpr char kPieceLetters[] = "kqrbnp.PNBRQK";
  size_t used = 0;
  auto put = [&](char c) {
    if (used + 1 < size) text[used++] = c;
  };
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      int code = block->position.board[rank * 8 + file];
      if (code == 0) {
        empty++;
        continue;
      }
      if (empty) put(char('0' + empty));
      empty = 0;
      put(kPieceLetters[code + 6]);
    }
    if (empty) put(char('0' + empty));
    if (rank) put('/');
  }
  put(' ');
  put(wtm ? 'w' : 'b');
  put(' ');
  const PlyStatus& status = block->ply_status[0];
  int white = status.castle_rights[1] > 0 ? status.castle_rights[1] : 0;
  int black = status.castle_rights[0] > 0 ? status.castle_rights[0] : 0;
  if (white & 1) put('K');
  if (white & 2) put('Q');
  if (black & 1) put('k');
  if (black & 2) put('q');
  if (!white && !black) {
    put(' ');
    put('-');
  }
  put(' ');
  if (status.ep_square) {
    put(char('a' + (status.ep_square & 7)));
    put(char('1' + (status.ep_square >> 3)));
  } else {
    put('-');
  }
  text[used] = 0;
}

// Closes a file written by a save command; false (with the message) when
// any write to it or the close failed.
bool CloseSavedFile(FILE* file, const char* name) {
  bool written = fflush(file) == 0 && !ferror(file);
  int error = errno;
  if (fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) printf("ERROR.  writing %s failed (%s).\n", name, strerror(error));
  return written;
}

}  // namespace

// "savepos": standard output, "*" (the game's start position) or a file.
int CommandSavepos(SearchBlock* block) {
  char fen[kTextSize];
  WritePositionText(block, game.wtm, fen, sizeof fen);
  if (input.token_count > 1 && strcmp(input.tokens[1], "*") == 0) {
    snprintf(game.start_fen, sizeof game.start_fen, "%s", fen);
    return kCommandDone;
  }
  if (input.token_count < 2) {
    printf("setboard %s\n", fen);
    printf("FEN save complete.\n");
    fflush(stdout);
    return kCommandDone;
  }
  if (FileNameTokenRefused(1)) return kCommandDone;
  FILE* file = fopen(input.tokens[1], "w");
  if (!file) {
    printf("unable to open %s for write.\n", input.tokens[1]);
    fflush(stdout);
    return kCommandDone;
  }
  fprintf(file, "setboard %s\nexit\n", fen);
  if (CloseSavedFile(file, input.tokens[1])) printf("FEN save complete.\n");
  fflush(stdout);
  return kCommandDone;
}

void WriteTagPair(FILE* out, const char* name, const char* value) {
  fprintf(out, "[%s \"", name);
  for (const char* c = value; *c; c++) {
    if (*c == '"' || *c == '\\') fputc('\\', out);
    fputc(*c, out);
  }
  fprintf(out, "\"]\n");
}

namespace {

// The game-file records of the current game: 0 to last_record. They count
// from the game's start, whatever move number "mn" shows.
int LastGameRecord() { return NextGameRecordIndex() - 1; }

bool RecordIsPass(int index) {
  char word[kTextSize];
  return ReadGameRecord(index, word) && strcmp(word, "pass") == 0;
}

// The tag pairs: the Seven Tag Roster in its order (the date is today's),
// then the ratings.
void WriteTags(FILE* out) {
  time_t now = time(nullptr);
  struct tm local = {};
  localtime_r(&now, &local);
  char date[32];
  snprintf(date, sizeof date, "%4d.%02d.%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  WriteTagPair(out, "Event", players.pgn_event);
  WriteTagPair(out, "Site", players.pgn_site);
  WriteTagPair(out, "Date", date);
  WriteTagPair(out, "Round", players.pgn_round);
  WriteTagPair(out, "White", players.white_player_name);
  WriteTagPair(out, "Black", players.black_player_name);
  WriteTagPair(out, "Result", game.game_result_text);
  WriteTagPair(out, "WhiteElo", players.white_player_elo);
  WriteTagPair(out, "BlackElo", players.black_player_elo);
}

// A full FEN from the four fields of `stored` (placement, side, castling
// and en-passant, written one blank apart) and the two move clocks.
void FullFen(const char* stored, int halfmove_clock, int fullmove_number, char* fen, size_t size) {
  char fields[4][kTextSize] = {"", "w", "-", "-"};
  const char* p = stored;
  for (int i = 0; i < 4; i++) {
    while (*p == ' ') p++;
    if (!*p) break;
    size_t length = strcspn(p, " ");
    if (length >= kTextSize) length = kTextSize - 1;
    memcpy(fields[i], p, length);
    fields[i][length] = 0;
    p += strcspn(p, " ");
  }
  snprintf(fen, size, "%s %s %s %s %d %d", fields[0], fields[1], fields[2], fields[3], halfmove_clock,
           fullmove_number);
}

// Movetext in lines of about 60 characters: a line is written once a word
// brings it to 60 characters or more.
struct MovetextLines {
  FILE* out;
  char line[256] = "";
  size_t used = 0;

  // A move number keeps its move on its line (`may_end_line` false).
  void Add(const char* word, bool may_end_line = true) {
    used += size_t(snprintf(line + used, sizeof line - used, "%s ", word));
    if (used >= sizeof line) used = sizeof line - 1;  // words are short: records, numbers
    if (may_end_line && used >= 60) {
      fprintf(out, "%s\n", line);
      used = 0;
      line[0] = 0;
    }
  }
  // Records first to last, each white half-move after its number, and the
  // number with dots before a first record that is black's.
  void AddRecords(int first, int last) {
    char number[16];
    if (first % 2 == 1 && first <= last) {
      snprintf(number, sizeof number, "%d...", first / 2 + 1);
      Add(number, false);
    }
    for (int k = first; k <= last; k++) {
      char word[kTextSize];
      if (!ReadGameRecord(k, word)) break;
      if (k % 2 == 0) {
        snprintf(number, sizeof number, "%d.", k / 2 + 1);
        Add(number, false);
      }
      Add(word);
    }
  }
};

// The last "pass" record after the game's first record (a pass there is
// the set-up's, for a game that begins with black to move); -1 for none.
int LastPassAfterStart() {
  for (int k = LastGameRecord(); k > 0; k--)
    if (RecordIsPass(k)) return k;
  return -1;
}

// The full FEN of the position after records 0 to `count` - 1, with the
// side that moves after them, replayed on a block of its own from the
// game's start position. After a pass no pawn can be taken en passant.
// False when a record does not replay.
bool FenAfterRecords(int count, char* fen, size_t size) {
  static std::unique_ptr<SearchBlock> scratch;
  if (!scratch) scratch.reset(new SearchBlock());
  SearchBlock* block = scratch.get();
  const int game_wtm = game.wtm;  // reading the start position sets the side to move
  ResetToStartPosition(block);
  game.wtm = game_wtm;
  DropCastlingIfForbidden(block);
  int side = 1;
  for (int k = 0; k < count; k++) {
    char word[kTextSize];
    if (!ReadGameRecord(k, word)) return false;
    if (strcmp(word, "pass") != 0) {
      const PackedMove move = ParseMoveText(block, word, 0, side, 1, 0);
      if (!move) return false;
      PlayMoveAtRoot(block, move, side);
    }
    side = Flip(side);
  }
  block->ply_status[0].ep_square = 0;
  char fields[kTextSize];
  WritePositionText(block, side, fields, sizeof fields);
  FullFen(fields, block->ply_status[0].halfmove_clock, count / 2 + 1, fen, size);
  return true;
}

// The game as PGN: tags, the start position when it is not the normal one
// with white to move, and the movetext in lines of about 60 characters,
// ending with the result. PGN has no passes: a game whose record holds one
// after its start is written from the position after the last pass, with
// the moves before it in a comment.
void WritePgnGame(FILE* out) {
  WriteTags(out);
  const int last = LastGameRecord();
  const int last_pass = LastPassAfterStart();
  char fen[4 * kTextSize + 16];
  if (last_pass > 0 && FenAfterRecords(last_pass + 1, fen, sizeof fen)) {
    WriteTagPair(out, "FEN", fen);
    WriteTagPair(out, "SetUp", "1");
    fprintf(out, "\n");
    MovetextLines lines{out};
    lines.Add("{earlier moves:", false);
    lines.AddRecords(0, last_pass);
    lines.Add("}");
    lines.AddRecords(last_pass + 1, last);
    fprintf(out, "%s%s\n", lines.line, game.game_result_text);
    return;
  }
  const bool starts_with_pass = RecordIsPass(0);
  if (game.start_fen[0] || starts_with_pass) {
    FullFen(game.start_fen[0] ? game.start_fen : "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", 0, 1,
            fen, sizeof fen);
    WriteTagPair(out, "FEN", fen);
    WriteTagPair(out, "SetUp", "1");
  }
  fprintf(out, "\n");
  MovetextLines lines{out};
  lines.AddRecords(starts_with_pass ? 1 : 0, last);
  fprintf(out, "%s%s\n", lines.line, game.game_result_text);
}

// The value of "pgn <tag> <value ...>": the rest of the line after the tag
// word as it was typed (blanks, '/' and ';' kept), without the blanks
// around it.
void RestOfLineAfterTag(char* value, size_t size) {
  const char* p = input.command_buffer;
  for (int word = 0; word < 2; word++) {
    p += strspn(p, kFenDelimiters);
    p += strcspn(p, kFenDelimiters);
  }
  p += strspn(p, " \t=");
  snprintf(value, size, "%s", p);
  size_t length = strlen(value);
  while (length > 0 && (value[length - 1] == ' ' || value[length - 1] == '\t')) value[--length] = 0;
}

// Makes one move of a game being read and records it.
void PlayReadMove(SearchBlock* block, PackedMove move, bool at_console) {
  const char* san = MoveToSan(block, move, 0, game.wtm);
  if (at_console) {
    printf("%s ", san);
    if (!game.wtm && game.move_number % 8 == 0) printf("\n");
  }
  WriteGameRecord(NextGameRecordIndex(), san);
  PlayMoveAtRoot(block, move, game.wtm);
  UpdateClocksAfterMove(0, game.wtm);
  if (!game.wtm) game.move_number++;
  game.wtm = Flip(game.wtm);
}

}  // namespace

// "read [file]" and "reada [file]": a game from a PGN file, or moves typed
// at the console until "exit". "read" starts the game afresh, "reada"
// appends to it. A file's game ends at its result or where the next game's
// tags begin.
int CommandRead(SearchBlock* block) {
  bool append = strcmp(input.tokens[0], "reada") == 0;
  SplitCommandBuffer(" \t=");
  FILE* file = nullptr;
  if (input.token_count > 1) {
    if (FileNameTokenRefused(1)) return kCommandDone;
    file = OpenRegularFileForReading(input.tokens[1]);
    if (!file) {
      fflush(stdout);
      return kCommandDone;
    }
  } else {
    printf("type \"exit\" to terminate.\n");
  }
  // A game whose FEN tag cannot be set up is not read: the game in
  // progress comes back.
  static SavedGame in_progress;
  SaveGame(block, in_progress);
  game.ponder_move = 0;
  ForgetKeptLine();
  if (!append) {
    // A PGN game without a FEN tag starts from the normal initial position,
    // and its tags from the defaults.
    if (file) {
      game.start_fen[0] = 0;
      StartReadGameTags();
    }
    // The game read has the result its Result tag gives, or none.
    ClearGameResult();
    game.record_move_offset = 0;
    ResetToStartPosition(block);
    ClearKillersAndRepetitions();
    clocks.moves_to_control[0] = clocks.moves_to_control[1] = clocks.primary_control_moves;
    // A start position with black to move begins its records with white's
    // pass, as every set-up position does.
    bool black_first = !game.wtm;
    game.wtm = 1;
    game.move_number = 1;
    if (black_first) SwitchSideWithPass();
  }
  FILE* stream = file ? file : stdin;
  bool at_console = !file && ReadingStandardInput();
  auto prompt = [&] {
    if (!at_console || !PgnLineUsedUp()) return;
    printf(game.wtm ? "read.White(%d): " : "read.Black(%d): ", game.move_number);
    fflush(stdout);
  };
  ScanPgn(nullptr, kPgnMainLine);
  pgn_scan.one_game = 1;
  int result;
  do {
    prompt();
    result = ScanPgn(stream, kPgnMainLine);
    if (pgn_scan.game_refused) {
      RestoreGame(block, in_progress);
      printf("nothing read, the game in progress is kept.\n");
      if (file) fclose(file);
      fflush(stdout);
      return kCommandDone;
    }
  } while (result == kPgnTagLine);
  if (result == kPgnEnd) {
    if (file) fclose(file);
    return kCommandDone;
  }
  for (;;) {
    if (strcmp(input.command_buffer, "exit") == 0 || IsPgnResult(input.command_buffer)) break;
    int move = NextPgnMove(block, input.command_buffer, 0, game.wtm);
    if (move > 0)
      PlayReadMove(block, PackedMove(move), at_console);
    else
      printf("illegal move.\n");
    prompt();
    result = ScanPgn(stream, kPgnMainLine);
    // The next game's tags end this one.
    if (result == kPgnEnd || result == kPgnTagLine) break;
  }
  search.own_moves_since_book = 0;
  printf("NOTICE: %d moves to next time control\n", clocks.moves_to_control[game.program_side]);
  game.program_side = Flip(game.wtm);
  if (file) {
    printf("\n");
    fclose(file);
  }
  fflush(stdout);
  return kCommandDone;
}

// "load <file> <title>": the "setboard" line that follows the first
// "title" line naming the title.
int CommandLoad(SearchBlock* block) {
  SplitCommandBuffer(" \t=");
  if (input.token_count < 3) {
    printf("usage:  input <filename> title\n");
    return kCommandDone;
  }
  if (FileNameTokenRefused(1)) return kCommandDone;
  char title[kTokenSize];
  snprintf(title, sizeof title, "%s", input.tokens[2]);
  FILE* file = fopen(input.tokens[1], "r");
  if (!file) {
    printf("file does not exist.\n");
    return kCommandDone;
  }
  if (!IsRegularFile(file)) {
    printf("file %s is not a regular file.\n", input.tokens[1]);
    fclose(file);
    return kCommandDone;
  }
  bool title_found = false;
  char line[kTextSize];
  while (fgets(line, sizeof line, file)) {
    size_t length = strcspn(line, "\n");
    if (!line[length]) {
      // Longer than a line of this file can be: the rest is dropped.
      int c;
      while ((c = getc(file)) != EOF && c != '\n') {
      }
    }
    line[length] = 0;
    if (char* cr = strchr(line, '\r')) *cr = ' ';
    char first[kTextSize] = "";
    const char* p = line + strspn(line, " \t;");
    size_t word = strcspn(p, " \t;");
    memcpy(first, p, word);
    first[word] = 0;
    if (!title_found) {
      title_found = strcmp(first, "title") == 0 && strstr(line, title) != nullptr;
    } else if (strcmp(first, "setboard") == 0) {
      fclose(file);
      InterpretLine(block, line);
      return kCommandDone;
    }
  }
  fclose(file);
  return kCommandDone;
}

// "savegame [file]": the game as PGN, to the file or the console.
int CommandSavegame(SearchBlock*) {
  SplitCommandBuffer(" \t=");
  FILE* out = stdout;
  if (input.token_count > 1) {
    if (FileNameTokenRefused(1)) return kCommandDone;
    out = fopen(input.tokens[1], "w");
    if (!out) {
      printf("unable to open %s for write.\n", input.tokens[1]);
      fflush(stdout);
      return kCommandDone;
    }
  }
  WritePgnGame(out);
  if (out == stdout || CloseSavedFile(out, input.tokens[1])) printf("PGN save complete.\n");
  fflush(stdout);
  return kCommandDone;
}

int CommandTags(SearchBlock*) {
  WriteTags(stdout);
  fflush(stdout);
  return kCommandDone;
}

// "pgn <tag> <value>": the names and the event and site take the whole
// value, the round and the ratings its first word.
int CommandPgn(SearchBlock*) {
  if (input.token_count < 3) {
    printf("usage:  pgn <tag> <value>\n");
    return kCommandDone;
  }
  using TagStore = char(Players::*)[kTextSize];
  struct SettableTag {
    const char* name;
    TagStore store;
    bool whole_value;
  };
  static constexpr SettableTag kTags[] = {
      {"Event", &Players::pgn_event, true},
      {"Site", &Players::pgn_site, true},
      {"White", &Players::white_player_name, true},
      {"Black", &Players::black_player_name, true},
      {"Round", &Players::pgn_round, false},
      {"WhiteElo", &Players::white_player_elo, false},
      {"BlackElo", &Players::black_player_elo, false},
  };
  for (const SettableTag& tag : kTags) {
    if (strcmp(input.tokens[1], tag.name) != 0) continue;
    if (tag.whole_value)
      RestOfLineAfterTag(players.*tag.store, kTextSize);
    else
      snprintf(players.*tag.store, kTextSize, "%s", input.tokens[2]);
    KeepTagForLaterGames(tag.store);
  }
  return kCommandDone;
}

// "history": the moves of the game, a move number and white's and black's
// half-moves to a line.
int CommandHistory(SearchBlock*) {
  if (!log_files.game_file) return kCommandDone;
  printf("    white       black\n");
  for (int k = 0; k <= LastGameRecord(); k++) {
    char word[kTextSize];
    if (!ReadGameRecord(k, word)) break;
    if (k % 2 == 0) printf("%3d", k / 2 + 1);
    printf("  %-10s", word);
    if (k % 2 == 1) printf("\n");
  }
  if (!game.wtm) printf("  ...\n");
  fflush(stdout);
  return kCommandDone;
}
