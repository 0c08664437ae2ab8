// Engine settings commands: skill, swindle mode, the search trace, batch
// input, the directories of books, logs and tablebases, and logging.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "engine/paths.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/logfiles.h"

namespace {

constexpr int kSkillTerms = 4;
constexpr int kLogNumberLimit = 100000;
constexpr int kLogLineSize = 128;  // the log is read back 127 characters at a time

// "skill" weakens the search by scaling four search terms. It scales from
// their full-strength values, so that a skill set in a later game means
// the same as in the first.
struct SkillState {
  int32_t full_strength[kSkillTerms] = {};
  int32_t scaled[kSkillTerms] = {};
  bool scaled_valid = false;
};
SkillState skill_state;

int32_t* SkillTerm(int i) {
  int32_t* terms[kSkillTerms] = {&search_params.null_move_reduction, &search_params.check_extension,
                                 &search_params.lmr_min_reduction, &search_params.lmr_max_reduction};
  return terms[i];
}

void ScaleSkillTerms(int level) {
  // Terms changed since the last scaling (by "personality") are the new
  // full-strength values.
  bool unchanged = skill_state.scaled_valid;
  for (int i = 0; i < kSkillTerms && unchanged; i++) unchanged = *SkillTerm(i) == skill_state.scaled[i];
  if (!unchanged)
    for (int i = 0; i < kSkillTerms; i++) skill_state.full_strength[i] = *SkillTerm(i);
  for (int i = 0; i < kSkillTerms; i++) {
    *SkillTerm(i) = skill_state.full_strength[i] * level / 100;
    skill_state.scaled[i] = *SkillTerm(i);
  }
  skill_state.scaled_valid = true;
}

// The second argument of a line split at blanks, tabs and '=' only (so
// that ';' and '/' stay in a path): its start and length in the command
// buffer, which tokens would cut at 127 characters.
const char* PathArgument(size_t* length) {
  const char* delimiters = " \t=";
  const char* p = input.command_buffer;
  p += strspn(p, delimiters);
  p += strcspn(p, delimiters);
  p += strspn(p, delimiters);
  *length = strcspn(p, delimiters);
  return *length ? p : nullptr;
}

bool SameFile(FILE* a, const char* name) {
  struct stat first, second;
  return fstat(fileno(a), &first) == 0 && stat(name, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// Copies the game file's first `records` records into `to`, so that a log
// started in the middle of a game still holds the whole game.
void CopyGameRecords(FILE* from, FILE* to, int records) {
  char record[kGameRecordSize];
  fseek(from, 0, SEEK_SET);
  fseek(to, 0, SEEK_SET);
  for (int i = 0; i < records && fread(record, 1, kGameRecordSize, from) == size_t(kGameRecordSize); i++)
    fwrite(record, 1, kGameRecordSize, to);
  fflush(to);
}

void LogOn() {
  // Start-up opens the files of the first game; a log that is on stays.
  if (!log_files.game_file || log_files.log_stream) return;
  int n = PickLogNumber();
  char log_name[sizeof log_files.log_file_name], game_name[sizeof log_files.game_file_name];
  snprintf(log_name, sizeof log_name, "%s/log.%03d", paths.logpath, n);
  snprintf(game_name, sizeof game_name, "%s/game.%03d", paths.logpath, n);
  FILE* game_file = OpenLogDirectoryFile(game_name, false, true);
  if (!game_file) {
    printf("ERROR  unable to open %s, logging stays off\n", game_name);
    return;
  }
  CopyGameRecords(log_files.game_file, game_file, NextGameRecordIndex());
  fclose(log_files.game_file);
  log_files.game_file = game_file;
  log_files.log_stream = OpenLogDirectoryFile(log_name, false, false);
  if (!log_files.log_stream) printf("ERROR  unable to open %s, logging stays off\n", log_name);
  snprintf(log_files.log_file_name, sizeof log_files.log_file_name, "%s", log_name);
  snprintf(log_files.game_file_name, sizeof log_files.game_file_name, "%s", game_name);
}

// The game goes on in the open game file; both files of the current game
// are deleted.
void LogOff() {
  if (log_files.log_stream) fclose(log_files.log_stream);
  log_files.log_stream = nullptr;
  if (log_files.log_file_name[0]) remove(log_files.log_file_name);
  if (log_files.game_file_name[0]) remove(log_files.game_file_name);
}

// Counts the log's lines as the log reader reads them.
long CountLogLines(FILE* log) {
  char line[kLogLineSize];
  long lines = 0;
  while (fgets(line, sizeof line, log)) lines++;
  return lines;
}

// "log +c [file]": the last c lines of the current log.
void ShowLogTail(int count) {
  const char* output_name = input.token_count > 2 ? input.tokens[2] : nullptr;
  if (FileNameTokenRefused(2)) return;
  if (log_files.log_stream) fflush(log_files.log_stream);
  FILE* log = fopen(log_files.log_file_name, "r");
  if (!log) {
    printf("ERROR  unable to read log file %s\n",
           log_files.log_file_name[0] ? log_files.log_file_name : "(none)");
    return;
  }
  FILE* out = stdout;
  if (output_name) {
    if (SameFile(log, output_name)) {
      printf("ERROR  the log can not be copied onto itself\n");
      fclose(log);
      return;
    }
    out = fopen(output_name, "w");
    if (!out) {
      printf("ERROR  unable to open %s for writing\n", output_name);
      fclose(log);
      return;
    }
  }
  long skip = CountLogLines(log) - (count > 0 ? count : 0);
  rewind(log);
  char line[kLogLineSize];
  for (long i = 0; fgets(line, sizeof line, log); i++) {
    if (i < skip) continue;
    line[strcspn(line, "\n")] = 0;
    for (char* p = line; *p; p++)
      if (*p == '\r') *p = ' ';
    fprintf(out, "%s\n", line);
  }
  fclose(log);
  if (out != stdout) fclose(out);
}

}  // namespace

// "skill <1-100>": once per game. A level out of range is refused and
// changes nothing, so the game's one change is still to come.
int CommandSkill(SearchBlock*) {
  if (input.token_count < 2) {
    printf("usage:  skill <1-100>\n");
    return kCommandDone;
  }
  if (game.skill_changed) {
    printf("ERROR:  skill can only be changed one time in a game\n");
    return kCommandDone;
  }
  int level = TextToInt(input.tokens[1]);
  if (level < 1 || level > 100) {
    printf("ERROR: skill range is 1-100 only\n");
    return kCommandDone;
  }
  settings.skill_level = level;
  game.skill_changed = 1;
  LevelPrint(kPrintGeneral, "skill level set to %d%%\n", level);
  ScaleSkillTerms(level);
  return kCommandDone;
}

int CommandSwindle(SearchBlock*) {
  if (input.token_count > 1 && strcmp(input.tokens[1], "on") == 0)
    settings.swindle_on = 1;
  else if (input.token_count > 1 && strcmp(input.tokens[1], "off") == 0)
    settings.swindle_on = 0;
  else
    printf("usage:  swindle on|off\n");
  return kCommandDone;
}

int CommandTrace(SearchBlock*) {
  printf("Sorry, but I can't display traces unless compiled with -DTRACE\n");
  if (input.token_count < 2) {
    printf("usage:  trace <depth>\n");
    return kCommandDone;
  }
  settings.trace_depth = TextToInt(input.tokens[1]);
  printf("trace=%d\n", settings.trace_depth);
  return kCommandDone;
}

int CommandBatch(SearchBlock*) {
  if (input.token_count > 1 && strcmp(input.tokens[1], "on") == 0)
    settings.batch_on = 1;
  else if (input.token_count > 1 && strcmp(input.tokens[1], "off") == 0)
    settings.batch_on = 0;
  else
    printf("usage:  batch on|off\n");
  return kCommandDone;
}

// "bookpath", "logpath", "tbpath" <path>; a list of tablebase directories
// is given in parentheses. The book and log directories can change only
// while no log is open (on the command line, or with logging off).
int CommandPath(SearchBlock*) {
  const char* word = input.tokens[0];
  char* target = MatchCommandWord("logpath", word)    ? paths.logpath
                 : MatchCommandWord("bookpath", word) ? paths.bookpath
                                                      : paths.tbpath;
  if (target != paths.tbpath && log_files.log_stream) {
    LevelPrint(kPrintAlways, "ERROR -- this must be used on command line only\n");
    return kCommandDone;
  }
  size_t length = 0;
  const char* path = PathArgument(&length);
  if (!path) {
    printf("usage:  bookpath|perspath|logpath|tbpath <path>\n");
    return kCommandDone;
  }
  const char* open = static_cast<const char*>(memchr(path, '(', length));
  if (open) {
    const char* close = static_cast<const char*>(memchr(open, ')', length - size_t(open - path)));
    if (!close) {
      LevelPrint(kPrintAlways, "ERROR multiple paths must be enclosed in ( and )\n");
      return kCommandDone;
    }
    path = open + 1;
    length = size_t(close - path);
  }
  if (length > kPathSize - 1) {
    printf("ERROR  path longer than %d characters, not changed\n", int(kPathSize - 1));
    return kCommandDone;
  }
  memcpy(target, path, length);
  target[length] = 0;
  return kCommandDone;
}

// "log on", "log off", "log <n>" (the first number to use, before the
// first log is opened) or "log +<lines> [file]".
int CommandLog(SearchBlock*) {
  if (input.token_count < 2) {
    printf("usage:  log on|off|n [filename]\n");
    return kCommandDone;
  }
  const char* argument = input.tokens[1];
  if (strcmp(argument, "on") == 0) {
    LogOn();
  } else if (strcmp(argument, "off") == 0) {
    LogOff();
  } else if (argument[0] >= '0' && argument[0] <= '9') {
    int n = TextToInt(argument);
    if (n >= kLogNumberLimit)
      printf("ERROR  log numbers end at %d\n", kLogNumberLimit - 1);
    else if (log_files.log_number == 0)
      log_files.log_number = n;
  } else {
    ShowLogTail(TextToInt(argument));
  }
  return kCommandDone;
}
