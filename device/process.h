#pragma once
// What the device measures: the two inputs move slowly and smoothly within
// their ranges, the calculated values follow their calculation, the
// bargraphs, minimum/maximum memories and operating hours follow the
// measurements. Everything is a function of the virtual time, so a run that
// does not advance the clock sees the same values every time.
#include "device/parameters.h"

namespace device {

enum class Memory { AI1, AI2, CV1, CV2 };

class Process {
 public:
  explicit Process(ParameterStore& parameters) : p_(parameters) {}
  // Live values at time t (seconds) and memories as if the device had run
  // for the last ten minutes.
  void Start(double t);
  // Goes on at time t from a kept state: the memories and live values as
  // they are, the operating hours counted on from `hours`.
  void Resume(double t, double hours);
  double operating_hours() const { return op_hours_; }
  // One measuring cycle at time t, dt seconds after the previous one.
  void Cycle(double t, double dt);
  // Minimum and maximum of the memory back to the present value.
  void ResetMemory(Memory m);

 private:
  struct Values {
    double ai[2] = {0, 0};
    double cv[2] = {0, 0};
    bool ai_on[2] = {false, false};
    bool cv_on[2] = {false, false};
  };
  Values Measure(double t) const;
  double Input(int c, double t) const;
  double Linearize(int table, double x) const;
  void Publish(const Values& v);
  void Remember(const Values& v);

  ParameterStore& p_;
  Values last_;
  double op_hours_ = 0;
};

}  // namespace device
