/*
 * Computes the simulated measurements from the parameters and the virtual time, and writes the
 * results back into the parameter store. Measure derives both input values from fixed sine waves
 * scaled to each input's range, and then derives the two calculated values from those inputs.
 * Publish writes the live values and bargraph percentages. Remember widens the min/max memories.
 * Cycle does both and advances the operating hours. last_ holds the values of the latest Publish,
 * Start or Resume, and ResetMemory reads it, so a reset starts from the most recently measured
 * values.
 */
#include "device/process.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace device {
namespace {

// Start replays this many seconds before its start time in 5-second steps, which is 120 samples,
// to fill the memories.
constexpr double kHistorySeconds = 600;

struct Wave {
  double period, ripple_period, phase;
};
// Slow process swings with a little ripple, different for each input.
constexpr Wave kWaves[2] = {{900, 47, 0.0}, {1500, 71, 1.3}};

// Only 0 gives "_0" and any other index gives "_1", so parameter names exist for two channels
// only.
std::string Suffix(int c) { return c == 0 ? "_0" : "_1"; }

// A value beyond what a float holds shows as an infinity, as the display's
// overflow does; a range set to "not a number" gives one.
Variant Float(double v) {
  // NaN and infinities fail this test and keep their kind through the cast. A finite double beyond
  // the largest float becomes a signed infinity rather than going through a float cast that has no
  // value to give.
  if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) {
    return Variant(std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(v > 0 ? 1 : -1)));
  }
  return Variant(static_cast<float>(v));
}

// The bargraph's percentage; 0 when the value or the bargraph's range is no
// number (an empty bar rather than a made-up one).
std::int64_t Percent(double v, double lower, double upper) {
  // Example: v 125 on a bar from 0 to 250 gives 50, and v 300 gives 120, since values over 100 are
  // kept. Equal bounds divide by zero and give an infinity or NaN, which the next line turns into
  // 0.
  const double percent = std::round(100 * (v - lower) / (upper - lower));
  if (!std::isfinite(percent)) return 0;
  // The clamp keeps the result inside a signed 16-bit range.
  return static_cast<std::int64_t>(std::clamp(percent, -32768.0, 32767.0));
}

// Indexed by memory number: 0 and 1 for the inputs, 2 and 3 for the calculated values. This is the
// same order as Memory and as the local arrays in Remember and ResetMemory.
const char* const kMin[] = {"Param_MinAI1", "Param_MinAI2", "Param_MinM1", "Param_MinM2"};
const char* const kMax[] = {"Param_MaxAI1", "Param_MaxAI2", "Param_MaxM1", "Param_MaxM2"};

}  // namespace

// The fraction stays between 0.15 and 0.85 (0.5 ± 0.3 ± 0.05). With a range of 0 to 250 the value
// moves between 37.5 and 212.5 before the offset is added. The range is read on every call, so a
// changed range shows in the next measurement.
double Process::Input(int c, double t) const {
  const Wave& w = kWaves[c];
  const double fraction = 0.5 + 0.3 * std::sin(2 * std::numbers::pi * t / w.period + w.phase) +
                          0.05 * std::sin(2 * std::numbers::pi * t / w.ripple_period);
  const double lower = p_.Number("Param_AI_LowerRange" + Suffix(c));
  const double upper = p_.Number("Param_AI_UpperRange" + Suffix(c));
  return lower + fraction * (upper - lower) + p_.Number("Param_AI_Offset" + Suffix(c));
}

// Piecewise-linear lookup in table 0 or 1 over LinCount points, clamped to 2..32. An x at or below
// X(1) gives Y(1), an x past every segment gives Y(count), and a zero-width segment gives its left
// Y. With points (0,0) and (100,100), x 40 gives 40.
double Process::Linearize(int table, double x) const {
  const int count = static_cast<int>(std::clamp<std::int64_t>(p_.Integer("Param_Calc_LinCount" + Suffix(table)), 2, 32));
  auto X = [&](int k) { return p_.Number("Param_Calc_LinX_" + std::to_string(k) + Suffix(table)); };
  auto Y = [&](int k) { return p_.Number("Param_Calc_LinY_" + std::to_string(k) + Suffix(table)); };
  if (x <= X(1)) return Y(1);
  for (int k = 1; k < count; ++k) {
    const double x0 = X(k), x1 = X(k + 1);
    if (x >= x0 && x <= x1) return x1 == x0 ? Y(k) : Y(k) + (Y(k + 1) - Y(k)) * (x - x0) / (x1 - x0);
  }
  return Y(count);
}

// Inputs are measured first because every calculation reads them. A signal type of 0 switches an
// input off and leaves its value at 0.
Process::Values Process::Measure(double t) const {
  Values v;
  for (int c = 0; c < 2; ++c) {
    v.ai_on[c] = p_.Integer("Param_AI_SignalType" + Suffix(c)) != 0;
    v.ai[c] = v.ai_on[c] ? Input(c, t) : 0.0;
  }
  // The channels run in order, so type 6 for the second calculated value reads the first one
  // computed in this pass. Types outside 1..7 switch the value off; a value that is on is r *
  // factor + offset.
  for (int c = 0; c < 2; ++c) {
    double r = 0;
    bool on = true;
    switch (p_.Integer("Param_Calc_Type" + Suffix(c))) {
      case 1: r = v.ai[0] + v.ai[1]; break;
      case 2: r = v.ai[0] - v.ai[1]; break;
      case 3: r = (v.ai[0] + v.ai[1]) / 2; break;
      case 4: r = Linearize(0, v.ai[0]); break;
      case 5: r = Linearize(1, v.ai[1]); break;
      case 6: r = Linearize(1, v.cv[0]); break;
      case 7: r = v.ai[0] * v.ai[1]; break;
      default: on = false; break;
    }
    v.cv_on[c] = on;
    v.cv[c] = on ? r * p_.Number("Param_Calc_Faktor" + Suffix(c)) + p_.Number("Param_Calc_Offset" + Suffix(c)) : 0.0;
  }
  return v;
}

void Process::Publish(const Values& v) {
  // Kept before anything is written, so a later ResetMemory starts from exactly these values.
  last_ = v;
  p_.Put("Param_ActAI1", Float(v.ai[0]));
  p_.Put("Param_ActAI2", Float(v.ai[1]));
  p_.Put("Param_ActM1", Float(v.cv[0]));
  p_.Put("Param_ActM2", Float(v.cv[1]));
  for (int c = 0; c < 2; ++c) {
    // Bargraph outputs are numbered 1 and 2, while their bar ranges use the _0/_1 suffix.
    const std::string n = std::to_string(c + 1);
    p_.Put("Param_ActBarAI" + n, Variant(Percent(v.ai[c], p_.Number("Param_AI_LowerBar" + Suffix(c)),
                                                 p_.Number("Param_AI_UpperBar" + Suffix(c)))));
    p_.Put("Param_ActBarM" + n, Variant(Percent(v.cv[c], p_.Number("Param_Calc_LowerBar" + Suffix(c)),
                                                p_.Number("Param_Calc_UpperBar" + Suffix(c)))));
  }
}

// Only channels that are switched on count, so a channel that is off leaves its memory as it is
// instead of pulling it toward 0.
void Process::Remember(const Values& v) {
  const double values[] = {v.ai[0], v.ai[1], v.cv[0], v.cv[1]};
  const bool on[] = {v.ai_on[0], v.ai_on[1], v.cv_on[0], v.cv_on[1]};
  for (int m = 0; m < 4; ++m) {
    if (!on[m]) continue;
    if (values[m] < p_.Number(kMin[m])) p_.Put(kMin[m], Float(values[m]));
    if (values[m] > p_.Number(kMax[m])) p_.Put(kMax[m], Float(values[m]));
  }
}

// Order matters here. The memories are first reset to the present values, then widened by the 120
// past samples, and only then are the present values published.
void Process::Start(double t) {
  op_hours_ = p_.Number("Param_Op_Hour");
  const Values now = Measure(t);
  last_ = now;
  for (int m = 0; m < 4; ++m) ResetMemory(static_cast<Memory>(m));
  for (double s = t - kHistorySeconds; s < t; s += 5) Remember(Measure(s));
  Publish(now);
}

// Neither publishes nor touches the memories. It only refreshes last_, so a ResetMemory before the
// next Cycle uses the values at time t.
void Process::Resume(double t, double hours) {
  op_hours_ = hours;
  last_ = Measure(t);
}

void Process::Cycle(double t, double dt) {
  const Values v = Measure(t);
  Publish(v);
  Remember(v);
  // A stored value that differs from the running count was set from outside.
  const double stored = p_.Number("Param_Op_Hour");
  // Both sides are compared as float because the store got the last count through Float. The check
  // runs before this cycle's increment, so a value put by the previous cycle rounds the same, and
  // only a write from elsewhere differs. Each cycle then adds dt/3600; for example, 0.25 s adds
  // about 0.0000694 h.
  if (static_cast<float>(stored) != static_cast<float>(op_hours_)) op_hours_ = stored;
  op_hours_ += dt / 3600;
  p_.Put("Param_Op_Hour", Float(op_hours_));
}

// Sets both the minimum and the maximum of one memory to its value in last_, whether or not that
// channel is on.
void Process::ResetMemory(Memory m) {
  const auto i = static_cast<int>(m);
  const double values[] = {last_.ai[0], last_.ai[1], last_.cv[0], last_.cv[1]};
  p_.Put(kMin[i], Float(values[i]));
  p_.Put(kMax[i], Float(values[i]));
}

}  // namespace device
