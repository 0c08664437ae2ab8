// The EPD Kit on its own: its move generator against published perft
// counts, SAN out and the tolerant move-text reader, EPD records through
// parse and write, and the suites that are made to break readers.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "epd/kit_epd.h"
#include "epd/kit_game.h"
#include "epd/kit_san.h"
#include "test_files.h"
#include "test_support.h"

namespace {

// EXPECT_TRUE is used since an ASSERT cannot stand in a function that returns a value. A text that
// fails to parse marks the test as failed, and the caller goes on with whatever the record holds.
kit::Position PositionOf(const std::string& text) {
  kit::EpdRecord record;
  std::string error;
  EXPECT_TRUE(kit::ParseEpdRecord(text, &record, &error)) << text << ": " << error;
  return record.position;
}

// The deepest count up to `max_depth` of every line of a perft file.
std::vector<PerftCase> PublishedCounts(const char* file, int max_depth) {
  return DeepestPerftCases(TestDataPath(file),
                           [max_depth](int depth, uint64_t) { return depth <= max_depth; });
}

TEST(EpdKitMoves, PerftCountsUpToDepthThreeMatchPublishedFigures) {
  std::vector<PerftCase> counts = PublishedCounts("epd/perft.epd", 3);
  // Without a lower bound, a file that gave no cases would let the loop pass without testing
  // anything.
  ASSERT_GT(counts.size(), 20u);
  for (const PerftCase& c : counts) {
    kit::Position p = PositionOf(c.fen);
    EXPECT_EQ(kit::CountLeaves(&p, c.depth), c.leaves) << c.fen << " depth " << c.depth;
  }
}

// One ply deeper than the test above, over a second file as well. For scale, the initial position
// has 8902 leaves at depth three and 197281 at depth four.
TEST(LongEpdKitMoves, PerftCountsUpToDepthFourMatchPublishedFigures) {
  for (const char* file : {"epd/perft.epd", "epd/perft-marcel.epd"}) {
    for (const PerftCase& c : PublishedCounts(file, 4)) {
      kit::Position p = PositionOf(c.fen);
      EXPECT_EQ(kit::CountLeaves(&p, c.depth), c.leaves) << c.fen << " depth " << c.depth;
    }
  }
}

TEST(EpdKitMoves, ExecuteAndRetractRestoreThePosition) {
  // Castling both ways, en passant, promotions with capture.
  kit::Board board;
  // The pawns on b7 and g7 can promote straight ahead or by taking a rook, which also touches
  // Black's castling rights; e5 can take on d6 en passant, and both white castlings are open.
  board.position = PositionOf("r3k2r/1P4P1/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
  std::vector<kit::Move> moves;
  kit::GenerateLegalMoves(board.position, &moves);
  // The four fields hold the board, the side to move, the castling rights and the en passant
  // square, so a right or square that is not restored shows up as well as a misplaced man. The
  // move counters are not compared.
  std::string before = kit::FourFields(board.position);
  for (const kit::Move& m : moves) {
    kit::ExecuteMove(&board, m);
    std::vector<kit::Move> replies;
    kit::GenerateLegalMoves(board.position, &replies);
    for (const kit::Move& r : replies) {
      // RetractMove is given no move: it takes back the latest one recorded in the board. Each
      // reply must therefore be retracted before the next is tried, and the first move last of
      // all.
      kit::ExecuteMove(&board, r);
      ASSERT_EQ(kit::RetractMove(&board), 1);
    }
    ASSERT_EQ(kit::RetractMove(&board), 1);
    EXPECT_EQ(kit::FourFields(board.position), before) << kit::MoveToCoordinates(m);
  }
  // With every move taken back there is nothing left to retract, which is reported as 0.
  EXPECT_EQ(kit::RetractMove(&board), 0);
}

TEST(EpdKitText, SanOfEveryMoveKind) {
  struct Case {
    const char* position;
    const char* coordinates;
    const char* san;
  };
  // The last three rows show how the origin is named. Knights on f3 and f1 share a file, so the
  // rank decides: N3d2. On b1 and f1 the file is enough: Nbd2. The queen on h4 shares her rank
  // with e4 and her file with h1, and all three reach e1, so the full square is needed: Qh4e1.
  const Case cases[] = {
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "e5d6", "exd6"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", "a8=Q"},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8n", "axb8=N"},
      {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "a1a8", "Ra8+"},
      {"6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8#"},
      {"4k3/8/8/8/8/5N2/8/4KN2 w - - 0 1", "f3d2", "N3d2"},
      {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1d2", "Nbd2"},
      {"1k6/8/8/8/4Q2Q/8/8/K6Q w - - 0 1", "h4e1", "Qh4e1"},
  };
  for (const Case& c : cases) {
    kit::Position p = PositionOf(c.position);
    kit::Move m;
    // The move is found through the reader, so it comes with its kind and captured piece filled
    // in. The ASSERT stops the test before an unmatched move could be written as SAN.
    ASSERT_EQ(kit::MatchMoveText(p, c.coordinates, &m), 1) << c.position << " " << c.coordinates;
    EXPECT_EQ(kit::MoveToSan(p, m), c.san) << c.position;
  }
}

TEST(EpdKitText, TolerantReaderFindsOneMoveOrNone) {
  struct Case {
    const char* position;
    const char* text;
    const char* expected;  // coordinates, or "" when refused
  };
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  const char* castle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const char* promote = "1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1";
  const char* knights = "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1";
  // The reader forgives punctuation but not doubt. A check sign is accepted where there is no
  // check, and a missing "=" or a hyphen does no harm. A text that fits several moves is refused
  // just like one that fits none: "Nd2" with knights on b1 and f1, or "a8" without the piece to
  // promote to.
  const Case cases[] = {
      {start, "Nf3", "g1f3"},
      {start, "Ngf3", "g1f3"},
      {start, "Ng1f3", "g1f3"},
      {start, "Nf3+", "g1f3"},
      {start, "e4", "e2e4"},
      {start, "e2e4", "e2e4"},
      {start, "e2-e4", "e2e4"},
      {start, "Pe4", "e2e4"},
      {start, "e5", ""},
      {start, "Nd2", ""},
      {start, "O-O", ""},
      {castle, "O-O", "e1g1"},
      {castle, "0-0", "e1g1"},
      {castle, "O-O-O", "e1c1"},
      {castle, "0-0-0+", "e1c1"},
      {castle, "e1g1", "e1g1"},
      {promote, "a8=Q", "a7a8q"},
      {promote, "a8Q", "a7a8q"},
      {promote, "a7a8q", "a7a8q"},
      {promote, "e7e8=q", ""},
      {promote, "a8", ""},
      {promote, "axb8=R", "a7b8r"},
      {promote, "axb8N", "a7b8n"},
      {knights, "Nd2", ""},
      {knights, "Nbd2", "b1d2"},
      {knights, "Nfd2", "f1d2"},
      {start, "", ""},
      {start, "xx", ""},
      {start, "Nf3!?", "g1f3"},
      {start, "Qxh7", ""},
  };
  for (const Case& c : cases) {
    kit::Position p = PositionOf(c.position);
    kit::Move m;
    int found = kit::MatchMoveText(p, c.text, &m);
    if (c.expected[0]) {
      ASSERT_EQ(found, 1) << c.position << " " << c.text;
      EXPECT_EQ(kit::MoveToCoordinates(m), c.expected) << c.text;
    } else {
      EXPECT_EQ(found, 0) << c.position << " " << c.text;
    }
  }
  // En passant, written as a capture.
  kit::Position ep = PositionOf("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3");
  kit::Move m;
  // Black pawns stand on both d5 and f5 beside the white pawn, so the two captures look alike on
  // the board; the en passant field of the record alone tells them apart.
  ASSERT_EQ(kit::MatchMoveText(ep, "exd6", &m), 1);
  EXPECT_EQ(m.kind, kit::kEnPassant);
  EXPECT_EQ(m.captured, kit::kBP);
  EXPECT_EQ(kit::MatchMoveText(ep, "exf6", &m), 0);  // f6 is no en-passant square
}

TEST(EpdKitRecords, OperandsAndOperations) {
  kit::EpdRecord record;
  std::string error;
  ASSERT_TRUE(kit::ParseEpdRecord(
      "r1b2rk1/ppq1bppp/2p1pn2/8/2NP4/2N1P3/PP2BPPP/2RQK2R w K - bm O-O Qc2; id \"a; b\"; c0 \"\";", &record,
      &error))
      << error;
  ASSERT_NE(kit::FindOperation(record, "bm"), nullptr);
  // The semicolon inside the quoted id does not end the operation, and the empty operand of c0
  // survives as a pair of quotes. The input is already in the writer's form, so it must come back
  // unchanged.
  EXPECT_EQ(kit::FindOperation(record, "bm")->operands.size(), 2u);
  EXPECT_EQ(*kit::FirstOperand(record, "id"), "a; b");
  EXPECT_EQ(kit::WriteEpdRecord(record),
            "r1b2rk1/ppq1bppp/2p1pn2/8/2NP4/2N1P3/PP2BPPP/2RQK2R w K - bm O-O Qc2; id \"a; b\"; c0 \"\";");
  // The value does not fit in 32 bits. A new operation goes to the end of the record, and deleting
  // one leaves the others in their order.
  kit::SetIntegerOperation(&record, "acn", 5000000000LL);
  kit::DeleteOperation(&record, "bm");
  EXPECT_EQ(
      kit::WriteEpdRecord(record),
      "r1b2rk1/ppq1bppp/2p1pn2/8/2NP4/2N1P3/PP2BPPP/2RQK2R w K - id \"a; b\"; c0 \"\"; acn 5000000000;");
  // In order: no text; no en passant field; an unknown side to move; a castling letter given
  // twice; an en passant square on the fourth rank; an unclosed quote; an opcode used twice; a
  // rank of seven files; a rank of nine.
  const char* refused[] = {
      "",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqK -",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e4",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - id \"open;",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4; bm d4;",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq -",
      "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
  };
  for (const char* text : refused) EXPECT_FALSE(kit::ParseEpdRecord(text, &record, &error)) << text;
  EXPECT_FALSE(kit::ParseEpdRecord(std::string(5000, 'a'), &record, &error));
}

TEST(EpdKitRecords, SuitesRoundTripThroughParseAndWrite) {
  for (const char* file :
       {"epd/wac.epd", "epd/bratko-kopec.epd", "epd/kaufman.epd", "epd/lct2.epd", "epd/hardtestpos-clean.epd",
        "epd/silent-but-deadly.epd", "epd/hard-mates-blass-uri.epd", "epd/fortresses.epd",
        "epd/benchmark.epd", "epd/perft.epd"}) {
    std::ifstream in(TestDataPath(file));
    std::string line, error;
    int records = 0;
    while (std::getline(in, line)) {
      if (kit::Tokenize(line).empty()) continue;
      kit::EpdRecord first, second;
      ASSERT_TRUE(kit::ParseEpdRecord(line, &first, &error)) << file << ": " << line << ": " << error;
      std::string text = kit::WriteEpdRecord(first);
      ASSERT_TRUE(kit::ParseEpdRecord(text, &second, &error)) << text << ": " << error;
      // The written texts are compared with each other and not with the line from the file, whose
      // spacing may differ: what the writer puts out must be read and written again without
      // change.
      EXPECT_EQ(kit::WriteEpdRecord(second), text);
      // The sizes are asserted before the loops because the first record's counts also index the
      // second.
      ASSERT_EQ(first.operations.size(), second.operations.size());
      for (size_t i = 0; i < first.operations.size(); i++) {
        EXPECT_EQ(first.operations[i].opcode, second.operations[i].opcode);
        ASSERT_EQ(first.operations[i].operands.size(), second.operations[i].operands.size());
        for (size_t j = 0; j < first.operations[i].operands.size(); j++)
          EXPECT_EQ(first.operations[i].operands[j].text, second.operations[i].operands[j].text);
      }
      records++;
    }
    EXPECT_GT(records, 5) << file;
  }
}

TEST(EpdKitRecords, RecordsMadeToBreakReadersAreSetUpOrRefused) {
  for (const char* file : {"epd/destruction-test.epd", "epd/destructive.epd"}) {
    std::ifstream in(TestDataPath(file));
    std::string line, error;
    int accepted = 0, refused = 0, first = 1;
    // Blank lines are not skipped here, unlike in the suites above; an empty text is one of the
    // inputs to be refused.
    while (std::getline(in, line)) {
      kit::EpdRecord record;
      bool parsed = kit::ParseEpdRecord(line, &record, &error);
      // A record can fail twice over: its text may not parse, or it parses and the position it
      // describes is impossible. An empty fault means that it passed both.
      std::string fault = parsed ? kit::RecordPositionFault(record) : error;
      // Each file opens with the initial position, which has to be accepted; this shows that the
      // reader is not simply refusing everything.
      if (first) {
        EXPECT_TRUE(parsed && fault.empty()) << line << ": " << fault;
        EXPECT_EQ(kit::FourFields(record.position), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
      }
      first = 0;
      if (parsed && fault.empty()) {
        accepted++;
        kit::Position p = record.position;
        // The count itself is of no interest: the generator must get through two plies of any
        // position that was accepted.
        kit::CountLeaves(&p, 2);
      } else {
        EXPECT_FALSE(fault.empty());
        refused++;
      }
    }
    // Both outcomes must occur often enough, so neither branch goes untested.
    EXPECT_GT(accepted, 10) << file;
    EXPECT_GT(refused, 10) << file;
  }
}

TEST(EpdKitGame, PgnOfAShortGame) {
  kit::Game game = kit::NewGame();
  kit::SetTag(&game, "White", "A \"quoted\" name");
  // Each text is read in the position before its move, so a copy of the start is played forward
  // beside the game record.
  kit::Position p = game.start;
  for (const char* text : {"f3", "e5", "g4", "Qh4#"}) {
    kit::Move m;
    ASSERT_EQ(kit::MatchMoveText(p, text, &m), 1) << text;
    kit::RecordMove(&game, m);
    kit::ApplyMove(&p, m);
  }
  game.result = kit::kBlackWins;
  // The quotes in the name are escaped with backslashes, tags without a value show question marks,
  // and the result stands both in its tag and after the last move.
  EXPECT_EQ(kit::GamePgn(game),
            "[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n"
            "[White \"A \\\"quoted\\\" name\"]\n[Black \"?\"]\n[Result \"0-1\"]\n\n"
            "1. f3 e5 2. g4 Qh4# 0-1\n\n");
}

}  // namespace
