// Opening and closing the book files, and clearing the learned values.
#include <cstring>

#include "book/book.h"
#include "book/book_records.h"
#include "engine/paths.h"
#include "engine/print.h"
#include "engine/regular_file.h"
#include "engine/settings.h"

BookOptions book_options;
BookFiles book_files;
BookProbe book_probe;

namespace {

// Opens a book file when it is a regular file, without waiting on a named
// pipe; a directory, a pipe or a device is no book and is reported.
// `not_regular` (when given) tells the caller that another mode is no use.
FILE* OpenBookStream(const char* name, const char* mode, bool* not_regular = nullptr) {
  RegularFileOpen why;
  FILE* stream = OpenRegularFile(name, mode, &why);
  if (why == RegularFileOpen::kNotRegular)
    LevelPrint(kPrintAlways, "ERROR!  book file [%s] is not a regular file, skipped.\n", name);
  if (not_regular) *not_regular = why == RegularFileOpen::kNotRegular;
  return stream;
}

// A file too short for an index and a version word is no book: reports it
// and closes the stream.
FILE* KeepIfLongEnough(FILE* stream, const char* name) {
  if (!stream) return nullptr;
  const int64_t size = BookFileSize(stream);
  if (size >= kBookIndexBytes + 4) return stream;
  LevelPrint(kPrintAlways, "ERROR!  book file [%s] is too short to be a book (%lld bytes).\n", name,
             static_cast<long long>(size));
  fclose(stream);
  return nullptr;
}

// The major version of book.bin's version word (the word taken as a signed
// number, shifted right by 16); -1 when it cannot be read.
int BookVersionMajor(FILE* stream) {
  unsigned char bytes[4];
  if (fseek(stream, -4, SEEK_END) != 0 || fread(bytes, 1, 4, stream) != 4) return -1;
  return int32_t(UnpackUInt32(bytes)) >> 16;
}

void CloseStream(FILE*& stream) {
  if (stream) fclose(stream);
  stream = nullptr;
}

// Opens the three book files; with `report` every file that is missing
// says so (a damaged or outdated book always does).
void OpenBookFilesReporting(bool report) {
  char name[kPathSize + 16];
  // Step 1: book.bin, for update when it can be.
  snprintf(name, sizeof name, "%s/book.bin", paths.bookpath);
  bool not_regular = false;
  FILE* book = OpenBookStream(name, "rb+", &not_regular);
  book_files.book_bin_writable = book != nullptr;
  if (!book) {
    if (!not_regular) book = OpenBookStream(name, "rb");
    if (!report) {
    } else if (book) {
      LevelPrint(kPrintGeneral, "unable to open book file [%s/book.bin] for \"write\".\n", paths.bookpath);
      LevelPrint(kPrintGeneral, "learning is disabled\n");
    } else {
      LevelPrint(kPrintGeneral, "unable to open book file [%s/book.bin].\n", paths.bookpath);
      LevelPrint(kPrintGeneral, "book is disabled\n");
    }
  }
  if (book && !(book = KeepIfLongEnough(book, name))) LevelPrint(kPrintGeneral, "book is disabled\n");
  book_options.book_bin_stream = book;
  if (!book) book_files.book_bin_writable = 0;

  // Step 2: the selection book.
  snprintf(name, sizeof name, "%s/books.bin", paths.bookpath);
  FILE* books = OpenBookStream(name, "rb");
  if (!books && report)
    LevelPrint(kPrintGeneral, "unable to open book file [%s/books.bin].\n", paths.bookpath);
  books = KeepIfLongEnough(books, name);
  book_files.books_bin_stream = book_options.selection_book_stream = books;

  // Step 3: the selection book for computer opponents.
  snprintf(name, sizeof name, "%s/bookc.bin", paths.bookpath);
  FILE* bookc = KeepIfLongEnough(OpenBookStream(name, "rb"), name);
  if (bookc && report)
    LevelPrint(kPrintGeneral, "found computer opening book file [%s/bookc.bin].\n", paths.bookpath);
  book_files.bookc_bin_stream = bookc;

  // Step 4: book.bin's version; an older book switches off book.bin and
  // books.bin.
  if (book_options.book_bin_stream && BookVersionMajor(book_options.book_bin_stream) < kBookVersionMajor) {
    LevelPrint(kPrintAlways, "\nERROR!  book.bin not made by version 23.0 or later\n");
    CloseStream(book_options.book_bin_stream);
    CloseStream(book_files.books_bin_stream);
    book_options.selection_book_stream = nullptr;
    book_files.book_bin_writable = 0;
  }
}

}  // namespace

void OpenBookFiles() { OpenBookFilesReporting(true); }

void ReopenBookFiles() {
  if (book_options.book_bin_stream) return;
  CloseBookFiles();
  OpenBookFilesReporting(false);
}

void CloseBookFiles() {
  CloseStream(book_options.book_bin_stream);
  // The selection stream is one of the two below or a player's book, which
  // its owner closes.
  CloseStream(book_files.books_bin_stream);
  CloseStream(book_files.bookc_bin_stream);
  book_options.selection_book_stream = nullptr;
  book_files.book_bin_writable = 0;
}

void ClearBookLearnValues() {
  FILE* book = book_options.book_bin_stream;
  if (!book) return;
  if (!book_files.book_bin_writable) {
    LevelPrint(kPrintAlways, "ERROR!  book.bin is open for reading only; learned values kept.\n");
    return;
  }
  // Each cluster is checked before it is written: a damaged one is skipped,
  // so that nothing but learned values ever changes.
  static BookIndexCopy index;
  if (!ReadBookIndexCopy(book, &index)) return;
  static BookCluster cluster;
  int failed = 0;
  for (int slot = 0; slot < kBookIndexEntries; slot++) {
    const int32_t offset = int32_t(index.entries[slot]);
    if (offset <= 0) continue;
    if (ReadBookClusterForRewrite(book, index, slot, offset, &cluster) != kClusterFound) continue;
    for (int i = 0; i < cluster.count; i++) cluster.records[i].learn = 0.0f;
    if (cluster.count && !RewriteBookCluster(book, &cluster)) failed = 1;
  }
  if (failed) LevelPrint(kPrintAlways, "ERROR!  book.bin can not be written; learned values kept.\n");
}
