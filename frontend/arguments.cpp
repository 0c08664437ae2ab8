// Numbers in command arguments.
#include "frontend/arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/print.h"

// `value` is written only after every test has passed, so a refused argument leaves the caller's
// number as it was. Both bounds are inclusive.
bool ReadWholeInteger(const char* text, int64_t low, int64_t high, int64_t* value) {
  if (!text || !*text) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  char* end = nullptr;
  long long n = strtoll(text, &end, 10);
  // Text left over after the digits refuses the whole argument: "12x" stops at 'x'.
  if (errno == ERANGE || end == text || *end != 0 || n < low || n > high) return false;
  *value = n;
  return true;
}

bool ReadDecimal(const char* text, double low, double high, double* value) {
  if (!text || !*text) return false;
  // Only digits, one point and a leading sign: no exponents, "inf" or "nan".
  const char* p = text;
  if (*p == '+' || *p == '-') p++;
  int digits = 0, points = 0;
  for (; *p; p++) {
    if (*p >= '0' && *p <= '9')
      digits++;
    else if (*p == '.')
      points++;
    else
      return false;
  }
  if (digits == 0 || points > 1) return false;
  double n = strtod(text, nullptr);
  if (!std::isfinite(n) || n < low || n > high) return false;
  *value = n;
  return true;
}

bool IsClockText(const char* text) {
  if (!text || !*text) return false;
  bool digit_before = false;
  for (const char* p = text; *p; p++) {
    if (*p >= '0' && *p <= '9') {
      digit_before = true;
    } else if (*p == ':' && digit_before) {
      // Each colon uses up the digit group before it, so "1::30" fails at the second colon and
      // "5:" at the final return.
      digit_before = false;
    } else {
      return false;
    }
  }
  return digit_before;
}

void RefuseArgument(const char* what, const char* rule, const char* text) {
  LevelPrint(kPrintAlways, "ERROR, %s must be %s, not \"%s\"; nothing changed.\n", what, rule, text);
}
