// Spin locks of the search and the tablebase cache: an atomic exchange with
// a spin-wait hint while the lock is held elsewhere.
#pragma once

#include <sched.h>

#include <atomic>
#include <cstdint>

// The processor's spin-wait hint.
inline void SpinPause() {
#if defined(__i386__) || defined(__x86_64__)
  __builtin_ia32_pause();
#endif
}

struct SpinLock {
  std::atomic<int32_t> word{0};
};

// A holder that the system has put aside (more threads than processors)
// gets the processor back after a while of spinning.
constexpr unsigned kSpinsBeforeYield = 1024;

inline void SpinLockAcquire(SpinLock& lock) {
  while (lock.word.exchange(1, std::memory_order_acquire) != 0) {
    unsigned spins = 0;
    while (lock.word.load(std::memory_order_relaxed) != 0) {
      SpinPause();
      if (++spins % kSpinsBeforeYield == 0) sched_yield();
    }
  }
}

inline void SpinLockRelease(SpinLock& lock) { lock.word.store(0, std::memory_order_release); }
