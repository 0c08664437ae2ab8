#include "engine/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

FILE* StreamIfRegular(int fd, const char* mode, RegularFileOpen* why) {
  RegularFileOpen unused;
  if (!why) why = &unused;
  *why = RegularFileOpen::kMissing;
  FILE* file = nullptr;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    *why = RegularFileOpen::kNotRegular;
    errno = EINVAL;
  } else if (const int flags = fcntl(fd, F_GETFL);
             flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
    file = fdopen(fd, mode);
  }
  if (!file) {
    const int error = errno;
    close(fd);
    errno = error;
    return nullptr;
  }
  *why = RegularFileOpen::kOpened;
  return file;
}

FILE* OpenRegularFile(const char* name, const char* mode, RegularFileOpen* why, int extra_flags) {
  RegularFileOpen unused;
  if (!why) why = &unused;
  *why = RegularFileOpen::kMissing;
  const int access = strchr(mode, '+') ? O_RDWR : O_RDONLY;
  // Without O_NONBLOCK opening a pipe waits for its other end; a regular
  // file opens the same either way.
  const int fd = open(name, access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extra_flags);
  if (fd < 0) {
    // A directory refuses to open for writing: it is no regular file either.
    if (errno == EISDIR) *why = RegularFileOpen::kNotRegular;
    return nullptr;
  }
  return StreamIfRegular(fd, mode, why);
}

FILE* OpenOutputApartFromInput(const char* name, FILE* input, bool* is_input) {
  *is_input = false;
  // No O_TRUNC: the name may be the input's, and the check needs the file
  // as it is.
  const int fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat output_status, input_status;
  const bool known = fstat(fd, &output_status) == 0;
  if (known && fstat(fileno(input), &input_status) == 0 && output_status.st_dev == input_status.st_dev &&
      output_status.st_ino == input_status.st_ino) {
    *is_input = true;
    close(fd);
    return nullptr;
  }
  FILE* file = nullptr;
  if (known && (!S_ISREG(output_status.st_mode) || ftruncate(fd, 0) == 0)) file = fdopen(fd, "w");
  if (!file) close(fd);
  return file;
}
