/*
 * Loads FEN text into a search block for scoring, and rewrites FEN text into colour-reversed or
 * left-right mirrored form so that the two scores can be compared. Both rewrites split the text
 * into fields, expand the placement to one character per square, transform it and join it again.
 * Scores also depend on the global settings, search state and weights, so PrepareEvaluationTests
 * must run before scoring.
 */
#include "eval_fixture.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "engine/bitboards.h"
#include "engine/position.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "eval/eval.h"
#include "eval/eval_weights.h"
#include "test_support.h"

// The side to move is read from the shared game object, not the block, so callers keep the result
// and pass it to Score.
int EvalBlock::Set(const std::string& fen) {
  if (ParseFenText(block, fen.c_str(), 0) != kSetUpAccepted) return -1;
  block->ply_status[1] = block->ply_status[0];
  ForgetPawnEntry(block);
  return game.wtm;
}

int EvalBlock::Score(int wtm) { return StaticScore(block, 1, wtm, -99999, 99999); }

void PrepareEvaluationTests() {
  BuildEngineTablesForTests();
  settings.skill_level = 100;
  search.draw_score_by_side[0] = search.draw_score_by_side[1] = 0;
  // Tests may change single weights; restoring the whole set before each one stops a change
  // leaking into the next.
  eval_weights = default_eval_weights;
  BuildKingSafetyTable();
}

namespace {

// Pads short text to four fields, so callers can index 0 to 3 unchecked; a missing side to move
// becomes "w", the others "-".
std::vector<std::string> Fields(const std::string& fen) {
  std::istringstream in(fen);
  std::vector<std::string> fields;
  for (std::string f; in >> f;) fields.push_back(f);
  while (fields.size() < 4) fields.push_back(fields.size() == 1 ? "w" : "-");
  return fields;
}

std::vector<std::string> Ranks(const std::string& placement) {
  std::vector<std::string> ranks;
  std::string rank;
  for (char c : placement) {
    if (c == '/') {
      ranks.push_back(rank);
      rank.clear();
    } else if (isdigit(static_cast<unsigned char>(c))) {
      // "3p4" becomes "111p1111", so reversing a rank moves whole squares and case changes leave
      // empty ones alone.
      rank.append(size_t(c - '0'), '1');
    } else {
      rank += c;
    }
  }
  ranks.push_back(rank);
  return ranks;
}

// Ranks back to placement text, runs of empty squares as one digit.
std::string Join(const std::vector<std::string>& ranks) {
  std::string out;
  for (size_t i = 0; i < ranks.size(); i++) {
    if (i) out += '/';
    int empty = 0;
    for (char c : ranks[i]) {
      if (c == '1') {
        empty++;
        continue;
      }
      if (empty) out += char('0' + empty);
      empty = 0;
      out += c;
    }
    // Empty squares at the end of a rank have no piece after them to write their count: "p1111111"
    // gives "p7" here.
    if (empty) out += char('0' + empty);
  }
  return out;
}

bool IsSquare(const std::string& text) {
  return text.size() == 2 && text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' && text[1] <= '8';
}

}  // namespace

std::string ColourFlippedFen(const std::string& fen) {
  auto f = Fields(fen);
  auto ranks = Ranks(f[0]);
  std::vector<std::string> flipped(ranks.rbegin(), ranks.rend());
  for (auto& rank : flipped)
    for (char& c : rank) c = isupper(static_cast<unsigned char>(c)) ? char(tolower(c)) : char(toupper(c));
  std::string castle;
  if (f[2] != "-") {
    // Walking the letters in this order fixes the output order; "Kq" becomes "Qk".
    for (char c : std::string("KQkq"))
      if (f[2].find(isupper(static_cast<unsigned char>(c)) ? char(tolower(c)) : char(toupper(c))) !=
          std::string::npos)
        castle += c;
  }
  std::string ep = IsSquare(f[3]) ? f[3] : "-";
  // e3 becomes e6: '1' + ('8' - '3').
  if (ep != "-") ep[1] = char('1' + ('8' - ep[1]));
  return Join(flipped) + (f[1] == "w" ? " b " : " w ") + (castle.empty() ? "-" : castle) + " " + ep;
}

std::string MirroredFen(const std::string& fen) {
  auto f = Fields(fen);
  auto ranks = Ranks(f[0]);
  for (auto& rank : ranks) rank = std::string(rank.rbegin(), rank.rend());
  std::string ep = IsSquare(f[3]) ? f[3] : "-";
  // c6 becomes f6: 'a' + ('h' - 'c').
  if (ep != "-") ep[0] = char('a' + ('h' - ep[0]));
  return Join(ranks) + " " + f[1] + " - " + ep;
}

// The limit counts accepted positions, not lines read. A file that cannot be opened adds nothing,
// so callers check the total.
std::vector<std::string> FensFromFiles(const std::vector<std::string>& files, size_t per_file) {
  std::vector<std::string> fens;
  for (const auto& file : files) {
    std::ifstream in(TestDataPath("epd/" + file));
    size_t taken = 0;
    for (std::string line; taken < per_file && std::getline(in, line);) {
      std::istringstream words(line);
      std::string fields[4], text;
      int n = 0;
      while (n < 4 && words >> fields[n]) n++;
      if (n < 4) continue;
      // EPD operations may follow the fourth field directly after ';'.
      for (auto& field : fields)
        if (auto cut = field.find(';'); cut != std::string::npos) field.resize(cut);
      fens.push_back(fields[0] + " " + fields[1] + " " + fields[2] + " " +
                     (fields[3].empty() ? "-" : fields[3]));
      taken++;
    }
  }
  return fens;
}
