// The game record commands: reading a game ("read", "reada"), picking a
// titled position out of a file ("load"), writing the game as PGN
// ("savegame") and the position as a command line ("savepos"), the PGN tags
// ("tags", "pgn") and the list of moves played ("history").
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/makemove.h"
#include "engine/movetext.h"
#include "engine/position.h"
#include "engine/search_block.h"
#include "engine/search_state.h"
#include "frontend/commands.h"
#include "frontend/game_flow.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/logfiles.h"
#include "frontend/paths.h"
#include "frontend/pgn.h"
#include "frontend/settings.h"

namespace {

// The position as FEN text: placement, side to move, castling rights and
// the en-passant square (no move counters).
void WritePositionText(const SearchBlock* block, char* text, size_t size) {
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
  put(game.wtm ? 'w' : 'b');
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

}  // namespace

// "savepos": standard output, "*" (the game's start position) or a file.
int CommandSavepos(SearchBlock* block) {
  char fen[kTextSize];
  WritePositionText(block, fen, sizeof fen);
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
  FILE* file = fopen(input.tokens[1], "w");
  if (!file) {
    printf("unable to open %s for write.\n", input.tokens[1]);
    fflush(stdout);
    return kCommandDone;
  }
  fprintf(file, "setboard %s\nexit\n", fen);
  fclose(file);
  printf("FEN save complete.\n");
  fflush(stdout);
  return kCommandDone;
}

namespace {

// The game-file records of the current game: 0 to last_record.
int LastGameRecord() { return 2 * game.move_number - game.wtm - 2; }

bool FirstRecordIsPass() {
  char word[kTextSize];
  return ReadGameRecord(0, word) && strcmp(word, "pass") == 0;
}

// A tag pair with the value's '"' and '\' escaped.
void WriteTagPair(FILE* out, const char* name, const char* value) {
  fprintf(out, "[%s \"", name);
  for (const char* c = value; *c; c++) {
    if (*c == '"' || *c == '\\') fputc('\\', out);
    fputc(*c, out);
  }
  fprintf(out, "\"]\n");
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

// The start position as a full FEN: the stored text's placement, side,
// castling and en-passant fields, one blank apart, with the move clocks of
// a game that starts there (no half-moves yet, move 1).
void FullStartFen(const char* stored, char* fen, size_t size) {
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
  snprintf(fen, size, "%s %s %s %s 0 1", fields[0], fields[1], fields[2], fields[3]);
}

// The game as PGN: tags, the start position when it is not the normal one
// with white to move, and the movetext in lines of about 60 characters,
// ending with the result.
void WritePgnGame(FILE* out) {
  WriteTags(out);
  bool starts_with_pass = FirstRecordIsPass();
  if (game.start_fen[0] || starts_with_pass) {
    char fen[4 * kTextSize + 16];
    FullStartFen(game.start_fen[0] ? game.start_fen : "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -",
                 fen, sizeof fen);
    WriteTagPair(out, "FEN", fen);
    WriteTagPair(out, "SetUp", "1");
  }
  fprintf(out, "\n");
  char line[256] = "";
  size_t used = 0;
  int first = 0;
  if (starts_with_pass) {
    used = size_t(snprintf(line, sizeof line, "1... "));
    first = 1;
  }
  for (int k = first; k <= LastGameRecord(); k++) {
    char word[kTextSize];
    if (!ReadGameRecord(k, word)) break;
    if (k % 2 == 0) used += size_t(snprintf(line + used, sizeof line - used, "%d. ", k / 2 + 1));
    used += size_t(snprintf(line + used, sizeof line - used, "%s ", word));
    if (used >= sizeof line) used = sizeof line - 1;  // records hold at most 15 characters
    if (used >= 60) {
      fprintf(out, "%s\n", line);
      used = 0;
      line[0] = 0;
    }
  }
  fprintf(out, "%s%s\n", line, game.game_result_text);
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

// Forgets the principal variation kept from the last search.
void ForgetKeptLine() {
  search.best_line.pathl = 0;
  search.best_line.found_depth = 0;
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
    file = OpenRegularFileForReading(input.tokens[1]);
    if (!file) {
      fflush(stdout);
      return kCommandDone;
    }
  } else {
    printf("type \"exit\" to terminate.\n");
  }
  game.ponder_move = 0;
  ForgetKeptLine();
  if (!append) {
    // A PGN game without a FEN tag starts from the normal initial position.
    if (file) game.start_fen[0] = 0;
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
  int result;
  do {
    prompt();
    result = ScanPgn(stream, kPgnMainLine);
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
    out = fopen(input.tokens[1], "w");
    if (!out) {
      printf("unable to open %s for write.\n", input.tokens[1]);
      fflush(stdout);
      return kCommandDone;
    }
  }
  WritePgnGame(out);
  if (out != stdout) fclose(out);
  printf("PGN save complete.\n");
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
  const char* tag = input.tokens[1];
  char* whole = nullptr;
  if (strcmp(tag, "Event") == 0) whole = players.pgn_event;
  if (strcmp(tag, "Site") == 0) whole = players.pgn_site;
  if (strcmp(tag, "White") == 0) whole = players.white_player_name;
  if (strcmp(tag, "Black") == 0) whole = players.black_player_name;
  if (whole) {
    RestOfLineAfterTag(whole, kTextSize);
    return kCommandDone;
  }
  char* first_word = nullptr;
  if (strcmp(tag, "Round") == 0) first_word = players.pgn_round;
  if (strcmp(tag, "WhiteElo") == 0) first_word = players.white_player_elo;
  if (strcmp(tag, "BlackElo") == 0) first_word = players.black_player_elo;
  if (first_word) snprintf(first_word, kTextSize, "%s", input.tokens[2]);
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
