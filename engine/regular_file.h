// Opening the files the program finds by itself (the book files, the
// start-up file, the default personality and help files) without ever
// blocking: a name taken by a named pipe or a device would otherwise wait
// for a writer for ever. Files that a user names in a command are opened
// as they are, so that a pipe given on purpose still works.
#pragma once

#include <cstdio>

enum class RegularFileOpen {
  kOpened,      // a regular file, open
  kMissing,     // it could not be opened (errno tells why)
  kNotRegular,  // a directory, a pipe, a device or a socket: not opened
};

// Opens `name` with a read mode of fopen ("r", "rb", "r+" or "rb+") when it
// is a regular file; null otherwise, with the reason in `why` when given.
// extra_flags are added to the open's flags (O_NOFOLLOW, say).
FILE* OpenRegularFile(const char* name, const char* mode, RegularFileOpen* why = nullptr,
                      int extra_flags = 0);

// The stream of `mode` on `fd`, a descriptor opened with O_NONBLOCK, when it
// is a regular file, set back to blocking. Otherwise `fd` is closed and
// null given back, errno EINVAL for a file that is no regular file, or the
// failing call's error.
FILE* StreamIfRegular(int fd, const char* mode, RegularFileOpen* why = nullptr);

// Opens `name` for writing ("w") as the output made from `input`: the file
// is created when missing and emptied only once it is known to be another
// file than `input`, which may be open under another name (a symbolic or a
// hard link, "./", a path). Null when it cannot be opened, and then
// `is_input` tells whether it was refused for being `input` itself.
FILE* OpenOutputApartFromInput(const char* name, FILE* input, bool* is_input);
