// The PGN scanner and NextPgnMove: hand-written movetext for each shape
// that real files use, the tag stores, the bounds, and every game of the
// real collections in tests/data/pgn checked against pgn-extract.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/makemove.h"
#include "engine/movetext.h"
#include "engine/position.h"
#include "engine/settings.h"
#include "frontend/input.h"
#include "frontend/pgn.h"
#include "test_files.h"
#include "test_support.h"

namespace {

using Scanned = std::vector<std::pair<int, std::string>>;

// Everything ScanPgn hands back for `text`: (result, command buffer) pairs;
// tag lines are shown as (1, "").
Scanned ScanAll(const std::string& text, int mode) {
  AllocateTokens();
  // The stream reads the string's own bytes, so `text` has to outlive it; mode "r" keeps the
  // const_cast harmless because nothing is written through the pointer.
  FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  Scanned out;
  // The scanner keeps its place between calls, so a call with a null stream comes before the first
  // read and one scan does not start from where the last one stopped.
  ScanPgn(nullptr, 0);
  // The word is copied out after each call because the next candidate goes into the same command
  // buffer.
  for (int result; (result = ScanPgn(stream, mode)) != kPgnEnd;)
    out.emplace_back(result, result == kPgnTagLine ? "" : input.command_buffer);
  fclose(stream);
  return out;
}

// Drops the tag-line and suggestion results, so a test can compare the words alone and state the
// tag results only where they matter.
std::vector<std::string> Candidates(const std::string& text, int mode = kPgnMainLine) {
  std::vector<std::string> words;
  for (auto& [result, word] : ScanAll(text, mode))
    if (result == kPgnCandidate) words.push_back(word);
  return words;
}

using Words = std::vector<std::string>;

// Each row is scanned as a stream of its own. Move numbers, glyphs such as $1 and detached marks
// such as !? must vanish, while check and mate signs stay on the word for NextPgnMove to deal
// with.
TEST(PgnScan, MovetextAsRealFilesWriteIt) {
  struct Case {
    const char* text;
    Words expected;
  };
  const Case cases[] = {
      {"1. e4 e5 2. Nf3", {"e4", "e5", "Nf3"}},
      {"12.Nf3 12...Nc6 13.0-0 13...0-0-0+ 14.O-O# 15. 0-0-0#",
       {"Nf3", "Nc6", "0-0", "0-0-0+", "O-O#", "0-0-0#"}},
      {"1.e4 1... e5 2 . Nf3", {"e4", "e5", "Nf3"}},
      {"e4 {best by test} e5", {"e4", "e5"}},
      {"e4 (e3 d5) e5", {"e4", "e5"}},
      {"e4 (e3 (d3 d6) (c3 {a (long} c6) d5) e5", {"e4", "e5"}},
      {"e4 {[%clk 0:01:02]} e5 {[%clk 0:00:59]} 2. Nf3", {"e4", "e5", "Nf3"}},
      {"e4 $1 e5 $14 Nf3 !? Nc6", {"e4", "e5", "Nf3", "Nc6"}},
      {"e4 ; a comment to the line end Qh5\ne5 ; another {\nNf3", {"e4", "e5", "Nf3"}},
      {"e4\n% an escape line d4 d5\ne5", {"e4", "e5"}},
      {"e4 e5\r\nNf3 Nc6\r\n", {"e4", "e5", "Nf3", "Nc6"}},
      {"1.\te4\te5", {"e4", "e5"}},
      // A move glued to the comment or variation that follows it, or after it.
      {"e4{good} e5(d5)Nf3 {fine}Nc6", {"e4", "e5", "Nf3", "Nc6"}},
      // The four results: three are candidates (NextPgnMove gives 0), "*" is skipped.
      {"e4 1-0 0-1 1/2-1/2 *", {"e4", "1-0", "0-1", "1/2-1/2"}},
      // A ';' inside a brace comment is text; a '}' inside a ';' comment is too.
      {"e4 {a ; b} e5 ; c } d\nNf3", {"e4", "e5", "Nf3"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Candidates(c.text), c.expected) << c.text;
}

TEST(PgnScan, SuggestionModeHandsBackTheFirstWordOfAComment) {
  // Only one word per comment or variation comes back, with result 2: "(1... Nc6 2. Bb5)" skips
  // the detached number and gives Nc6, not Bb5. The clock comment has no word to offer and gives
  // nothing.
  Scanned scanned =
      ScanAll("e4 {best by test} e5 (e6 d4) Nf3 (1... Nc6 2. Bb5) {[%clk 0:01:00]} Nc6", kPgnSuggestions);
  Scanned expected = {{0, "e4"}, {2, "best"}, {0, "e5"}, {2, "e6"}, {0, "Nf3"}, {2, "Nc6"}, {0, "Nc6"}};
  EXPECT_EQ(scanned, expected);
  // A move number stays on a suggested move; NextPgnMove takes it off.
  scanned = ScanAll("e4 (1.d4 d5) e5 (12.0-0)", kPgnSuggestions);
  expected = {{0, "e4"}, {2, "1.d4"}, {0, "e5"}, {2, "12.0-0"}};
  EXPECT_EQ(scanned, expected);
}

TEST(PgnScan, TagsAreMatchedByTheirExactNames) {
  // The tag stores are global, so they are cleared first; otherwise a value left by an earlier
  // test could satisfy the checks below.
  players = Players{};
  std::string text =
      "[Event \"Hastings\"]\n[EventDate \"1895.08.05\"]\n[Site \"Hastings ENG\"]\n[Date \"1895.08.10\"]\n"
      "[UTCDate \"2022.01.15\"]\n[Round \"3\"]\n[White \"Pillsbury, Harry\"]\n[WhiteElo \"2600\"]\n"
      "[WhiteTitle \"GM\"]\n[WhiteFideId \"123\"]\n[WhiteRatingDiff \"+5\"]\n[Black \"Tarrasch, Siegbert\"]\n"
      "[BlackTitle \"GM\"]\n[BlackElo \"2590\"]\n[BlackFideId \"456\"]\n[Result \"1-0\"]\n"
      "[Opening \"Queen's Gambit\"]\n\n1. d4 1-0\n";
  Scanned scanned = ScanAll(text, kPgnMainLine);
  // 17 tag lines plus the candidates "d4" and "1-0" make 19. The ASSERT also guards the indexing
  // in the next line.
  ASSERT_EQ(scanned.size(), 19u);
  for (int i = 0; i < 17; i++) EXPECT_EQ(scanned[size_t(i)].first, kPgnTagLine);
  // The look-alike tags come after the real ones in the text. A match by prefix would let
  // EventDate overwrite Event, or WhiteTitle put "GM" in place of the player's name, and these
  // checks would fail.
  EXPECT_STREQ(players.pgn_event, "Hastings");
  EXPECT_STREQ(players.pgn_site, "Hastings ENG");
  EXPECT_STREQ(players.pgn_date, "1895.08.10");
  EXPECT_STREQ(players.pgn_round, "3");
  EXPECT_STREQ(players.white_player_name, "Pillsbury, Harry");
  EXPECT_STREQ(players.white_player_elo, "2600");
  EXPECT_STREQ(players.black_player_name, "Tarrasch, Siegbert");
  EXPECT_STREQ(players.black_player_elo, "2590");
  EXPECT_STREQ(game.game_result_text, "1-0");
  players = Players{};
  // The Result tag wrote to the shared game state, so the undecided result "*" is put back for the
  // tests that follow.
  snprintf(game.game_result_text, sizeof game.game_result_text, "*");
}

TEST(PgnScan, TagValuesAreUnescapedAndBounded) {
  players = Players{};
  std::string long_name(300, 'x');
  // 126 ASCII bytes and then a two-byte character that does not fit.
  std::string cut_site = std::string(126, 's') + "\xc3\xa9" + "tail";
  // The last two tags are malformed: one lacks its closing quote, the other has no quotes at all.
  // Both must leave "?" in their fields, and neither may leak words into the moves.
  std::string text = "[White \"A \\\"B\\\" \\\\ C\"]\n[Black \"" + long_name + "\"]\n[Site \"" + cut_site +
                     "\"]\n[Event \"no closing quote]\n[Round 5]\n1. e4";
  EXPECT_EQ(Candidates(text), Words{"e4"});
  EXPECT_STREQ(players.white_player_name, "A \"B\" \\ C");
  EXPECT_EQ(std::string(players.black_player_name), std::string(kTextSize - 1, 'x'));
  // The cut falls before the two-byte character, since half of it would be invalid UTF-8. The
  // "tail" after it must not be moved up into the free byte.
  EXPECT_EQ(std::string(players.pgn_site), std::string(126, 's'));
  EXPECT_STREQ(players.pgn_event, "?");
  EXPECT_STREQ(players.pgn_round, "?");
  players = Players{};
}

TEST(PgnScan, FenTagSetsThePositionAndItsFieldsAreNoMoves) {
  SearchBlock* block = FreshRootBlock();
  // "K", "w" and "b1" would be taken for moves if the scan read on inside
  // the tag.
  Words words = Candidates("[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\"]\n\n1. O-O Kd7 *\n");
  EXPECT_EQ(words, (Words{"O-O", "Kd7"}));
  // Square 0 is a1 and each rank adds 8, so 4 is e1 and 7 is h1. The empty a1 shows that the
  // initial position is gone.
  EXPECT_EQ(block->position.board[4], kKing);
  EXPECT_EQ(block->position.board[7], kRook);
  EXPECT_EQ(block->position.board[0], 0);
  // Index 1 is White and bit 1 the king side, so the value 1 is the lone "K" of the tag.
  EXPECT_EQ(block->ply_status[0].castle_rights[1], 1);
  // Castling is impossible in the initial position, so a nonzero move here also proves that the
  // tag changed the board.
  EXPECT_NE(NextPgnMove(block, "O-O", 0, 1), 0);
  FreshRootBlock();
}

TEST(PgnScan, PlayValueComesFromTheCommentRightAfterTheMove) {
  AllocateTokens();
  std::string text = "e4 {play 45} e5 {good} Nf3 play 9 Nc6 { nice play  12 } d4 {x} {play 7}\n";
  FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  ScanPgn(nullptr, 0);
  std::vector<std::pair<std::string, int>> seen;
  // The play value belongs to the candidate just returned and is read before the next call. The
  // scanner must therefore have looked past the move at its comment by the time it returns.
  while (ScanPgn(stream, kPgnMainLine) == kPgnCandidate)
    seen.emplace_back(input.command_buffer, pgn_scan.pgn_play_value);
  fclose(stream);
  // "play 9" outside braces is ordinary text, so "play" comes back as a candidate and Nf3 keeps 0.
  // For d4 only the first comment counts, and the 7 in the second one is ignored.
  std::vector<std::pair<std::string, int>> expected = {{"e4", 45},  {"e5", 0},   {"Nf3", 0},
                                                       {"play", 0}, {"Nc6", 12}, {"d4", 0}};
  EXPECT_EQ(seen, expected);
}

TEST(PgnScan, CommentOpenForAHundredLinesIsAbandoned) {
  std::string text = "e4 {never closed\n";
  // 120 lines take the open comment past the limit of 100 and leave some lines over, so the
  // scanner has to recover before it reaches the next game.
  for (int i = 0; i < 120; i++) text += "text\n";
  text += "[Event \"next\"]\n1. d4\n";
  testing::internal::CaptureStdout();
  Words words = Candidates(text);
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("ERROR.  comment spans over 100 lines, starting at line 1\n"), std::string::npos)
      << output;
  // front() and back() on an empty vector are undefined, hence an ASSERT. Only the two ends are
  // compared, which leaves open what the remaining "text" lines produce.
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words.front(), "e4");
  EXPECT_EQ(words.back(), "d4");
  // A variation left open at the end of the file ends the scan.
  EXPECT_EQ(Candidates("e4 (e3 d5"), Words{"e4"});
}

TEST(PgnScan, LinesLongerThanTheBufferKeepTheirWords) {
  // A whole game on one line, well over the buffer.
  std::string line;
  Words expected;
  for (int i = 0; i < 2000; i++) {
    const char* cycle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    // Both plies of a move get the same number, as in "1. Nf3 1. Nf6 2. Ng1". The scanner does not
    // check legality, so the cycle can run on for 2000 words.
    line += std::to_string(i / 2 + 1) + ". " + cycle[i % 4] + " ";
    expected.push_back(cycle[i % 4]);
  }
  // The line comes to 17786 bytes. This guard fails if the buffer ever grows so far that the line
  // no longer crosses it more than once.
  ASSERT_GT(line.size(), size_t(kPgnLineSize) * 2);
  EXPECT_EQ(Candidates(line + "\n"), expected);
  // A word longer than the buffer is no move and is dropped whole.
  EXPECT_EQ(Candidates("e4 " + std::string(9000, 'a') + " e5\nNf3"), (Words{"e4", "e5", "Nf3"}));
  // An over-long tag line gives nothing but its tag result.
  Scanned scanned = ScanAll("[Annotator \"" + std::string(5000, 'N') + " Nf3\"]\n1. e4", kPgnMainLine);
  // The Nf3 at the end of the tag value lies beyond the first buffer load, and must still be
  // treated as part of the tag.
  EXPECT_EQ(scanned, (Scanned{{1, ""}, {0, "e4"}}));
}

TEST(PgnScan, LineNumberAndDroppedLine) {
  AllocateTokens();
  std::string text = "e4 e5 Nf3\nd4 d5\nc4\n";
  FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  ScanPgn(nullptr, 0);
  ASSERT_EQ(ScanPgn(stream, kPgnMainLine), kPgnCandidate);
  EXPECT_STREQ(input.command_buffer, "e4");
  // Asking for the line number consumes nothing: after the second such call below, the scan goes
  // on with d5 on the same line.
  EXPECT_EQ(ScanPgn(stream, kPgnLineNumber), 1);
  // Dropping the line discards the unread "e5 Nf3" and returns the first candidate of the next
  // line in the same call.
  ASSERT_EQ(ScanPgn(stream, kPgnDropLine), kPgnCandidate);
  EXPECT_STREQ(input.command_buffer, "d4");
  EXPECT_EQ(ScanPgn(stream, kPgnLineNumber), 2);
  ASSERT_EQ(ScanPgn(stream, kPgnMainLine), kPgnCandidate);
  EXPECT_STREQ(input.command_buffer, "d5");
  fclose(stream);
}

TEST(NextPgnMove, TurnsCandidatesIntoMoves) {
  SearchBlock* block = FreshRootBlock();
  struct Case {
    const char* text;
    bool is_move;
  };
  const Case cases[] = {{"e4", true},   {"12.Nf3", true}, {"1...e4", true},   {"e4!?", true}, {"e4$1", true},
                        {"1-0", false}, {"0-1", false},   {"1/2-1/2", false}, {"12.", false}, {"best", false},
                        {"e5", false},  {"O-O", false},   {"", false}};
  // White is to move in the initial position, so "e5" fails as a black move and "O-O" because the
  // squares between king and rook are occupied.
  for (const Case& c : cases) EXPECT_EQ(NextPgnMove(block, c.text, 0, 1) > 0, c.is_move) << c.text;
  EXPECT_EQ(NextPgnMove(block, "exit", 0, 1), kPgnExit);
  EXPECT_EQ(NextPgnMove(block, "Nf3", 0, 1), NextPgnMove(block, "12.Nf3", 0, 1));

  // Both sides can castle both ways here, so one position serves White (side 1) and Black (side
  // 0).
  ASSERT_EQ(SetUpFen(block, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"), kSetUpAccepted);
  // From e1 the king can reach g1 only by castling, so every spelling must give the same packed
  // move as "Kg1".
  for (const char* castle : {"0-0", "0-0+", "0-0#", "12.0-0", "O-O", "0-0!"})
    EXPECT_EQ(NextPgnMove(block, castle, 0, 1), NextPgnMove(block, "Kg1", 0, 1)) << castle;
  for (const char* castle : {"0-0-0", "0-0-0+", "5...0-0-0"})
    EXPECT_EQ(NextPgnMove(block, castle, 0, 0), NextPgnMove(block, "Kc8", 0, 0)) << castle;
  // The loops compare two results, which would also agree if both were 0; this line demands a real
  // move.
  EXPECT_NE(NextPgnMove(block, "0-0-0", 0, 1), 0);
  FreshRootBlock();
}

// The FEN text of the position (placement, side, castling, en passant).
std::string FenOf(SearchBlock* block, int side) {
  // Piece codes run from -6 for the black king to 6 for the white king, so code + 6 is the index:
  // a black knight, -2, gives index 4, 'n'.
  static constexpr char kLetters[] = "kqrbnp.PNBRQK";
  std::string fen;
  // FEN starts with the eighth rank while the board array starts at a1, so the ranks run
  // downwards.
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      int code = block->position.board[rank * 8 + file];
      if (!code) {
        empty++;
        continue;
      }
      // A run of empty squares is written when a piece ends it, or after the loop when the rank
      // ends: king e1 and rook h1 give "4K2R".
      if (empty) fen += char('0' + empty);
      empty = 0;
      fen += kLetters[code + 6];
    }
    if (empty) fen += char('0' + empty);
    if (rank) fen += '/';
  }
  fen += side ? " w " : " b ";
  const PlyStatus& status = block->ply_status[0];
  std::string castling;
  // Bit 1 is the king side and bit 2 the queen side, so rights of 3 for both colours give "KQkq".
  if (status.castle_rights[1] & 1) castling += 'K';
  if (status.castle_rights[1] & 2) castling += 'Q';
  if (status.castle_rights[0] & 1) castling += 'k';
  if (status.castle_rights[0] & 2) castling += 'q';
  fen += castling.empty() ? "-" : castling;
  return fen;
}

// Both readers fill this record, and the lists are compared by index, so each must keep the games
// in file order.
struct GameFacts {
  int plies;
  std::string fen;  // placement, side and castling
};

// What pgn-extract says of each game: its ply count and final position.
std::vector<GameFacts> PgnExtractFacts(const std::string& pgn_extract, const std::string& file) {
  // -s silences the tool's reports, --plycount adds a PlyCount tag to each game and -F adds a
  // comment with the final position.
  std::string command = pgn_extract + " -s --plycount -F " + file + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<GameFacts> facts;
  if (!pipe) return facts;
  char line[8192];
  int plies = 0;
  while (fgets(line, sizeof line, pipe)) {
    // A game without moves (a forfeit) has no final-position comment.
    if (sscanf(line, "[PlyCount \"%d\"]", &plies) == 1) {
      // The PlyCount tag stands before the moves, so it opens the record; the final-position
      // comment, when it comes, replaces the initial position stored here.
      facts.push_back({plies, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"});
      continue;
    }
    const char* fen = strstr(line, "{ \"");
    if (!fen || facts.empty()) continue;
    fen += 3;
    // The first three fields.
    std::string text(fen, strcspn(fen, "\""));
    size_t cut = 0;
    // Stops at the third space, the one after the castling field: "8/8/... w KQ - 0 1" is cut to
    // "8/8/... w KQ".
    for (int fields = 0; fields < 3 && cut != std::string::npos; fields++) cut = text.find(' ', cut + 1);
    facts.back().fen = text.substr(0, cut);
  }
  pclose(pipe);
  return facts;
}

// Reads every game of a file the way "read" does: the scanner's candidates
// made as moves from the initial position, each game ending at its result or
// at the tags of the next game.
std::vector<GameFacts> ReadGames(const std::string& file, int* illegal) {
  SearchBlock* block = FreshRootBlock();
  FILE* stream = fopen(file.c_str(), "r");
  std::vector<GameFacts> games;
  if (!stream) return games;
  ScanPgn(nullptr, 0);
  int side = 1, plies = 0;
  bool in_game = false;
  // The position must be written out before the board is reset. The in_game flag keeps a game that
  // ended at its result from being recorded again at the end of the file.
  auto finish = [&] {
    if (in_game) games.push_back({plies, FenOf(block, side)});
    in_game = false;
    ResetToStartPosition(block);
    ClearKillersAndRepetitions();
    side = 1;
    plies = 0;
  };
  for (int result; (result = ScanPgn(stream, kPgnMainLine)) != kPgnEnd;) {
    if (result == kPgnTagLine) {
      // A game has many tag lines, but finish sets plies to 0, so only the first tag after an
      // unfinished game closes it.
      if (plies > 0) finish();
      continue;
    }
    // Set before the result test, so that a forfeit, tags and a result without moves, is still
    // recorded with 0 plies and the initial position, as PgnExtractFacts has it.
    in_game = true;
    if (IsPgnResult(input.command_buffer)) {
      finish();
      continue;
    }
    int move = NextPgnMove(block, input.command_buffer, 0, side);
    // A refused word is counted and skipped without changing the side; the caller expects the
    // count to stay 0.
    if (move <= 0) {
      ++*illegal;
      continue;
    }
    // The move is made for the side that plays it, so the side changes only afterwards.
    PlayMoveAtRoot(block, PackedMove(move), side);
    side ^= 1;
    plies++;
  }
  // Records a last game that stops without a result.
  finish();
  fclose(stream);
  return games;
}

TEST(PgnScan, EveryRealGameReadsLikePgnExtractReadsIt) {
  std::string pgn_extract = PgnExtractPath();
  ASSERT_FALSE(pgn_extract.empty()) << "pgn-extract is not installed (make test-deps installs it)";
  int total = 0;
  for (const char* name : {"capablanca.pgn", "london1851.pgn", "worldchamp1886.pgn", "tatasteel2022.pgn"}) {
    std::string file = TestDataPath(std::string("pgn/") + name);
    std::vector<GameFacts> expected = PgnExtractFacts(pgn_extract, file);
    int illegal = 0;
    std::vector<GameFacts> read = ReadGames(file, &illegal);
    EXPECT_EQ(illegal, 0) << name;
    // The loop below indexes both lists by the same number, so differing lengths must end the test
    // here.
    ASSERT_EQ(read.size(), expected.size()) << name;
    for (size_t i = 0; i < read.size(); i++) {
      EXPECT_EQ(read[i].plies, expected[i].plies) << name << " game " << i + 1;
      EXPECT_EQ(read[i].fen, expected[i].fen) << name << " game " << i + 1;
    }
    total += int(read.size());
  }
  // Two empty lists would compare as equal, so the fixed total catches games that both readers
  // miss.
  EXPECT_EQ(total, 959);
  FreshRootBlock();
}

}  // namespace
