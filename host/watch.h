#pragma once
// Watching live values: the variables of the observe menu (or the ones a
// user names) read from the device again and again, at an interval, until a
// count or a duration is reached, the user interrupts, or the device stops
// answering.
//
// Two clocks: the pace of the watch is real time (a technician watches the
// plant), and a simulated device, whose clock only moves when something
// moves it, is moved on by the same interval between samples, so its
// process values change as a real one's would.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/host.h"
#include "host/link.h"

namespace host {

struct WatchedValue {
  std::string name;
  Variant value;
  bool ok = false;
  std::string error;  // why it could not be read (the device refused it)
};

struct Sample {
  std::size_t number = 0;  // counted from 1
  std::string time;        // UTC, ISO 8601 with milliseconds
  double elapsed = 0;      // seconds since the first sample, by the watch's pace
  std::optional<std::int64_t> device_status;  // the status byte of the last reply
  std::vector<WatchedValue> values;
};

// The variables a menu lists, in its order (observe_menu, trend_menu).
std::vector<std::string> MenuVariables(Host& host, const std::string& menu);

// The device status byte in words: the text of each set bit as the module's
// bit enumeration of `device_status` gives it, in `lang`, lowest bit first.
// Empty when no bit is set.
std::vector<std::string> DeviceStatusWords(Host& host, std::int64_t status, const std::string& lang);

class Sampler {
 public:
  // Reads `variables` by their parameter indexes through the host's command link.
  Sampler(Host& host, std::vector<std::string> variables);

  // Commands 0 and 13: the device's identity into the host's values. The
  // reason when the device cannot be reached.
  std::optional<std::string> Connect();
  // One parameter read into the host's values (command 170).
  CommandOutcome Read(const std::string& variable);
  // Every variable read once. Nullopt when the device gave no answer at all
  // (the link is lost); `lost` then says why.
  std::optional<Sample> Take(std::string* lost);

  const std::vector<std::string>& variables() const { return variables_; }
  // Names the device cannot read by index (not parameters of the device).
  std::vector<std::string> Unreadable() const;

 private:
  Host& host_;
  std::vector<std::string> variables_;
  std::map<std::string, std::int64_t> indexes_;
  std::size_t taken_ = 0;
};

struct WatchPlan {
  double interval = 1.0;                // seconds between samples
  std::optional<std::size_t> count{};     // stop after this many samples
  std::optional<double> duration{};       // stop once this many seconds passed
};

enum class WatchEnd { Count, Duration, Interrupted, DeviceLost };

struct WatchResult {
  WatchEnd end = WatchEnd::Count;
  std::size_t samples = 0;
  std::string message;  // why the device was lost
};

// Takes samples by the plan: sample k is due k x interval after the first
// on `pace` (a late sample is taken at once, none is skipped); `device`,
// when given, is moved on by the interval between samples. `interrupted` is
// asked between samples and while waiting (every 50 ms at most).
WatchResult RunWatch(Sampler& sampler, const WatchPlan& plan, Clock& pace, Clock* device,
                     const std::function<void(const Sample&)>& on_sample,
                     const std::function<bool()>& interrupted);

// "90", "90s", "1.5m", "2h": seconds; nullopt for anything else (or not > 0).
std::optional<double> ParseDuration(const std::string& text);

}  // namespace host
