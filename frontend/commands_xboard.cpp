// The xboard protocol and the chess-server conventions: the mode switch and
// the feature lines, the handshake words, the opponent's identity with the
// player lists, ratings, kibitz and channel settings, draws and results.
// Names and texts that come from an interface or a server are only stored,
// compared and printed as data, never used as formats.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "book/learn.h"
#include "engine/paths.h"
#include "engine/position.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "frontend/commands.h"
#include "frontend/game_flow.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/logfiles.h"
#include "frontend/pgn.h"
#include "frontend/startup.h"

namespace {

// The player lists, in the order "name" consults them (B is only kept).
enum PlayerList : int { kListAK, kListB, kListC, kListGM, kListIM, kListSP, kListCount };
constexpr const char* kListCodes[kListCount] = {"AK", "B", "C", "GM", "IM", "SP"};
constexpr int kListSlots = 128;
// A book path is bookpath, "/", the file and ".bin": room for all of them.
constexpr int kListPathSize = 2 * kTextSize + 8;

struct PlayerLists {
  // An empty text is an empty slot. Names and file names come from single
  // tokens, so they always fit.
  char names[kListCount][kListSlots][kTextSize] = {};
  char special_book[kListSlots][kListPathSize] = {};
  char special_personality[kListSlots][kTextSize] = {};
};

PlayerLists player_lists;
FILE* special_book_stream = nullptr;  // the book "name" opened last, if any

int CpuCount() { return settings.smpmt_threads > 1 ? settings.smpmt_threads : 1; }

void CopyText(char* target, size_t size, const char* text) { snprintf(target, size, "%s", text); }

int FindListCode(const char* code) {
  for (int list = 0; list < kListCount; list++)
    if (strcmp(code, kListCodes[list]) == 0) return list;
  return -1;
}

bool OnList(int list, const char* name) {
  for (int slot = 0; slot < kListSlots; slot++)
    if (player_lists.names[list][slot][0] && strcmp(player_lists.names[list][slot], name) == 0) return true;
  return false;
}

int SpecialPlayerSlot(const char* name) {
  for (int slot = 0; slot < kListSlots; slot++)
    if (player_lists.names[kListSP][slot][0] && strcmp(player_lists.names[kListSP][slot], name) == 0)
      return slot;
  return -1;
}

bool FileOpensForReading(const char* path) {
  FILE* file = fopen(path, "rb");
  if (!file) return false;
  fclose(file);
  return true;
}

void PrintList(int list) {
  LevelPrint(kPrintGeneral, "%s List:\n", kListCodes[list]);
  for (int slot = 0; slot < kListSlots; slot++) {
    const char* name = player_lists.names[list][slot];
    if (!name[0]) continue;
    LevelPrint(kPrintGeneral, "%s", name);
    if (list == kListSP) {
      if (player_lists.special_book[slot][0])
        LevelPrint(kPrintGeneral, "  book=%s", player_lists.special_book[slot]);
      if (player_lists.special_personality[slot][0])
        LevelPrint(kPrintGeneral, "  personality=%s", player_lists.special_personality[slot]);
    }
    LevelPrint(kPrintGeneral, "\n");
  }
}

// What a name on each list does to the settings for the coming game.
void ApplyListEffect(SearchBlock* block, int list, const char* name) {
  switch (list) {
    case kListAK:
      settings.kibitz_level = 4;
      break;
    case kListC:
      LevelPrint(kPrintGeneral, "playing a computer!\n");
      clocks.usage_percent = 0;
      settings.playing_computer = 1;
      book_options.book_width = 1;
      break;
    case kListGM:
      LevelPrint(kPrintGeneral, "playing a GM!\n");
      book_options.book_width = 3;
      if (settings.resign_threshold > 6) settings.resign_threshold = 6;
      settings.resign_moves = 4;
      settings.accept_draws = 1;
      settings.draw_moves = 4;
      settings.kibitz_level = 0;
      break;
    case kListIM:
      LevelPrint(kPrintGeneral, "playing an IM!\n");
      settings.resign_moves = 5;
      book_options.book_width = 4;
      settings.accept_draws = 1;
      if (settings.resign_threshold > 9) settings.resign_threshold = 9;
      settings.draw_moves = 4;
      settings.kibitz_level = 0;
      break;
    case kListSP: {
      LevelPrint(kPrintGeneral, "playing a special player!\n");
      int slot = SpecialPlayerSlot(name);
      if (slot < 0) break;
      if (player_lists.special_book[slot][0]) {
        FILE* book = fopen(player_lists.special_book[slot], "rb");
        if (book) {
          // The book opened for an earlier special player is no longer
          // used, unless a running search still reads it.
          if (special_book_stream && !SearchIsBusy()) fclose(special_book_stream);
          special_book_stream = book;
          book_options.selection_book_stream = book;
        } else
          LevelPrint(kPrintAlways, "Error!  unable to open %s for player %s.\n",
                     player_lists.special_book[slot], name);
      }
      if (player_lists.special_personality[slot][0]) {
        char line[kTextSize + 32];
        snprintf(line, sizeof line, "personality load %s\n", player_lists.special_personality[slot]);
        InterpretLine(block, line);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

// ".": the interface's request for a status line during analysis.
int CommandDot(SearchBlock*) {
  if (!settings.xboard_mode) return kCommandNotCommand;
  printf("stat01: 0 0 0 0 0\n");
  fflush(stdout);
  return kCommandDone;
}

// "xboard", "winboard": from now on the peer is an interface.
int CommandXboard(SearchBlock*) {
  if (settings.xboard_mode) return kCommandDone;
  signal(SIGINT, SIG_IGN);
  settings.xboard_mode = 1;
  settings.display_mask &= 0xf40;
  printf("\n");
  printf("tellicsnoalias set 1 Zabrel v%s (%d cpus)\n", kVersionText, CpuCount());
  printf("tellicsnoalias kibitz Hello from Zabrel v%s! (%d cpus)\n", kVersionText, CpuCount());
  fflush(stdout);
  return kCommandDone;
}

// "protover <v>": versions 2 and 3 get the feature lines.
int CommandProtover(SearchBlock*) {
  int version = TextToInt(input.tokens[1]);
  if (version < 1 || version > 3) {
    LevelPrint(kPrintAlways, "ERROR, bogus xboard protocol version received.\n");
    return kCommandDone;
  }
  if (version == 1) return kCommandDone;
  LevelPrint(kPrintAlways, "feature ping=1 setboard=1 san=1 time=1 draw=1\n");
  LevelPrint(kPrintAlways, "feature sigint=0 sigterm=0 reuse=1 analyze=1\n");
  LevelPrint(kPrintAlways, "feature myname=\"Zabrel-%s\" name=1\n", kVersionText);
  LevelPrint(kPrintAlways, "feature playother=1 colors=0 memory=%d\n", settings.feature_memory);
  LevelPrint(kPrintAlways, "feature smp=%d\n", settings.feature_smp);
  LevelPrint(kPrintAlways, "feature variants=\"normal,nocastle\"\n");
  LevelPrint(kPrintAlways, "feature done=1\n");
  fflush(stdout);
  startup.feature_done_sent = 1;
  return kCommandDone;
}

int CommandRejected(SearchBlock*) {
  if (input.token_count < 2) return kCommandDone;
  LevelPrint(kPrintAlways, "ERROR.  feature %s rejected by xboard\n", input.tokens[1]);
  // The interface shows no line it does not know; this it shows the user.
  if (settings.xboard_mode) {
    printf("tellusererror feature %s rejected by xboard\n", input.tokens[1]);
    fflush(stdout);
  }
  return kCommandDone;
}

// "ping <n>": answered once every earlier command has been dealt with.
// Between searches and while pondering that is now; during the program's
// own search the main loop answers after the move. The number is kept as
// typed, 0 included.
int CommandPing(SearchBlock*) {
  // The polling reads no line while every slot is taken.
  if (modes.own_search_active.load() && !modes.pondering.load() &&
      game.pending_ping_count < kPendingPingSlots) {
    game.pending_pings[game.pending_ping_count++] = TextToInt(input.tokens[1]);
    // No more lines are read until these are answered: the program moves
    // now.
    if (game.pending_ping_count == kPendingPingSlots) search.time_abort = search.stop_search_now = 1;
    return kCommandDone;
  }
  LevelPrint(kPrintAlways, "pong %s\n", input.tokens[1]);
  fflush(stdout);
  return kCommandDone;
}

int CommandPost(SearchBlock*) {
  settings.post_mode = 1;
  return kCommandDone;
}

int CommandNopost(SearchBlock*) {
  settings.post_mode = 0;
  return kCommandDone;
}

int CommandHard(SearchBlock*) {
  game.easy_pending = 0;
  settings.ponder = 1;
  LevelPrint(kPrintGeneral, "pondering enabled.\n");
  return kCommandDone;
}

// "easy" stops a ponder search and runs after it; during the program's own
// search it is kept until the search ends.
int CommandEasy(SearchBlock*) {
  if (modes.pondering.load()) return kCommandBusy;
  if (modes.own_search_active.load()) {
    game.easy_pending = 1;
    return kCommandDone;
  }
  settings.ponder = 0;
  LevelPrint(kPrintGeneral, "pondering disabled.\n");
  return kCommandDone;
}

// "computer": the opponent is a program.
int CommandComputer(SearchBlock*) {
  LevelPrint(kPrintGeneral, "playing a computer!\n");
  settings.resign_threshold = 10;
  game_flow.resign_count = 4;
  settings.playing_computer = 1;
  settings.accept_draws = 1;
  book_options.book_width = 1;
  clocks.usage_percent = 0;
  book_options.selection_book_stream =
      book_files.bookc_bin_stream ? book_files.bookc_bin_stream : book_files.books_bin_stream;
  return kCommandDone;
}

// "name <player>": the opponent's name, and what the player lists say
// about that opponent.
int CommandName(SearchBlock* block) {
  if (input.token_count < 2) {
    printf("usage:  name <name>\n");
    return kCommandDone;
  }
  char player[kTextSize];
  CopyText(player, sizeof player, input.tokens[1]);
  char program[kTextSize];
  snprintf(program, sizeof program, "Zabrel %s", kVersionText);
  if (game.wtm) {
    CopyText(players.white_player_name, kTextSize, player);
    CopyText(players.black_player_name, kTextSize, program);
  } else {
    CopyText(players.black_player_name, kTextSize, player);
    CopyText(players.white_player_name, kTextSize, program);
  }
  KeepTagForLaterGames(&Players::white_player_name);
  KeepTagForLaterGames(&Players::black_player_name);
  LevelPrint(kPrintGeneral, "Zabrel %s vs %s\n", kVersionText, player);
  for (char* c = player; *c; c++)
    if (*c >= 'A' && *c <= 'Z') *c = char(*c - 'A' + 'a');
  if (settings.tournament_mode != 1) {
    for (int list : {kListAK, kListC, kListGM, kListIM, kListSP})
      if (OnList(list, player)) ApplyListEffect(block, list, player);
  }
  printf("tellicsnoalias kibitz Hello from Zabrel v%s! (%d cpus)\n", kVersionText, CpuCount());
  fflush(stdout);
  return kCommandDone;
}

// "list <code> +name -name clear ...": edits one player list and shows it.
int CommandList(SearchBlock*) {
  int list = input.token_count > 1 ? FindListCode(input.tokens[1]) : -1;
  if (list < 0) {
    printf("usage:  list AK|B|C|GM|IM|P|SP +name1 -name2 etc\n");
    return kCommandDone;
  }
  int added_slot = -1;  // the SP slot that "book" and "personality" refer to
  for (int i = 2; i < input.token_count; i++) {
    const char* item = input.tokens[i];
    if (item[0] == '-' && item[1]) {
      for (int slot = 0; slot < kListSlots; slot++) {
        if (strcmp(player_lists.names[list][slot], item + 1) == 0) {
          player_lists.names[list][slot][0] = 0;
          LevelPrint(kPrintGeneral, "%s removed from %s list.\n", item + 1, kListCodes[list]);
          break;
        }
      }
    } else if (item[0] == '+' && item[1]) {
      if (OnList(list, item + 1))
        LevelPrint(kPrintGeneral, "Warning: %s is already in %s list.\n", item + 1, kListCodes[list]);
      int slot = 0;
      while (slot < kListSlots && player_lists.names[list][slot][0]) slot++;
      if (slot == kListSlots) {
        LevelPrint(kPrintGeneral, "ERROR!  %s list is full at %d entries\n", kListCodes[list], kListSlots);
        added_slot = -1;
        continue;
      }
      CopyText(player_lists.names[list][slot], kTextSize, item + 1);
      LevelPrint(kPrintGeneral, "%s added to %s list.\n", item + 1, kListCodes[list]);
      added_slot = list == kListSP ? slot : -1;
    } else if (strcmp(item, "clear") == 0) {
      for (int slot = 0; slot < kListSlots; slot++) player_lists.names[list][slot][0] = 0;
    } else if (strcmp(item, "book") == 0 && added_slot >= 0 && i + 1 < input.token_count) {
      if (FileNameTokenRefused(i + 1)) return kCommandDone;
      const char* file = input.tokens[++i];
      char path[kListPathSize];
      snprintf(path, sizeof path, "%s/%s%s", paths.bookpath, file, strstr(file, ".bin") ? "" : ".bin");
      if (!FileOpensForReading(path)) {
        LevelPrint(kPrintAlways, "ERROR  book file %s can not be opened\n", path);
        return kCommandDone;
      }
      CopyText(player_lists.special_book[added_slot], kListPathSize, path);
    } else if (strcmp(item, "personality") == 0 && added_slot >= 0 && i + 1 < input.token_count) {
      if (FileNameTokenRefused(i + 1)) return kCommandDone;
      const char* file = input.tokens[++i];
      char name[kTextSize];
      int length = snprintf(name, sizeof name, "%s%s", file, strstr(file, ".zpf") ? "" : ".zpf");
      if (length >= int(sizeof name) || !FileOpensForReading(name)) {
        LevelPrint(kPrintAlways, "ERROR  personality file %s can not be opened\n", name);
        return kCommandDone;
      }
      CopyText(player_lists.special_personality[added_slot], kTextSize, name);
    } else {
      printf("error, name must be preceeded by +/- flag.\n");
    }
  }
  PrintList(list);
  return kCommandDone;
}

// "rating <own> <opponent>": the draw score follows the rating difference.
int CommandRating(SearchBlock*) {
  if (input.token_count < 3) {
    printf("usage:  rating <Zabrel> <opponent>\n");
    return kCommandDone;
  }
  settings.program_elo = TextToInt(input.tokens[1]);
  settings.opponent_elo = TextToInt(input.tokens[2]);
  if (settings.program_elo == 0 && settings.opponent_elo == 0) {
    settings.program_elo = 2500;
    settings.opponent_elo = 2300;
  }
  if (settings.playing_computer) {
    settings.draw_score = 1;
  } else {
    long long difference = (long long)settings.program_elo - settings.opponent_elo;
    if (difference < 0)
      settings.draw_score = 20;
    else if (difference < 100)
      settings.draw_score = 1;
    else if (difference < 300)
      settings.draw_score = -20;
    else if (difference < 500)
      settings.draw_score = -30;
    else
      settings.draw_score = -50;
  }
  if (log_files.log_stream) {
    fprintf(log_files.log_stream, "Zabrel's rating: %d.\n", settings.program_elo);
    fprintf(log_files.log_stream, "opponent's rating: %d.\n", settings.opponent_elo);
  }
  return kCommandDone;
}

int CommandPlayother(SearchBlock*) {
  // Moves made in force mode may have changed the game since the last
  // search: its predicted reply and line are not the position's.
  ForgetPrediction();
  game.force_mode = 0;
  game_flow.ponder_after_playother = 1;
  return kCommandDone;
}

// "variant <name>": normal chess, or "nocastle", normal chess in which
// neither side may castle. The interface sends the word right after "new",
// while the opponent may be to move, so it starts no search; "go" does that
// when the interface wants it.
int CommandVariant(SearchBlock* block) {
  printf("command=[%s]\n", input.command_buffer);
  fflush(stdout);
  if (input.token_count < 2) return kCommandDone;
  game.castling_forbidden = strcmp(input.tokens[1], "nocastle") == 0;
  // Take-backs and set-ups drop the rights again while the flag is set.
  DropCastlingIfForbidden(block);
  return kCommandDone;
}

int CommandBk(SearchBlock*) {
  printf("\t%s\n\n", game.book_hint_text);
  fflush(stdout);
  return settings.xboard_mode ? kCommandDone : kCommandNotCommand;
}

// "hint": the reply the program expects. While it ponders, the root holds
// that reply already played: the move it ponders on is the hint.
int CommandHint(SearchBlock* block) {
  const bool pondered = modes.pondering.load() && !modes.analyzing && strcmp(game.hint_text, "none") != 0;
  if (game.hint_text[0] && (pondered || game.hint_position_key == block->position.hash_key)) {
    printf("Hint: %s\n", game.hint_text);
    fflush(stdout);
  }
  return kCommandDone;
}

int CommandKibitz(SearchBlock*) {
  if (input.token_count < 2) {
    printf("usage:  kibitz <level>\n");
    return kCommandDone;
  }
  settings.kibitz_level = std::clamp(TextToInt(input.tokens[1]), 0, kKibitzLevelMax);
  return kCommandDone;
}

int CommandWhisper(SearchBlock*) {
  if (input.token_count < 2) {
    printf("usage:  whisper <level>\n");
    return kCommandDone;
  }
  settings.kibitz_level = std::clamp(TextToInt(input.tokens[1]), 0, kKibitzLevelMax) + 16;
  return kCommandDone;
}

// "channel <n> [title]": the title keeps its '=' and '/' characters.
int CommandChannel(SearchBlock*) {
  SplitCommandBuffer(" \t;");
  if (input.token_count < 2) {
    printf("usage:  channel <n> [title]\n");
    return kCommandDone;
  }
  int channel = TextToInt(input.tokens[1]);
  if (channel != 0) settings.ics_channel = channel;
  char* title = settings.ics_channel_title;
  int length = 0;
  if (input.token_count > 2) {
    for (const char* c = input.tokens[2]; *c && length < kTextSize - 1; c++)
      if (*c != '*') title[length++] = *c;
  }
  title[length] = 0;
  return kCommandDone;
}

// "draw": the opponent offers a draw; with an argument, the draw settings.
int CommandDraw(SearchBlock*) {
  if (input.token_count < 2) {
    game.draw_offer_pending = 1;
    if (game_flow.draw_offered) {
      LevelPrint(kPrintAlways, "1/2-1/2 {Draw agreed}\n");
      CopyText(game.game_result_text, kTextSize, "1/2-1/2");
      // An interface ends the game itself; until it does the program plays.
      if (!settings.xboard_mode) game.game_over = 1;
    }
    return kCommandDone;
  }
  const char* what = input.tokens[1];
  if (strcmp(what, "accept") == 0) {
    settings.accept_draws = 1;
    LevelPrint(kPrintGeneral, "accept draw offers\n");
  } else if (strcmp(what, "decline") == 0) {
    settings.accept_draws = 0;
    LevelPrint(kPrintGeneral, "decline draw offers\n");
  } else if (strcmp(what, "offer") == 0) {
    settings.offer_draws = 1;
    LevelPrint(kPrintGeneral, "offer draws\n");
  } else if (strcmp(what, "nooffer") == 0) {
    settings.offer_draws = 0;
    LevelPrint(kPrintGeneral, "do not offer draws\n");
  } else {
    LevelPrint(kPrintGeneral, "usage: draw accept|decline|offer|nooffer\n");
  }
  return kCommandDone;
}

// "result <r> {comment}": the interface ends the game. An unfinished game
// ("*") teaches the book nothing.
int CommandResult(SearchBlock*) {
  if (input.token_count < 2) return kCommandDone;
  // The game has ended: a running game search stops and plays no move, and
  // the line runs after it. An analysis goes on.
  if (SearchIsBusy() && !modes.analyzing) return kCommandDropPonder;
  game.game_over = 1;
  const char* result = input.tokens[1];
  int won_value = 300;
  if (strcmp(result, "1-0") == 0) {
    CopyText(game.game_result_text, kTextSize, "1-0");
    game.result_for_learning = game_flow.own_side ? won_value : -won_value;
  } else if (strcmp(result, "0-1") == 0) {
    CopyText(game.game_result_text, kTextSize, "0-1");
    game.result_for_learning = game_flow.own_side ? -won_value : won_value;
  } else if (strcmp(result, "1/2-1/2") == 0) {
    CopyText(game.game_result_text, kTextSize, "1/2-1/2");
    game.result_for_learning = 1;
  } else {
    // An unfinished game ("*") teaches nothing, now or when it is left.
    if (strcmp(result, "*") == 0) book_options.book_learning = 0;
    return kCommandDone;
  }
  RecordResultInBook();
  return kCommandDone;
}

void SplitMemoryTotal(int64_t megabytes, int64_t* hash_megabytes, int64_t* pawn_megabytes) {
  if (megabytes < 0) megabytes = 0;
  // A 32-bit program cannot address more.
  if (sizeof(TableSize) < 8 && megabytes > 2047) megabytes = 2047;
  int64_t hash = 0;
  while (megabytes > 0 && hash * 2 <= megabytes) hash = hash ? hash * 2 : 1;
  int64_t rest = megabytes - hash;
  int64_t pawn = 0;
  while (rest > 0 && pawn * 2 <= rest) pawn = pawn ? pawn * 2 : 1;
  *hash_megabytes = hash;
  *pawn_megabytes = pawn;
}

// "memory <MiB>": the interface's total for the hash tables. Sizes are
// passed on in MiB so that totals of many GiB reach "hash" whole.
int CommandMemory(SearchBlock* block) {
  if (input.token_count < 2) {
    printf("usage:  memory <size>\n");
    return kCommandDone;
  }
  // The tables are never resized under a search: a ponder search stops
  // first, the program's own search keeps the total until it ends.
  if (modes.pondering.load()) return kCommandBusy;
  if (modes.own_search_active.load()) {
    game.memory_pending = std::max(0, TextToInt(input.tokens[1]));
    return kCommandDone;
  }
  int64_t hash_megabytes, pawn_megabytes;
  SplitMemoryTotal(TextToInt(input.tokens[1]), &hash_megabytes, &pawn_megabytes);
  char line[64];
  snprintf(line, sizeof line, "hash %lldM\n", (long long)hash_megabytes);
  RunInterfaceSizingLine(block, line);
  if (pawn_megabytes != 0) {
    snprintf(line, sizeof line, "hashp %lldM\n", (long long)pawn_megabytes);
    RunInterfaceSizingLine(block, line);
  }
  return kCommandDone;
}
