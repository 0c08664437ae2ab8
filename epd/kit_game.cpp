// Game records and the PGN writer of the kit.
#include "epd/kit_game.h"

#include "epd/kit_san.h"

namespace kit {
namespace {

// Keeps a game as tag pairs, a result code and a move list, and turns it into PGN text. NewGame
// fills the roster, SetTag overwrites a tag in place or appends it, and RecordMove appends a move
// untested. GamePgn then replays the moves from game.start to number and spell them, so they must
// be playable in that order.
constexpr size_t kPgnLineLength = 79;

// A tag value with PGN's escapes for '"' and '\'.
std::string Escaped(const std::string& value) {
  std::string text;
  for (char c : value) {
    if (c == '"' || c == '\\') text += '\\';
    // A tag pair has to stay on one line, so a line break in the value becomes a space.
    if (c == '\n' || c == '\r') c = ' ';
    text += c;
  }
  return text;
}

}  // namespace

const char* const kRosterTags[kRosterSize] = {"Event", "Site", "Date", "Round", "White", "Black", "Result"};

Game NewGame() {
  Game game;
  // Runs parallel to kRosterTags: both must keep the same order.
  static const char* const kDefaults[kRosterSize] = {"?", "?", "????.??.??", "?", "?", "?", "*"};
  for (int i = 0; i < kRosterSize; i++) game.tags.push_back({kRosterTags[i], kDefaults[i]});
  return game;
}

const std::string* TagValue(const Game& game, const std::string& name) {
  for (const auto& tag : game.tags)
    if (tag.first == name) return &tag.second;
  return nullptr;
}

void SetTag(Game* game, const std::string& name, const std::string& value) {
  for (auto& tag : game->tags)
    if (tag.first == name) {
      tag.second = value;
      return;
    }
  game->tags.push_back({name, value});
}

int ResultCodeOfText(const std::string& text) {
  if (text == "1-0") return kWhiteWins;
  if (text == "0-1") return kBlackWins;
  if (text == "1/2-1/2") return kDraw;
  if (text == "*") return kUnknownResult;
  return -1;
}

const char* ResultText(int code) {
  switch (code) {
    case kWhiteWins:
      return "1-0";
    case kBlackWins:
      return "0-1";
    case kDraw:
      return "1/2-1/2";
    default:
      return "*";
  }
}

void RecordMove(Game* game, const Move& move) { game->moves.push_back(move); }

std::string GamePgn(const Game& game) {
  std::string text;
  for (const auto& tag : game.tags) {
    // The result tag always agrees with the result that ends the movetext.
    std::string value = tag.first == "Result" ? ResultText(game.result) : tag.second;
    text += "[" + tag.first + " \"" + Escaped(value) + "\"]\n";
  }
  text += "\n";
  std::string line;
  auto add = [&](const std::string& word) {
    // The 1 is the joining space: a 75-character line still takes a 3-character word (79), a
    // 76-character line is written out first.
    if (!line.empty() && line.size() + 1 + word.size() > kPgnLineLength) {
      text += line + "\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  };
  Position p = game.start;
  bool first = true;
  for (const Move& m : game.moves) {
    // Black's move gets a number only when it opens the movetext, as in "1... e5".
    if (p.active == kWhite)
      add(std::to_string(p.fullmove_number) + ".");
    else if (first)
      add(std::to_string(p.fullmove_number) + "...");
    first = false;
    // SAN depends on the position before the move, so it is written before ApplyMove.
    add(MoveToSan(p, m));
    ApplyMove(&p, m);
  }
  add(ResultText(game.result));
  text += line + "\n\n";
  return text;
}

}  // namespace kit
