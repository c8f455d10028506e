#pragma once
// Time as the reference host sees it. Method delays and command retries wait
// on a clock: interactive use waits for real, tests and `ddhost run` move a
// virtual clock forward so that a three-second prompt costs nothing.
#include <chrono>
#include <thread>

namespace host {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the clock was made.
  virtual double Now() const = 0;
  virtual void Wait(double seconds) = 0;
};

class VirtualClock final : public Clock {
 public:
  double Now() const override { return now_; }
  void Wait(double seconds) override {
    if (seconds > 0) now_ += seconds;
  }

 private:
  double now_ = 0;
};

class RealClock final : public Clock {
 public:
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  void Wait(double seconds) override {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace host
