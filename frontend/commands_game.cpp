// Game commands: a new game, which side the program plays, moving now,
// taking moves back by replaying the game file, mirroring the position,
// the position tail that every set-up shares, the hand-over to the edit,
// analyze and annotate modes, command input from files, and ending the
// program.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "book/learn.h"
#include "engine/makemove.h"
#include "engine/movetext.h"
#include "engine/paths.h"
#include "engine/position.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "frontend/arguments.h"
#include "frontend/commands.h"
#include "frontend/game_flow.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/logfiles.h"
#include "frontend/startup.h"

void DropCastlingIfForbidden(SearchBlock* block) {
  if (!game.castling_forbidden) return;
  block->ply_status[0].castle_rights[0] = block->ply_status[0].castle_rights[1] = 0;
  RebuildDerivedState(block);
}

void FinishPositionSetup(SearchBlock* block, bool clear_game_over) {
  DropCastlingIfForbidden(block);
  game.move_number = 1;
  game.record_move_offset = 0;
  // The game file starts with white's half-move: black to move begins
  // with a "pass" for white.
  if (!game.wtm) {
    game.wtm = 1;
    SwitchSideWithPass();
  }
  game.ponder_move = 0;
  search.best_line.pathl = 0;
  search.best_line.found_depth = 0;
  if (clear_game_over) game.game_over = 0;
  InterpretLine(block, "savepos *");
  StartOpponentClock();
}

void RefusePositionForInterface() {
  if (!settings.xboard_mode) return;
  LevelPrint(kPrintAlways, "tellusererror Illegal position\n");
  game.position_refused = 1;
}

// "input <file>": further lines come from the file until it ends or an
// "exit" line; then from standard input again.
int CommandInput(SearchBlock*) {
  SplitCommandBuffer(" \t=");
  if (input.token_count < 2) {
    printf("usage:  input <filename>\n");
    return kCommandDone;
  }
  if (FileNameTokenRefused(1)) return kCommandDone;
  // Files that input each other would be read forever: past the limit,
  // the file being read is left, as "exit" leaves it.
  if (input.input_file_chain >= kInputFileChainLimit) {
    LevelPrint(kPrintAlways, "ERROR  more than %d input files in a chain, reading standard input again\n",
               kInputFileChainLimit);
    if (!ReadingStandardInput()) {
      ClearInputBuffer();
      SetInputStream(nullptr);
    }
    return kCommandDone;
  }
  FILE* file = fopen(input.tokens[1], "r");
  if (!file) printf("file does not exist.\n");
  if (file && !IsRegularFile(file)) {
    printf("file %s is not a regular file.\n", input.tokens[1]);
    fclose(file);
    return kCommandDone;
  }
  if (file) input.input_file_chain++;
  SetInputStream(file);
  return kCommandDone;
}

// "exit": leaves an input file and drops what was read ahead from it. The
// analyze loop reads "exit" itself. The "exit" that ends a personality file
// ends only that file, which its loader reads on its own. What was read
// ahead from standard input stays: those are lines the user or the
// interface has already sent.
int CommandExit(SearchBlock*) {
  if (modes.analyzing) return kCommandNotCommand;
  if (modes.loading_personality) return kCommandDone;
  if (!ReadingStandardInput()) {
    ClearInputBuffer();
    SetInputStream(nullptr);
  }
  LevelPrint(kPrintGeneral, "\n");
  return kCommandDone;
}

int CommandEditMode(SearchBlock* block) {
  // A refused edit keeps the game as it was, with its record.
  if (CommandEdit(block)) {
    game.position_refused = 0;
    ClearGameResult();
    FinishPositionSetup(block, false);
  } else {
    RefusePositionForInterface();
  }
  return kCommandDone;
}

int CommandAnalyzeMode(SearchBlock* block) {
  if (game.position_refused) {
    LevelPrint(kPrintAlways, "Error (no legal position set): %s\n", input.tokens[0]);
    return kCommandDone;
  }
  CommandAnalyze(block);
  return kCommandDone;
}

int CommandAnnotateWord(SearchBlock*) {
  CommandAnnotate();
  return kCommandDone;
}

// "end" and "quit": a running search stops and the program ends when it
// returns; between searches the program ends at once.
int CommandEnd(SearchBlock*) {
  search.stop_search_now = 1;
  game.quit_requested = 1;
  if (search.own_moves_since_book != 0) {
    if (!game.result_for_learning) game.result_for_learning = game_flow.last_search_value;
    RecordResultInBook();
  }
  if (SearchIsBusy()) return kCommandDone;
  ExitProgram(0);
}

namespace {

void RunLine(SearchBlock* block, const char* format, int number) {
  char line[64];
  snprintf(line, sizeof line, format, number);
  InterpretLine(block, line);
}

bool NamedZabrel(const char* name) { return strncmp(name, "Zabrel", 6) == 0; }

// Whether the side to move is in check and so may not give up its turn (the
// other side would move with a king in check); a refusal says why.
bool PassLeavesKingInCheck(const SearchBlock* block) {
  const BoardPosition& position = block->position;
  if (!SquareUnderFire(&position, position.king_square[game.wtm], Flip(game.wtm))) return false;
  const char* checked = game.wtm ? "white" : "black";
  if (settings.xboard_mode)
    LevelPrint(kPrintAlways, "Error (%s is in check): %s\n", checked, input.tokens[0]);
  else
    LevelPrint(kPrintAlways, "refused: %s is in check and cannot pass its turn.\n", checked);
  return true;
}

// White to move (`side` 1) or black to move, the program answering for the
// other side. A pass that would leave a king in check changes nothing.
int SetSideToMove(const SearchBlock* block, int side) {
  if (game.wtm != side && PassLeavesKingInCheck(block)) return kCommandDone;
  game.ponder_move = 0;
  ForgetKeptLine();
  if (game.wtm != side) SwitchSideWithPass();
  game.force_mode = 0;
  return kCommandDone;
}

// Replays the game file up to the side to move of move `number`.
void ReplayGameFile(SearchBlock* block, int number) {
  ForgetPrediction();
  game.game_over = 0;
  ClearGameResult();
  // The records count from the game's start, whatever number "mn" shows.
  const int offset = game.record_move_offset;
  int64_t counted = int64_t(number) - offset;
  if (counted <= 0) counted = 1;
  int64_t records = 2 * counted - game.wtm - 1;
  game.program_side = Flip(game.wtm);
  ResetToStartPosition(block);
  DropCastlingIfForbidden(block);
  clocks.moves_to_control[0] = clocks.moves_to_control[1] = clocks.primary_control_moves;
  game.wtm = 1;
  game.move_number = 1;
  for (int64_t index = 0; index < records; index++) {
    char word[kTextSize];
    if (index > INT32_MAX || !ReadGameRecord(int(index), word)) break;
    if (strcmp(word, "pass") != 0) {
      PackedMove move = ParseMoveText(block, word, 0, game.wtm, 1, 0);
      if (!move) {
        printf("ERROR!  move %s is illegal\n", word);
        break;
      }
      PlayMoveAtRoot(block, move, game.wtm);
      UpdateClocksAfterMove(0, game.wtm);
    }
    if (!game.wtm) game.move_number++;
    game.wtm = Flip(game.wtm);
  }
  game.move_number += offset;
  search.own_moves_since_book = 0;
  printf("NOTICE: %d moves to next time control\n", clocks.moves_to_control[game.program_side]);
}

// "force <move>" at the console: the move replaces the last half-move. A
// move that is refused leaves the game as it was.
int ReplaceLastMove(SearchBlock* block) {
  if (!GameHasMovesToTakeBack()) {
    printf("no move to replace.\n");
    return kCommandDone;
  }
  game.ponder_move = 0;
  game_flow.ponder_result = 0;
  ForgetKeptLine();
  char text[kTextSize];
  snprintf(text, sizeof text, "%s", input.tokens[1]);
  int kept_move_number = game.move_number;
  int number = game.wtm ? game.move_number - 1 : game.move_number;
  game.wtm = Flip(game.wtm);
  RunLine(block, "reset %d", number);
  PackedMove move = ParseMoveText(block, text, 0, game.wtm, 0, 0);
  if (move) {
    const char* san = MoveToSan(block, move, 0, game.wtm);
    if (!ReadingStandardInput()) printf("%s\n", san);
    WriteGameRecord(NextGameRecordIndex(), san);
    PlayMoveAtRoot(block, move, game.wtm);
    ForgetKeptLine();
    game.move_number = kept_move_number;
    game.wtm = Flip(game.wtm);
  } else {
    if (ReadingStandardInput()) printf("illegal move.\n");
    // The game file still holds the last move: play the game up to it again.
    game.move_number = kept_move_number;
    game.wtm = Flip(game.wtm);
    RunLine(block, "reset %d", kept_move_number);
  }
  snprintf(game.hint_text, sizeof game.hint_text, "none");
  return kCommandDone;
}

// Mirrors the root position: `square_flip` 56 exchanges the ranks (and the
// colours of the men), 7 the files.
void MirrorPosition(SearchBlock* block, int square_flip) {
  BoardPosition& position = block->position;
  bool swap_colours = square_flip == 56;
  int8_t mirrored[64];
  for (int square = 0; square < 64; square++) {
    int8_t man = position.board[square ^ square_flip];
    mirrored[square] = swap_colours ? int8_t(-man) : man;
  }
  memcpy(position.board, mirrored, sizeof mirrored);
  PlyStatus& status = block->ply_status[0];
  if (status.ep_square) status.ep_square = uint8_t(status.ep_square ^ square_flip);
  if (swap_colours) {
    int8_t rights = status.castle_rights[0];
    status.castle_rights[0] = status.castle_rights[1];
    status.castle_rights[1] = rights;
    game.wtm = Flip(game.wtm);
  } else {
    // Mirrored across the middle files the kings stand on d1 and d8: no
    // castling right fits them any more.
    status.castle_rights[0] = status.castle_rights[1] = 0;
  }
  RebuildDerivedState(block);
}

}  // namespace

// "new": the next game starts now, or when the running search has ended.
int CommandNew(SearchBlock*) {
  game.new_game_requested = 1;
  if (SearchIsBusy()) return kCommandDropPonder;
  if (settings.smpmt_threads != 0) {
    LevelPrint(kPrintGeneral, "parallel threads terminated.\n");
    OrderHelpersToEnd(1);
  }
  ResetForNextGame(0);
  ForgetInterfaceClocks();
  return kCommandDropPonder;
}

// "force": in xboard mode the program only records moves until "go"; at
// the console "force <move>" replaces the last move made.
int CommandForce(SearchBlock* block) {
  if (SearchIsBusy()) return kCommandDropPonder;
  if (settings.xboard_mode) {
    game.force_mode = 1;
    return kCommandDropPonder;
  }
  if (input.token_count < 2) {
    printf("usage:  force <move>\n");
    return kCommandDone;
  }
  return ReplaceLastMove(block);
}

// "go", "move": the program takes the side to move and searches now.
int CommandGo(SearchBlock*) {
  if (game.position_refused) {
    LevelPrint(kPrintAlways, "Error (no legal position set): %s\n", input.tokens[0]);
    return kCommandDone;
  }
  // A finished game gets no more moves until it is opened again.
  if (game.game_over) {
    if (settings.xboard_mode)
      LevelPrint(kPrintAlways, "Error (the game is over): %s\n", input.tokens[0]);
    else
      LevelPrint(kPrintAlways, "the game is over: no move until a new game or position.\n");
    return kCommandDone;
  }
  const char* to_move = game.wtm ? players.white_player_name : players.black_player_name;
  if (!NamedZabrel(to_move)) {
    char name[kTextSize];
    memcpy(name, players.white_player_name, kTextSize);
    memcpy(players.white_player_name, players.black_player_name, kTextSize);
    memcpy(players.black_player_name, name, kTextSize);
  }
  game.force_mode = 0;
  GiveInterfaceClocksToSideToMove();
  return kCommandSearch;
}

int CommandWhite(SearchBlock* block) { return SetSideToMove(block, kWhite); }

int CommandBlack(SearchBlock* block) { return SetSideToMove(block, kBlack); }

// "undo": one half-move back.
int CommandUndo(SearchBlock* block) {
  // A take-back opens a finished game again, also with nothing to take back.
  game.game_over = 0;
  ClearGameResult();
  if (!GameHasMovesToTakeBack()) {
    LevelPrint(kPrintGeneral, "no moves to take back.\n");
    return kCommandDone;
  }
  game.wtm = Flip(game.wtm);
  if (!game.wtm) game.move_number--;
  RunLine(block, "reset %d", game.move_number);
  return kCommandDone;
}

// "remove": both sides' last moves back; the side to move stays.
int CommandRemove(SearchBlock* block) {
  game.game_over = 0;
  ClearGameResult();
  game.move_number--;
  RunLine(block, "reset %d", game.move_number);
  return kCommandDone;
}

// "reset <n>": the game again from its start up to move n, side to move kept.
int CommandReset(SearchBlock* block) {
  if (!log_files.game_file) return kCommandDone;
  if (SearchIsBusy()) return kCommandBusy;
  if (input.token_count < 2) {
    printf("usage:  reset <movenumber>\n");
    return kCommandDone;
  }
  ReplayGameFile(block, TextToInt(input.tokens[1]));
  return kCommandDone;
}

// "resign": the opponent resigns; with numbers, the resignation rule.
int CommandResign(SearchBlock*) {
  if (input.token_count < 2) {
    // A game that has ended keeps its result.
    if (game.game_over || strcmp(game.game_result_text, "*") != 0) {
      if (settings.xboard_mode)
        LevelPrint(kPrintAlways, "Error (the game is over): %s\n", input.tokens[0]);
      else
        LevelPrint(kPrintAlways, "the game is over: its result stands.\n");
      return kCommandDone;
    }
    if (game_flow.own_side) {
      LevelPrint(kPrintAlways, "result 1-0\n");
      snprintf(game.game_result_text, sizeof game.game_result_text, "1-0");
    } else {
      LevelPrint(kPrintAlways, "result 0-1\n");
      snprintf(game.game_result_text, sizeof game.game_result_text, "0-1");
    }
    game.result_for_learning = 300;
    RecordResultInBook();
    game.game_over = 1;
    return kCommandDone;
  }
  int64_t threshold, moves = settings.resign_moves;
  if (!ReadWholeInteger(input.tokens[1], 0, kResignThresholdMax, &threshold)) {
    RefuseArgument("the resignation threshold", "whole pawns from 0 (never resign) to 1000", input.tokens[1]);
    return kCommandDone;
  }
  if (input.token_count == 3 && !ReadWholeInteger(input.tokens[2], 0, kResignMovesMax, &moves)) {
    RefuseArgument("the number of moves", "a whole number from 0 to 1000", input.tokens[2]);
    return kCommandDone;
  }
  settings.resign_threshold = int(threshold);
  settings.resign_moves = int(moves);
  if (settings.resign_threshold != 0)
    LevelPrint(kPrintGeneral, "resign after %d consecutive moves with score < %d.\n", settings.resign_moves,
               -settings.resign_threshold);
  else
    LevelPrint(kPrintGeneral, "disabled resignations.\n");
  return kCommandDone;
}

// "flip" and "flop": the mirrored position starts the game record afresh,
// as a set-up does, so that take-backs replay from it.
int CommandFlip(SearchBlock* block) {
  MirrorPosition(block, 56);
  ClearGameResult();
  FinishPositionSetup(block, false);
  return kCommandDone;
}

int CommandFlop(SearchBlock* block) {
  MirrorPosition(block, 7);
  ClearGameResult();
  FinishPositionSetup(block, false);
  return kCommandDone;
}

// "search <move>": the next search considers only that move.
int CommandSearch(SearchBlock* block) {
  if (input.token_count < 2) {
    printf("usage:  search <move>\n");
    return kCommandDone;
  }
  PackedMove move = ParseMoveText(block, input.tokens[1], 0, game.wtm, 1, 0);
  if (!move) move = ParseMoveText(block, input.tokens[1], 0, Flip(game.wtm), 1, 0);
  if (!move) printf("illegal move.\n");
  game.search_only_move = move;
  return kCommandDone;
}

void SetMoveNumberFromText(const char* text) {
  // Move numbers index the game file: they stay positive and bounded.
  int64_t number;
  if (!ReadWholeInteger(text, 1, kMoveNumberMax, &number)) {
    RefuseArgument("the move number", "a whole number from 1 to 100000", text);
    return;
  }
  SetShownMoveNumber(int(number));
  LevelPrint(kPrintGeneral, "move number set to %d\n", game.move_number);
}

int CommandMn(SearchBlock*) {
  if (input.token_count < 2) {
    printf("usage:  mn <number>\n");
    return kCommandDone;
  }
  SetMoveNumberFromText(input.tokens[1]);
  return kCommandDone;
}

int CommandWild(SearchBlock* block) {
  if (input.token_count < 2) {
    printf("usage:  wild <value>\n");
    return kCommandDone;
  }
  if (TextToInt(input.tokens[1]) == 7)
    InterpretLine(block, "setboard 4k/5ppp/////PPP/3K/ w");
  else
    printf("sorry, only wild7 implemented at present\n");
  return kCommandDone;
}
