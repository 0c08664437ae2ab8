// The kit's game record: the Seven Tag Roster (and any further tags), a
// result code, the moves from the initial position, and its PGN text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "epd/kit_position.h"

namespace kit {

// Result codes.
enum ResultCode : int { kWhiteWins = 0, kBlackWins = 1, kDraw = 2, kUnknownResult = 3 };

constexpr int kRosterSize = 7;
extern const char* const kRosterTags[kRosterSize];  // Event .. Result

struct Game {
  std::vector<std::pair<std::string, std::string>> tags;  // the roster first
  int result = kUnknownResult;
  Position start = InitialPosition();
  std::vector<Move> moves;
};

// A new game with the roster's default values.
Game NewGame();

// The value of a tag, or null.
const std::string* TagValue(const Game& game, const std::string& name);
void SetTag(Game* game, const std::string& name, const std::string& value);

// The code of a result text, -1 for any other text.
int ResultCodeOfText(const std::string& text);
const char* ResultText(int code);

void RecordMove(Game* game, const Move& move);

// PGN text: tag pairs, a blank line, the movetext with the result, and a
// blank line after it.
std::string GamePgn(const Game& game);

}  // namespace kit
