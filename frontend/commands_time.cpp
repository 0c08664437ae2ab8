// Time-control commands: the time control of the game, both clocks (also
// as an xboard interface sets them), the limits of a single search and the
// knobs of the time allocation.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/print.h"
#include "engine/search_block.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "engine/timecontrol.h"
#include "frontend/arguments.h"
#include "frontend/commands.h"
#include "frontend/game_flow.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/logfiles.h"

namespace {

int SetDepthLimit(const char* usage) {
  if (input.token_count < 2) {
    printf("%s", usage);
    return kCommandDone;
  }
  int64_t depth;
  if (!ReadWholeInteger(input.tokens[1], 0, kDepthLimitMax, &depth)) {
    RefuseArgument("the depth", "a whole number from 0 (no limit) to 60", input.tokens[1]);
    return kCommandDone;
  }
  clocks.depth_limit = int(depth);
  LevelPrint(kPrintGeneral, "search depth set to %d.\n", clocks.depth_limit);
  return kCommandDone;
}

}  // namespace

// "st <seconds>": a fixed time per move; fractions of a second count.
int CommandSt(SearchBlock*) {
  if (input.token_count < 2) {
    printf("usage:  st <time>\n");
    return kCommandDone;
  }
  double seconds;
  if (!ReadDecimal(input.tokens[1], 0, kClockSecondsMax, &seconds)) {
    RefuseArgument("the time", "seconds from 0 (use the clock) to 10000000", input.tokens[1]);
    return kCommandDone;
  }
  clocks.fixed_move_time = int(seconds * 100);
  LevelPrint(kPrintGeneral, "search time set to %.2f.\n", clocks.fixed_move_time / 100.0);
  return kCommandDone;
}

int CommandSd(SearchBlock*) { return SetDepthLimit("usage:  sd <depth>\n"); }

int CommandDepth(SearchBlock*) { return SetDepthLimit("usage:  depth <n>\n"); }

namespace {

// Every clock value is held to what an int can hold.
int ClampToInt(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int(value);
}

int ClampToInt(double value) {
  if (!(value == value)) return 0;  // not a number
  if (value > double(INT32_MAX)) return INT32_MAX;
  if (value < double(INT32_MIN)) return INT32_MIN;
  return int(std::lround(value));
}

const char* ClockText(int centiseconds) {
  return FormatCentiseconds(centiseconds > 0 ? unsigned(centiseconds) : 0u);
}

// The clocks an xboard interface sends. "time" is always the program's own
// clock and "otim" the opponent's, whichever colour the program plays; the
// interface sends both before the program is to think. They go at once to
// the side the program is expected to play, and are kept as sent until the
// next "go", which hands them to the side to move if that differs (an
// interface that sends the clocks, then the opponent's move in force mode,
// then "go").
struct InterfaceClocks {
  int own = 0, opponent = 0;
  bool own_sent = false, opponent_sent = false;
  int side = 0;  // the side that received "own"
};

InterfaceClocks interface_clocks;

// The side the program plays next: in force mode only "go" makes it play,
// for the side to move; otherwise it answers the side to move.
int InterfaceClockSide() { return game.force_mode ? game.wtm : Flip(game.wtm); }

void LogClock(const char* who, int centiseconds) {
  if (log_files.log_stream && clocks.time_target > 99)
    fprintf(log_files.log_stream, "time remaining: %s (%s).\n", ClockText(centiseconds), who);
}

void SetInterfaceClock(bool own, int centiseconds) {
  int side = InterfaceClockSide();
  if (interface_clocks.side != side) interface_clocks = {};
  interface_clocks.side = side;
  if (own) {
    interface_clocks.own = centiseconds;
    interface_clocks.own_sent = true;
    clocks.time_left[side] = centiseconds;
  } else {
    interface_clocks.opponent = centiseconds;
    interface_clocks.opponent_sent = true;
    clocks.time_left[Flip(side)] = centiseconds;
  }
}

// A clock the interface sends, in centiseconds. One past its flag (an
// interface that lets the game go on) has nothing left: it counts as 0.
bool ReadInterfaceClock(const char* text, int* centiseconds) {
  int64_t value;
  if (!ReadWholeInteger(text, INT32_MIN, INT32_MAX, &value)) {
    RefuseArgument("the clock", "a whole number of centiseconds", text);
    return false;
  }
  *centiseconds = int(value > 0 ? value : 0);
  return true;
}

// "time" at the console: t1 moves (or "sd"), t2 minutes, t3 moves (or
// "sd"), t4 minutes, t5 seconds of increment.
// Moves ("sd" where `sudden_death` allows it) and minutes of the console
// "time" command, checked before anything changes.
bool ConsoleTimeArgumentsUsable(int n, char** t) {
  int64_t value;
  for (int i = 1; i < n && i <= 5; i++) {
    bool moves = i == 1 || i == 3;
    if (moves && strcmp(t[i], "sd") == 0) continue;
    if (moves && !ReadWholeInteger(t[i], 1, kControlMovesMax, &value)) {
      RefuseArgument("the number of moves", "\"sd\" or a whole number from 1 to 1000", t[i]);
      return false;
    }
    if ((i == 2 || i == 4) && !ReadWholeInteger(t[i], 0, kClockSecondsMax / 60, &value)) {
      RefuseArgument("the time", "whole minutes from 0 to 166666", t[i]);
      return false;
    }
    if (i == 5 && !ReadWholeInteger(t[i], 0, kIncrementSecondsMax, &value)) {
      RefuseArgument("the increment", "whole seconds from 0 to 3600", t[i]);
      return false;
    }
  }
  return true;
}

int ConsoleTimeControl() {
  int n = input.token_count;
  char** t = input.tokens;
  if (!ConsoleTimeArgumentsUsable(n, t)) return kCommandDone;
  clocks.primary_control_moves = 60;
  clocks.primary_control_time = 180000;
  clocks.moves_to_control[0] = clocks.moves_to_control[1] = 60;
  clocks.time_left[0] = clocks.time_left[1] = 180000;
  clocks.increment = 0;
  clocks.sudden_death_state = 0;
  if (n > 1) {
    clocks.secondary_control_moves = 60;
    clocks.secondary_control_time = 180000;
    if (strcmp(t[1], "sd") == 0) {
      clocks.sudden_death_state = 1;
      clocks.primary_control_moves = 1000;
    }
  }
  if (n > 2) {
    if (strcmp(t[1], "sd") != 0) clocks.primary_control_moves = TextToInt(t[1]);
    clocks.primary_control_time = ClampToInt(int64_t(TextToInt(t[2])) * 100);
  }
  clocks.secondary_control_moves = clocks.primary_control_moves;
  clocks.secondary_control_time = clocks.primary_control_time;
  if (n > 4) {
    if (strcmp(t[3], "sd") == 0) {
      clocks.sudden_death_state = 2;
      clocks.secondary_control_moves = 1000;
    } else {
      clocks.secondary_control_moves = TextToInt(t[3]);
    }
    clocks.secondary_control_time = ClampToInt(int64_t(TextToInt(t[4])) * 100);
  }
  if (n > 5) clocks.increment = ClampToInt(int64_t(TextToInt(t[5])) * 100);
  clocks.moves_to_control[0] = clocks.moves_to_control[1] = clocks.primary_control_moves;
  clocks.time_left[0] = clocks.time_left[1] = clocks.primary_control_time;
  switch (clocks.sudden_death_state) {
    case 0:
      LevelPrint(kPrintGeneral, "%d moves/%d minutes primary time control\n", clocks.primary_control_moves,
                 clocks.primary_control_time / 100);
      LevelPrint(kPrintGeneral, "%d moves/%d minutes secondary time control\n",
                 clocks.secondary_control_moves, clocks.secondary_control_time / 100);
      break;
    case 1:
      LevelPrint(kPrintGeneral, " game/%d minutes primary time control\n", clocks.primary_control_time / 100);
      break;
    default:
      LevelPrint(kPrintGeneral, "%d moves/%d minutes primary time control\n", clocks.primary_control_moves,
                 clocks.primary_control_time / 100);
      LevelPrint(kPrintGeneral, "game/%d minutes secondary time control\n",
                 clocks.secondary_control_time / 100);
      break;
  }
  if (clocks.increment) LevelPrint(kPrintGeneral, "increment %d seconds.\n", clocks.increment / 100);
  // Minutes x 100 become centiseconds.
  clocks.primary_control_time = ClampToInt(int64_t(clocks.primary_control_time) * 60);
  clocks.time_left[0] = clocks.time_left[1] = clocks.primary_control_time;
  clocks.secondary_control_time = ClampToInt(int64_t(clocks.secondary_control_time) * 60);
  clocks.time_surplus = clocks.primary_control_time / 6;
  return kCommandDone;
}

}  // namespace

void GiveInterfaceClocksToSideToMove() {
  InterfaceClocks sent = interface_clocks;
  interface_clocks = {};
  if (!settings.xboard_mode || sent.side == game.wtm) return;
  if (sent.own_sent) clocks.time_left[game.wtm] = sent.own;
  if (sent.opponent_sent) clocks.time_left[Flip(game.wtm)] = sent.opponent;
}

void ForgetInterfaceClocks() { interface_clocks = {}; }

// "time": in xboard mode the program's own clock in centiseconds; at the
// console a whole time control.
int CommandTime(SearchBlock*) {
  if (!settings.xboard_mode) {
    if (SearchIsBusy()) return kCommandBusy;
    return ConsoleTimeControl();
  }
  if (input.token_count < 2) return kCommandDone;
  int centiseconds;
  if (!ReadInterfaceClock(input.tokens[1], &centiseconds)) return kCommandDone;
  LearnLatencyFromInterfaceClock(InterfaceClockSide(), centiseconds);
  SetInterfaceClock(true, centiseconds);
  LogClock("Zabrel", clocks.time_left[InterfaceClockSide()]);
  return kCommandDone;
}

// "otime" (xboard's "otim"): the opponent's clock. With flag claims on, an
// opponent whose clock has run out loses on time; the claim is a protocol
// line, so the interface always sees it.
int CommandOtime(SearchBlock*) {
  if (input.token_count < 2) {
    printf("usage:  otime <time(unit=.01 secs))>\n");
    return kCommandDone;
  }
  int centiseconds;
  if (!ReadInterfaceClock(input.tokens[1], &centiseconds)) return kCommandDone;
  SetInterfaceClock(false, centiseconds);
  int program_side = InterfaceClockSide();
  int opponent_clock = clocks.time_left[Flip(program_side)];
  LogClock("opponent", opponent_clock);
  if (clocks.flag_claims && settings.xboard_mode && opponent_clock <= 0) {
    if (program_side == kWhite)
      LevelPrint(kPrintAlways, "1-0 {Black ran out of time}\n");
    else
      LevelPrint(kPrintAlways, "0-1 {White ran out of time}\n");
    fflush(stdout);
  }
  return kCommandDone;
}

// "level <moves> <minutes[:seconds]> <increment seconds>": the xboard form
// of a time control. The increment may have a fraction ("level 0 0:10 0.1").
int CommandLevel(SearchBlock* block) {
  if (input.token_count < 4) {
    printf("usage:  level <nmoves> <stime> <inc>\n");
    return kCommandDone;
  }
  // Every argument is checked before anything changes. The time "m:s" is
  // one token (':' does not split); minutes may have a fraction.
  int64_t moves;
  if (!ReadWholeInteger(input.tokens[1], 0, kControlMovesMax, &moves)) {
    RefuseArgument("the number of moves", "a whole number from 0 (the whole game) to 1000", input.tokens[1]);
    return kCommandDone;
  }
  const char* time_text = input.tokens[2];
  char minutes_text[kTokenSize];
  snprintf(minutes_text, sizeof minutes_text, "%s", time_text);
  char* colon = strchr(minutes_text, ':');
  if (colon) *colon = 0;
  double minutes = 0, extra_seconds = 0, increment = 0;
  if (!ReadDecimal(minutes_text, 0, kClockSecondsMax / 60, &minutes) ||
      (colon && !ReadDecimal(colon + 1, 0, 59.99, &extra_seconds))) {
    RefuseArgument("the time", "minutes or minutes:seconds", time_text);
    return kCommandDone;
  }
  if (!ReadDecimal(input.tokens[3], 0, kIncrementSecondsMax, &increment)) {
    RefuseArgument("the increment", "seconds from 0 to 3600", input.tokens[3]);
    return kCommandDone;
  }
  double seconds = minutes * 60 + extra_seconds;
  if (seconds <= 0 && increment <= 0) {
    RefuseArgument("the time", "more than 0 when there is no increment", time_text);
    return kCommandDone;
  }
  ForgetExpectedInterfaceClock();
  clocks.primary_control_moves = int(moves);
  clocks.primary_control_time = ClampToInt(seconds * 100);
  clocks.time_left[0] = clocks.time_left[1] = clocks.primary_control_time;
  clocks.increment = ClampToInt(increment * 100);
  if (clocks.primary_control_moves <= 0) {
    clocks.sudden_death_state = 1;
    clocks.primary_control_moves = 1000;
  } else {
    clocks.sudden_death_state = 0;
  }
  clocks.secondary_control_moves = clocks.primary_control_moves;
  clocks.secondary_control_time = clocks.primary_control_time;
  clocks.moves_to_control[0] = clocks.moves_to_control[1] = clocks.primary_control_moves;
  if (clocks.sudden_death_state == 0) {
    LevelPrint(kPrintGeneral, "%d moves/%d seconds primary time control\n", clocks.primary_control_moves,
               clocks.primary_control_time / 100);
    LevelPrint(kPrintGeneral, "%d moves/%d seconds secondary time control\n", clocks.secondary_control_moves,
               clocks.secondary_control_time / 100);
  } else {
    LevelPrint(kPrintGeneral, " game/%d seconds primary time control\n", clocks.primary_control_time / 100);
  }
  if (clocks.increment) LevelPrint(kPrintGeneral, "increment %d seconds.\n", clocks.increment / 100);
  if (settings.adaptive_nps) AdaptHashSizes(block);
  return kCommandDone;
}

// "settc <wmoves> <wtime> <bmoves> <btime>": both clocks, times in minutes
// or hours:minutes.
int CommandSettc(SearchBlock*) {
  if (input.token_count < 5) {
    printf("usage:  settc <wmoves> <wtime> <bmoves> <btime>\n");
    return kCommandDone;
  }
  int64_t moves;
  for (int i : {1, 3}) {
    if (!ReadWholeInteger(input.tokens[i], 1, kControlMovesMax, &moves)) {
      RefuseArgument("the number of moves", "a whole number from 1 to 1000", input.tokens[i]);
      return kCommandDone;
    }
    if (!IsClockText(input.tokens[i + 1])) {
      RefuseArgument("the time", "minutes or hours:minutes", input.tokens[i + 1]);
      return kCommandDone;
    }
  }
  clocks.moves_to_control[kWhite] = TextToInt(input.tokens[1]);
  clocks.time_left[kWhite] = ClampToInt(int64_t(ClockTextToSeconds(input.tokens[2])) * 6000);
  clocks.moves_to_control[kBlack] = TextToInt(input.tokens[3]);
  clocks.time_left[kBlack] = ClampToInt(int64_t(ClockTextToSeconds(input.tokens[4])) * 6000);
  LevelPrint(kPrintGeneral, "time remaining: %s (white).\n", ClockText(clocks.time_left[kWhite]));
  LevelPrint(kPrintGeneral, "time remaining: %s (black).\n", ClockText(clocks.time_left[kBlack]));
  if (clocks.sudden_death_state == 1) {
    LevelPrint(kPrintGeneral, "Sudden-death time control in effect\n");
  } else {
    LevelPrint(kPrintGeneral, "%d moves to next time control (white)\n", clocks.moves_to_control[kWhite]);
    LevelPrint(kPrintGeneral, "%d moves to next time control (black)\n", clocks.moves_to_control[kBlack]);
  }
  return kCommandDone;
}

// "timeleft <wtime> <btime>": both clocks in seconds.
int CommandTimeleft(SearchBlock*) {
  if (input.token_count < 3) {
    printf("usage:  timeleft <wtime> <btime>\n");
    return kCommandDone;
  }
  int64_t seconds;
  for (int i : {1, 2}) {
    if (!ReadWholeInteger(input.tokens[i], 0, kClockSecondsMax, &seconds)) {
      RefuseArgument("the time", "whole seconds from 0 to 10000000", input.tokens[i]);
      return kCommandDone;
    }
  }
  clocks.time_left[kWhite] = ClampToInt(int64_t(TextToInt(input.tokens[1])) * 100);
  clocks.time_left[kBlack] = ClampToInt(int64_t(TextToInt(input.tokens[2])) * 100);
  if (log_files.log_stream) {
    fprintf(log_files.log_stream, "time remaining: %s (Zabrel).\n",
            ClockText(clocks.time_left[game.program_side]));
    fprintf(log_files.log_stream, "time remaining: %s (opponent).\n",
            ClockText(clocks.time_left[Flip(game.program_side)]));
  }
  return kCommandDone;
}

int CommandClock(SearchBlock*) {
  for (int side : {kWhite, kBlack}) {
    unsigned left = clocks.time_left[side] > 0 ? unsigned(clocks.time_left[side]) : 0u;
    LevelPrint(kPrintGeneral, "time remaining (%s): %s", side == kWhite ? "white" : "black",
               FormatHoursMinutesSeconds(left));
    if (clocks.sudden_death_state != 1)
      LevelPrint(kPrintGeneral, "  (%d more moves)", clocks.moves_to_control[side]);
    printf("\n");
  }
  LevelPrint(kPrintGeneral, "\n");
  if (clocks.sudden_death_state == 1) LevelPrint(kPrintGeneral, "Sudden-death time control in effect\n");
  return kCommandDone;
}

int CommandSn(SearchBlock*) {
  if (input.token_count < 2) {
    printf("usage:  sn <nodes>\n");
    return kCommandDone;
  }
  int64_t nodes;
  if (!ReadWholeInteger(input.tokens[1], 0, INT32_MAX, &nodes)) {
    RefuseArgument("the number of nodes", "a whole number from 0 (no limit) to 2147483647", input.tokens[1]);
    return kCommandDone;
  }
  clocks.node_limit = int(nodes);
  LevelPrint(kPrintGeneral, "search nodes set to %d.\n", clocks.node_limit);
  settings.ponder = 0;
  return kCommandDone;
}

int CommandOperator(SearchBlock*) {
  if (input.token_count < 2) {
    printf("usage:  operator <seconds>\n");
    return kCommandDone;
  }
  if (!IsClockText(input.tokens[1])) {
    RefuseArgument("the reserve", "seconds or minutes:seconds", input.tokens[1]);
    return kCommandDone;
  }
  clocks.operator_reserve = ClampToInt(int64_t(ClockTextToSeconds(input.tokens[1])) * 100);
  LevelPrint(kPrintGeneral, "reserving %d seconds per move for operator overhead.\n",
             clocks.operator_reserve / 100);
  return kCommandDone;
}

int CommandSurplus(SearchBlock*) {
  if (input.token_count == 2) clocks.time_surplus = ClampToInt(int64_t(TextToInt(input.tokens[1])) * 6000);
  LevelPrint(kPrintGeneral, "time surplus set to %s.\n", ClockText(clocks.time_surplus));
  return kCommandDone;
}

int CommandTimebook(SearchBlock*) {
  if (input.token_count < 3) {
    printf("usage:  timebook <percentage> <move span>\n");
    return kCommandDone;
  }
  clocks.timebook_factor = TextToInt(input.tokens[1]);
  clocks.timebook_span = TextToInt(input.tokens[2]);
  if (clocks.timebook_factor < 0 || clocks.timebook_factor > 500) {
    LevelPrint(kPrintAlways, "ERROR, factor must be >= 0 and <= 500\n");
    clocks.timebook_factor = 0;
  }
  if (clocks.timebook_span < 0 || clocks.timebook_span > 30) {
    LevelPrint(kPrintAlways, "ERROR, span must be >= 0 and <= 30\n");
    clocks.timebook_span = 0;
  }
  return kCommandDone;
}

int CommandUsage(SearchBlock*) {
  if (input.token_count < 2) {
    printf("usage:  usage <percentage>\n");
    return kCommandDone;
  }
  int percent = TextToInt(input.tokens[1]);
  if (percent > 50) percent = 50;
  if (percent < -50) percent = -50;
  clocks.usage_percent = percent;
  LevelPrint(kPrintGeneral, "time usage up front set to %d percent increase/(-)decrease.\n", percent);
  return kCommandDone;
}

int CommandFlag(SearchBlock*) {
  if (input.token_count < 2) {
    printf("usage:  flag on|off\n");
    return kCommandDone;
  }
  if (strcmp(input.tokens[1], "on") == 0) clocks.flag_claims = 1;
  if (strcmp(input.tokens[1], "off") == 0) clocks.flag_claims = 0;
  LevelPrint(kPrintGeneral, clocks.flag_claims ? "end game on time forfeits\n" : "ignore time forfeits\n");
  return kCommandDone;
}

// "tt": the time allocation by hand. Each round computes the target for the
// side to move, asks how much time the move took (empty: the target),
// charges both clocks and shows them; a negative answer ends it, and so
// does the end of input.
int CommandTt(SearchBlock* block) {
  while (true) {
    game.program_side = game.wtm;
    TimeAllocate(block, 1);
    printf("time used? ");
    fflush(stdout);
    char line[kInputBufferSize];
    int got = TakeInputLine(1, line);
    line[127] = 0;
    int used = got == 1 ? TextToInt(line) : -1;
    if (used == 0) used = clocks.time_target;
    UpdateClocksAfterMove(used, kBlack);
    UpdateClocksAfterMove(used, kWhite);
    InterpretLine(block, "clock");
    game.move_number++;
    if (used < 0) break;
  }
  return kCommandDone;
}
