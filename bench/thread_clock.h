#pragma once
// The calling thread's processor time: what other processes do on the
// machine meanwhile does not count.
#include <time.h>

#include <chrono>
#include <cstdint>

namespace bench {

struct ThreadClock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<ThreadClock, duration>;
  static time_point now() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(duration(std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec));
  }
};

}  // namespace bench
