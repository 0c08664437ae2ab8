// Book files: the little-endian packing, the start-up checks of book.bin,
// and damaged files, each of which must give a message and no book move.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/book_records.h"
#include "book_layout.h"
#include "engine/makemove.h"
#include "engine/movetext.h"
#include "engine/paths.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "test_files.h"
#include "test_support.h"

namespace {

// mkdtemp writes the chosen name into its argument, so the pattern has to be a writable array. The
// returned string holds its own copy, which outlives that array.
std::string MakeTempDir() {
  char pattern[] = "/tmp/zabrel-bookfile-XXXXXX";
  return mkdtemp(pattern);
}

TEST(BookRecords, PackingIsLittleEndianOnEveryHost) {
  // The packed bytes are compared with memcmp because a packed value may hold zero bytes, as 1.0f
  // does, and a string comparison would stop there.
  EXPECT_EQ(0, memcmp(PackUInt32(0x01020304u), "\x04\x03\x02\x01", 4));
  EXPECT_EQ(0, memcmp(PackUInt64(0x0102030405060708ull), "\x08\x07\x06\x05\x04\x03\x02\x01", 8));
  EXPECT_EQ(0, memcmp(PackFloat32(1.0f), "\x00\x00\x80\x3f", 4));
  // The last byte is 0x81, so the top bit of both the 64-bit and the 32-bit result is set. Sign
  // extension while the bytes are joined would show here.
  const unsigned char bytes[8] = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x81};
  EXPECT_EQ(UnpackUInt64(bytes), 0x8102030405060708ull);
  EXPECT_EQ(UnpackUInt32(bytes + 4), 0x81020304u);
  const unsigned char minus_two[4] = {0x00, 0x00, 0x00, 0xc0};
  EXPECT_EQ(UnpackFloat32(minus_two), -2.0f);
}

// Gives each test its own directory holding a two-record book.bin, and points the program's book
// path at it. Tests replace or damage that file, call Open to run the start-up checks and Ask to
// probe the first move. The globals changed on the way are put back in TearDown.
class BookFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = PrepareSearchForTests();
    saved_settings_ = settings;
    saved_book_options_ = book_options;
    saved_paths_ = paths;
    settings.display_mask = 0xcff;
    // Open and TearDown both call CloseBookFiles, so stream pointers inherited from an earlier
    // test are dropped here; that test's streams are not this fixture's to close.
    book_options.book_bin_stream = nullptr;
    book_options.selection_book_stream = nullptr;
    search.own_moves_since_book = 0;
    search.finding_ponder_move = 0;
    dir_ = MakeTempDir();
    SetPath(paths.bookpath, dir_.c_str());
    // A book with 1. e4 and 1. d4.
    for (const char* san : {"e4", "d4"}) {
      // The move is really played at ply 1, because the record key needs the hash key after it. It
      // is taken back at once so that the second move starts from the same position.
      PackedMove m = ParseMoveText(root_, san, 1, 1, 1, 0);
      root_->ply_status[1] = root_->ply_status[0];
      uint64_t before = root_->position.hash_key;
      PlayMoveAtPly(root_, 1, m, 1);
      // The top 16 bits of a record key come from the position before the move. Both moves leave
      // the start position, so they share key >> 49 and land in one cluster of two records.
      records_.push_back({LayoutRecordKey(before, root_->position.hash_key, true), 0x80u << 24 | 10, 0});
      TakeBackMove(root_, 1, m, 1);
    }
    // The writer sorts its own copy, so records_ keeps the order e4, d4 whatever the order in the
    // file.
    WriteLayoutBook(dir_ + "/book.bin", records_);
    good_ = ReadBytes(dir_ + "/book.bin");
  }
  void TearDown() override {
    // Closing comes before the restore, since assigning the saved book_options overwrites the
    // pointers to the streams opened by the test.
    CloseBookFiles();
    settings = saved_settings_;
    book_options = saved_book_options_;
    paths = saved_paths_;
  }

  // Opens the books as start-up does; returns what it printed.
  std::string Open() {
    // Closing first lets a test replace the files and call Open again within one run.
    CloseBookFiles();
    testing::internal::CaptureStdout();
    OpenBookFiles();
    return testing::internal::GetCapturedStdout();
  }
  // Asks the book for white's first move; returns what it printed.
  std::string Ask(int* result) {
    // Ply 1 takes its status from the root afresh, as in SetUp, before the book is asked.
    root_->ply_status[1] = root_->ply_status[0];
    testing::internal::CaptureStdout();
    *result = BookChooseMove(root_, 1, 0);
    return testing::internal::GetCapturedStdout();
  }
  // The offset of the start position's cluster in the good book.
  size_t RootClusterOffset() {
    // The offset is read from the file now on disk, so this must be called before a test damages
    // book.bin.
    LayoutBook book = ReadLayoutBook(dir_ + "/book.bin");
    return book.index[records_[0].key >> 49];
  }

  SearchBlock* root_ = nullptr;
  Settings saved_settings_;
  BookOptions saved_book_options_;
  Paths saved_paths_;
  std::string dir_, good_;
  std::vector<LayoutRecord> records_;
};

TEST_F(BookFileTest, StartUpOpensAGoodBookAndPlaysFromIt) {
  std::string said = Open();
  // SetUp writes no books.bin, so its message is expected even though book.bin itself opens.
  EXPECT_NE(said.find("unable to open book file [" + dir_ + "/books.bin].\n"), std::string::npos) << said;
  ASSERT_NE(book_options.book_bin_stream, nullptr);
  EXPECT_EQ(book_files.book_bin_writable, 1);
  int result = 0;
  Ask(&result);
  EXPECT_EQ(result, 1);
}

TEST_F(BookFileTest, StartUpReportsMissingBooksAndComputerBook) {
  remove((dir_ + "/book.bin").c_str());
  std::string said = Open();
  EXPECT_NE(said.find("unable to open book file [" + dir_ + "/book.bin].\nbook is disabled\n"),
            std::string::npos);
  EXPECT_EQ(book_options.book_bin_stream, nullptr);
  // book.bin is still absent here, so this also shows that the computer book opens without it.
  WriteLayoutBook(dir_ + "/bookc.bin", records_);
  said = Open();
  EXPECT_NE(said.find("found computer opening book file [" + dir_ + "/bookc.bin].\n"), std::string::npos);
  EXPECT_NE(book_files.bookc_bin_stream, nullptr);
}

TEST_F(BookFileTest, VersionWordDecidesWhetherBookBinIsUsed) {
  WriteLayoutBook(dir_ + "/books.bin", records_);
  struct Case {
    uint32_t version;
    bool accepted;
  };
  // The limit is 23 << 16. 22 << 16 | 9 falls below it despite its minor part, and 0xFFFFFFFF,
  // which is -1 as a signed word, must be refused although it is the largest unsigned value. 32767
  // << 16 is still positive when signed and is accepted.
  for (Case c : {Case{22u << 16 | 9, false}, Case{0u, false}, Case{0xFFFFFFFFu, false}, Case{23u << 16, true},
                 Case{23u << 16 | 4, true}, Case{32767u << 16, true}}) {
    WriteLayoutBook(dir_ + "/book.bin", records_, c.version);
    std::string said = Open();
    EXPECT_EQ(book_options.book_bin_stream != nullptr, c.accepted) << std::hex << c.version;
    // An old book.bin takes books.bin with it.
    EXPECT_EQ(book_options.selection_book_stream != nullptr, c.accepted) << std::hex << c.version;
    EXPECT_EQ(said.find("ERROR!  book.bin not made by version 23.0 or later") != std::string::npos,
              !c.accepted);
  }
}

TEST_F(BookFileTest, DamagedFilesGiveAMessageAndNoBookMove) {
  const size_t cluster = RootClusterOffset();
  // Byte position of the cluster's index entry: the slot number times the four bytes of an entry.
  const size_t slot = size_t(records_[0].key >> 49) * 4;
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    bool refused_at_start_up;
  };
  // The good file holds 131072 index bytes, a 36-byte cluster and the version word. Cutting at
  // cluster + 24 leaves the count, one whole record and four bytes that become the version word. A
  // count of 500 would need 8000 record bytes where 32 exist, and 0xFFFFFFF0 times 16 does not fit
  // in 32 bits.
  const std::vector<Case> cases = {
      {"empty file", [](std::string& b) { b.clear(); }, true},
      {"shorter than the index", [](std::string& b) { b.resize(1000); }, true},
      {"index and version only", [](std::string& b) { b.resize(131072 + 4); }, false},
      {"cluster cut short", [&](std::string& b) { b.resize(cluster + 4 + 16 + 4); }, false},
      {"count above the reader's limit", [&](std::string& b) { Put32(b, cluster, 8001); }, false},
      {"count beyond the file", [&](std::string& b) { Put32(b, cluster, 500); }, false},
      {"huge count", [&](std::string& b) { Put32(b, cluster, 0xFFFFFFF0u); }, false},
      {"offset past the end", [&](std::string& b) { Put32(b, slot, 0x7FFFFFF0u); }, false},
      {"offset into the index", [&](std::string& b) { Put32(b, slot, 16); }, false},
      {"offset onto the version word", [&](std::string& b) { Put32(b, slot, uint32_t(b.size() - 4)); },
       false},
  };
  for (const Case& c : cases) {
    // Damage is done to a fresh copy, so one case cannot carry over into the next.
    std::string bytes = good_;
    c.damage(bytes);
    // The version word stays valid where the file still has one.
    if (bytes.size() >= 131076 && c.refused_at_start_up == false)
      Put32(bytes, bytes.size() - 4, 23u << 16 | 4);
    WriteBytes(dir_ + "/book.bin", bytes);
    std::string said = Open();
    if (c.refused_at_start_up) {
      EXPECT_EQ(book_options.book_bin_stream, nullptr) << c.name;
      EXPECT_NE(said.find("ERROR!  book file [" + dir_ + "/book.bin] is too short to be a book"),
                std::string::npos)
          << c.name << ": " << said;
      continue;
    }
    ASSERT_NE(book_options.book_bin_stream, nullptr) << c.name << ": " << said;
    // Starting at -1 tells a chooser that answered "no move" (0) from one that never set the
    // result.
    int result = -1;
    said = Ask(&result);
    EXPECT_EQ(result, 0) << c.name;
    EXPECT_NE(said.find("ERROR!  book file damaged"), std::string::npos) << c.name << ": " << said;
  }
}

TEST_F(BookFileTest, ClearingLearnedValuesRewritesOnlyTheLearnFields) {
  // SetUp wrote zero learn values, so the book is written again with nonzero ones; otherwise
  // clearing would have nothing to change.
  records_[0].learn = 2.5f;
  records_[1].learn = -1.0f;
  WriteLayoutBook(dir_ + "/book.bin", records_);
  Open();
  ClearBookLearnValues();
  // The book is closed before the independent reader opens the file, so that buffered writes have
  // reached it.
  CloseBookFiles();
  LayoutBook book = ReadLayoutBook(dir_ + "/book.bin");
  ASSERT_EQ(book.fault, "");
  for (const LayoutRecord& r : records_) {
    const LayoutRecord* found = FindLayoutRecord(book, r.key);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->learn, 0.0f);
    EXPECT_EQ(found->status, r.status);
  }
  // Both files hold two records, so equal sizes show that the learn fields were overwritten in
  // place and nothing was appended.
  EXPECT_EQ(ReadBytes(dir_ + "/book.bin").size(), good_.size());
}

}  // namespace
