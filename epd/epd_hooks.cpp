/*
 * Defines the single hook table and fills it with stub functions, so a call through any pointer
 * works before start-up replaces them. The game file pair alone holds state: one pointer, handed
 * back as it was last set.
 */
#include "epd/epd_hooks.h"

#include "engine/position.h"

namespace {

// Without the front end the game file is only what the EPD layer made.
FILE* own_game_file = nullptr;

FILE* OwnGameFile() { return own_game_file; }
void SetOwnGameFile(FILE* file) { own_game_file = file; }
void NoRecordWritten(int, const char*) {}
int NoRecordRead(int, char*) { return 0; }
void NoRecordsCleared() {}
int NoRecords() { return 0; }
int NoSetUp(SearchBlock*, const char*) { return kSetUpRefused; }
void NothingKept(SearchBlock*, int) {}
bool NoStandardInput() { return false; }
int NoInputLine(int) { return -1; }

}  // namespace

// The initialisers are positional and must follow the field order of EpdHooks; NothingKept fills
// both save_game and restore_game.
EpdHooks epd_hooks = {OwnGameFile,      SetOwnGameFile,  NoRecordWritten, NoRecordRead,
                      NoRecordsCleared, NoRecords,       NoSetUp,         NothingKept,
                      NothingKept,      NoStandardInput, NoInputLine};
