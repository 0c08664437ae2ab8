// Program entry and start-up.
#include "frontend/startup.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "book/book_hooks.h"
#include "engine/alloc.h"
#include "engine/hash_tables.h"
#include "engine/hooks.h"
#include "engine/paths.h"
#include "engine/position.h"
#include "engine/print.h"
#include "engine/regular_file.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "epd/epd.h"
#include "epd/epd_hooks.h"
#include "eval/eval.h"
#include "frontend/commands.h"
#include "frontend/game_flow.h"
#include "frontend/game_snapshot.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/logfiles.h"
#include "frontend/pgn.h"
#include "frontend/search_input.h"

StartupState startup;

namespace {

FILE* CurrentLogStream() { return log_files.log_stream; }

// The book builder copies the scanner's words into buffers of its own size.
static_assert(kPgnWordSize == kInputBufferSize);
const char* LastPgnWord() { return input.command_buffer; }
int PgnPlayValue() { return pgn_scan.pgn_play_value; }

FILE* GameFile() { return log_files.game_file; }
void SetGameFile(FILE* file) { log_files.game_file = file; }
// The games the EPD commands keep aside while they borrow the root block.
SavedGame epd_saved_games[kEpdSavedGameSlots];
void SaveGameForEpd(SearchBlock* root, int slot) { SaveGame(root, epd_saved_games[slot]); }
void RestoreGameForEpd(SearchBlock* root, int slot) { RestoreGame(root, epd_saved_games[slot]); }
int TakeAndDropInputLine(int wait) {
  char line[kInputBufferSize];
  return TakeInputLine(wait, line);
}

// The engine's hooks are filled as the program loads, before main runs, so
// that they are in place for whatever runs the front end's code.
const bool front_end_hooks_installed = (InstallFrontEndHooks(), true);

// How long the end of the program waits for the helper threads to end.
constexpr int kExitWaitCentiseconds = 300;

void CopyEnvironmentPath(const char* variable, char (&path)[kPathSize]) {
  if (const char* value = getenv(variable)) SetPath(path, value);
}

// Runs one argument as a command line.
void RunArgument(const char* argument) {
  snprintf(input.command_buffer, sizeof input.command_buffer, "%s", argument);
  if (InterpretCommand(RootBlock()) == 0) printf("ERROR \"%s\" is unknown command-line option\n", argument);
  startup.saved_position = RootBlock()->position;
}

// Opens one candidate start-up file. A name that is no regular file (a
// directory, a named pipe) is reported, once for both passes, and passed
// over as if it were missing.
FILE* OpenStartupCandidate(const char* name, bool* reported) {
  RegularFileOpen why;
  FILE* file = OpenRegularFile(name, "r", &why);
  if (why == RegularFileOpen::kNotRegular && !*reported) {
    printf("ERROR  start-up file %s is not a regular file, skipped\n", name);
    *reported = true;
  }
  return file;
}

FILE* OpenStartupFile() {
  static bool reported_here = false, reported_home = false;
  FILE* file = OpenStartupCandidate(".zabrelrc", &reported_here);
  if (file) return file;
  struct passwd* user = getpwuid(getuid());
  if (!user || !user->pw_dir) return nullptr;
  char name[kInputBufferSize];
  snprintf(name, sizeof name, "%s/.zabrelrc", user->pw_dir);
  return OpenStartupCandidate(name, &reported_home);
}

// One pass over the start-up file: runs the lines that contain "path"
// (first pass) or those that do not (second pass).
void StartupFilePass(bool path_lines) {
  FILE* file = OpenStartupFile();
  if (!file) return;
  SetInputStream(file);
  char line[kInputBufferSize];
  while (TakeInputLine(1, line) == 1) {
    if ((strstr(line, "path") != nullptr) == path_lines) {
      snprintf(input.command_buffer, sizeof input.command_buffer, "%s", line);
      if (InterpretCommand(RootBlock()) == 0) printf("ERROR \"%s\" is unknown rc-file option\n", line);
    }
    // The file's end (its last line may lack a newline) or a line that
    // ran "exit" hands input back to standard input, whose lines belong
    // to the main loop: the pass ends, whether this line ran or not.
    if (ReadingStandardInput()) break;
  }
  // Whatever the lines did, input continues from standard input; an
  // unfinished start-up file leaves nothing behind in the buffer.
  if (!ReadingStandardInput()) {
    ClearInputBuffer();
    SetInputStream(nullptr);
  }
}

// A standard descriptor that the program was started without would be
// taken by the first file it opens: the book or the log would receive the
// console text, or be read as commands. Each closed one is opened on
// /dev/null before anything else is opened.
void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower descriptors are open, so this open takes `fd` itself.
    // Without /dev/null there is nothing safe to put there: the program
    // ends before it touches a file.
    if (open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) _exit(1);
  }
}

void AllocateRootBlock() {
  SearchBlock* root = nullptr;
  AlignedMalloc(&root, 2048, sizeof(SearchBlock));
  if (!root) {
    printf("ERROR  unable to allocate the root search block, exiting\n");
    exit(1);
  }
  ClearSplitBlock(root);
  thread_pool.split_blocks[0] = root;
  root->in_use = 1;
  root->stop_flag = 0;
  root->split_ply = 1;
  root->helper_count = 0;
  root->thread_number = 0;
}

}  // namespace

void SetUpProgram() {
  for (int i = 1; i < kSplitBlockSlots; i++) thread_pool.split_blocks[i] = nullptr;
  BuildBoardTables();
  SetUpThreadAttributes();
  SearchBlock* root = RootBlock();
  ResetToStartPosition(root);
  ClearKillersAndRepetitions();
  GlueStartUp();
  root->list_end[0] = root->move_buffer;
  root->list_end[1] = root->move_buffer;
  OpenBookFiles();
  OpenLogAndGameFiles();
  AllocateHashTables();
  // Thread 0's split blocks now; every other thread's when it first starts.
  if (!AllocateThreadBlocks(0)) ExitProgram(1);
  WipeHashTables();
  BuildKingSafetyTable();
}

void Main(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  CopyEnvironmentPath("ZABREL_BOOK_PATH", paths.bookpath);
  CopyEnvironmentPath("ZABREL_LOG_PATH", paths.logpath);
  CopyEnvironmentPath("ZABREL_TB_PATH", paths.tbpath);

  if (getenv("ZABREL_XBOARD") || (argc > 1 && strcmp(argv[1], "xboard") == 0)) {
    LevelPrint(kPrintAlways, "feature done=0\n");
    startup.feature_done_sent = 0;
  }

  AllocateRootBlock();
  SetInputStream(nullptr);
  AllocateTokens();

  for (int i = 1; i < argc; i++)
    if (strstr(argv[i], "path") || strstr(argv[i], "log")) RunArgument(argv[i]);
  StartupFilePass(true);

  SetUpProgram();

  for (int i = 1; i < argc; i++)
    if (strcmp(argv[i], "c") != 0 && !strstr(argv[i], "path")) RunArgument(argv[i]);
  startup.saved_position = RootBlock()->position;
  startup.initialised = 1;
  startup.game_has_moves = 0;

  StartupFilePass(false);
  SetInputStream(nullptr);

  if (settings.xboard_mode) signal(SIGINT, SIG_IGN);
  LevelPrint(kPrintGeneral, "\nZabrel v%s (%d cpus)\n\n", kVersionText,
             settings.smpmt_threads > 0 ? settings.smpmt_threads : 1);

  ResetForNextGame(1);

  LoadDefaultPersonality(RootBlock());

  MainLoop();
}

void InstallFrontEndHooks() {
  engine_hooks = {ExitProgram,      InputPending,  HandleInputWhileSearching, HandleEndingInputWhileWaiting,
                  CurrentLogStream, BookChooseMove};
  book_hooks = {ScanPgn, NextPgnMove, LastPgnWord, PgnPlayValue};
  epd_hooks = {GameFile,          SetGameFile,          WriteGameRecord,     ReadGameRecord,
               ClearGameRecords,  NextGameRecordIndex,  SetUpFenText,        SaveGameForEpd,
               RestoreGameForEpd, ReadingStandardInput, TakeAndDropInputLine};
}

void ExitProgram(int status) {
  // A search that still runs stops first; helpers that cannot come back
  // (one waits for the main thread, which ends here) are left to the exit.
  search.stop_search_now = 1;
  EndHelperThreads(kExitWaitCentiseconds);
  fflush(stdout);
  exit(status);
}
