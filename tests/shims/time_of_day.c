/* A stand-in for the time of day, loaded into the program with LD_PRELOAD
   by tests that must run it at chosen times: with ZABREL_FAKE_TIME_OF_DAY
   set to a number of seconds, gettimeofday, time and the real-time clock
   give that second; every other clock is the system's. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/time.h>
#include <time.h>

static int FakeSeconds(long long* seconds) {
  const char* text = getenv("ZABREL_FAKE_TIME_OF_DAY");
  if (!text || !*text) return 0;
  *seconds = strtoll(text, NULL, 10);
  return 1;
}

int gettimeofday(struct timeval* restrict tv, void* restrict tz) {
  long long seconds;
  if (!FakeSeconds(&seconds)) {
    int (*real)(struct timeval*, void*) = (int (*)(struct timeval*, void*))dlsym(RTLD_NEXT, "gettimeofday");
    return real(tv, tz);
  }
  tv->tv_sec = (time_t)seconds;
  tv->tv_usec = 0;
  return 0;
}

time_t time(time_t* out) {
  long long seconds;
  time_t now;
  if (!FakeSeconds(&seconds)) {
    time_t (*real)(time_t*) = (time_t(*)(time_t*))dlsym(RTLD_NEXT, "time");
    return real(out);
  }
  now = (time_t)seconds;
  if (out) *out = now;
  return now;
}

int clock_gettime(clockid_t clock, struct timespec* tp) {
  long long seconds;
  if (clock == CLOCK_REALTIME && FakeSeconds(&seconds)) {
    tp->tv_sec = (time_t)seconds;
    tp->tv_nsec = 0;
    return 0;
  }
  int (*real)(clockid_t, struct timespec*) =
      (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
  return real(clock, tp);
}
