// The shipped help file: every command word of the interpreter has a topic
// that "help <word>" finds, and every part of the file is closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/interpreter.h"
#include "test_support.h"

namespace {

std::vector<std::string> HelpFileLines() {
  std::ifstream file(TestDataPath("../../zabrel.hlp"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> MarkerWords(const std::string& marker) {
  std::istringstream words(marker.substr(1, marker.size() - 2));
  std::vector<std::string> result;
  for (std::string word; words >> word;) result.push_back(word);
  return result;
}

TEST(HelpFile, EveryCommandWordHasTheTopicThatHelpFinds) {
  std::vector<std::string> lines = HelpFileLines();
  ASSERT_GT(lines.size(), 100u) << "zabrel.hlp missing from the repository root";
  int words = 0;
  for (int i = 0; const char* word = CommandChainWord(i); i++) {
    if (!*word) continue;  // the FEN test has no word
    words++;
    // "help <word>" shows the first line that begins with '<' and holds
    // the word anywhere.
    const std::string* found = nullptr;
    for (const std::string& line : lines)
      if (line[0] == '<' && line.find(word) != std::string::npos) {
        found = &line;
        break;
      }
    ASSERT_NE(found, nullptr) << "no topic for \"" << word << "\"";
    std::vector<std::string> names = MarkerWords(*found);
    EXPECT_NE(std::find(names.begin(), names.end(), word), names.end())
        << "\"help " << word << "\" finds " << *found;
  }
  EXPECT_GT(words, 130);
}

TEST(HelpFile, PartsAreClosedAndLinesFitOneRead) {
  std::vector<std::string> lines = HelpFileLines();
  ASSERT_FALSE(lines.empty());
  bool open = true;  // the first page starts open
  for (const std::string& line : lines) {
    EXPECT_LT(line.size(), 127u) << line;
    EXPECT_EQ(line.find('\r'), std::string::npos);
    if (line == "<end>") {
      EXPECT_TRUE(open) << "an <end> without its topic";
      open = false;
    } else if (!line.empty() && line[0] == '<') {
      EXPECT_FALSE(open) << line << " begins inside another part";
      EXPECT_EQ(line.back(), '>') << line;
      open = true;
    } else {
      EXPECT_TRUE(open) << "text outside a topic: " << line;
    }
  }
  EXPECT_FALSE(open) << "the last part has no <end>";
}

}  // namespace
