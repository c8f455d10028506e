/*
 * Reads a list of device parameters again and again, and paces those reads. Sampler maps each name
 * to its parameter index once, when it is built. Read puts the index into the host's index
 * variable and sends command 170, whose reply lands in the host's values; Take reads every name in
 * order into one Sample. RunWatch calls Take on a schedule kept by a clock while polling for an
 * interrupt, and ParseDuration reads the durations a user gives. Read and Take send through the
 * host's command link, whose presence Connect checks.
 */
#include "host/watch.h"

#include <algorithm>
#include <cmath>

#include "host/audit_log.h"
#include "host/command_link.h"
#include "host/localized_text.h"
#include "host/transfer.h"

namespace host {
namespace {

constexpr const char* kIndexVariable = "variable_array_index";
// The longest stretch the watch waits without asking whether to stop.
constexpr double kWaitSlice = 0.05;

}  // namespace

std::vector<std::string> MenuVariables(Host& host, const std::string& menu) {
  auto m = host.ComputeMenu(menu);
  return m ? m->EntryVariables() : std::vector<std::string>{};
}

// Only the low eight bits are looked at. A bit's text comes from a bit-enumeration entry whose
// mask is exactly that bit, so status 0x12 gives the texts of bits 1 and 4. A bit with no such
// text gives "status bit N set".
std::vector<std::string> DeviceStatusWords(Host& host, std::int64_t status, const std::string& lang) {
  std::vector<std::string> words;
  auto attrs = host.ComputeVariable("device_status");
  auto* spec = attrs ? dynamic_cast<TypeSpec*>(attrs->spec.get()) : nullptr;
  for (int bit = 0; bit < 8; ++bit) {
    const std::int32_t mask = 1 << bit;
    if ((status & mask) == 0) continue;
    std::string text;
    if (spec) {
      for (const auto& [value, entry] : spec->bit_enums) {
        auto* bit_entry = dynamic_cast<BitEnumValue*>(entry.get());
        if (value == mask && bit_entry) text = ResolveText(bit_entry->description.value_or(""), lang);
      }
    }
    words.push_back(text.empty() ? "status bit " + std::to_string(bit) + " set" : text);
  }
  return words;
}

Sampler::Sampler(Host& host, std::vector<std::string> variables)
    : host_(host), variables_(std::move(variables)), indexes_(ParameterIndexes(host)) {}

std::vector<std::string> Sampler::Unreadable() const {
  std::vector<std::string> out;
  for (const auto& v : variables_) {
    if (!indexes_.count(v)) out.push_back(v);
  }
  return out;
}

std::optional<std::string> Sampler::Connect() {
  if (host_.command_link() == nullptr) return "no device connected";
  HostValues values(host_);
  // Command 0 is sent before 13, and the first failure ends the connect, naming its command
  // number.
  for (int number : {0, 13}) {
    const auto outcome = host_.command_link()->Send(number, values);
    if (!outcome.ok) return "command " + std::to_string(number) + ": " + outcome.message;
  }
  return std::nullopt;
}

CommandOutcome Sampler::Read(const std::string& variable) {
  auto it = indexes_.find(variable);
  if (it == indexes_.end()) {
    CommandOutcome none;
    none.message = variable + " is no parameter the device reads by index";
    return none;
  }
  host_.SetValue(kIndexVariable, Variant(it->second));
  HostValues values(host_);
  return host_.command_link()->Send(170, values);
}

std::optional<Sample> Sampler::Take(std::string* lost) {
  Sample sample;
  // The number is counted even when the sample is then lost, so a later sample skips it.
  sample.number = ++taken_;
  sample.time = AuditNow();
  for (const auto& name : variables_) {
    const auto outcome = Read(name);
    WatchedValue v;
    v.name = name;
    v.ok = outcome.ok;
    // No reply at all: the link is gone, and so is the rest of this sample.
    if (!outcome.ok && outcome.response_code < 0 && indexes_.count(name)) {
      if (lost) *lost = outcome.message;
      return std::nullopt;
    }
    if (outcome.ok) {
      v.value = host_.GetValue(name);
    } else {
      v.error = outcome.message;
    }
    // The status is read again after every reply, so the sample holds the status of the last
    // variable that got one.
    if (outcome.response_code >= 0) sample.device_status = host_.GetValue("device_status").AsInt();
    sample.values.push_back(std::move(v));
  }
  return sample;
}

WatchResult RunWatch(Sampler& sampler, const WatchPlan& plan, Clock& pace, Clock* device,
                     const std::function<void(const Sample&)>& on_sample,
                     const std::function<bool()>& interrupted) {
  WatchResult result;
  const double start = pace.Now();
  // Sample k is due k × interval after start. With an interval of 1 and a duration of 3, samples
  // come at 0, 1 and 2 seconds, and k = 3 ends the watch. The count is checked before the
  // duration.
  for (std::size_t k = 0;; ++k) {
    if (plan.count && result.samples >= *plan.count) {
      result.end = WatchEnd::Count;
      return result;
    }
    const double due = static_cast<double>(k) * plan.interval;
    if (plan.duration && due >= *plan.duration) {
      result.end = WatchEnd::Duration;
      return result;
    }
    // Waits in slices, so an interrupt is seen at once.
    while (pace.Now() - start < due) {
      if (interrupted()) {
        result.end = WatchEnd::Interrupted;
        return result;
      }
      pace.Wait(std::min(kWaitSlice, due - (pace.Now() - start)));
    }
    if (interrupted()) {
      result.end = WatchEnd::Interrupted;
      return result;
    }
    // The device clock moves before every sample but the first, so a simulated device has aged by
    // one interval between two samples.
    if (k > 0 && device) device->Wait(plan.interval);
    std::string why;
    auto sample = sampler.Take(&why);
    if (!sample) {
      result.end = WatchEnd::DeviceLost;
      result.message = why;
      return result;
    }
    sample->elapsed = pace.Now() - start;
    ++result.samples;
    on_sample(*sample);
  }
}

std::optional<double> ParseDuration(const std::string& text) {
  if (text.empty()) return std::nullopt;
  double scale = 1;
  std::string number = text;
  switch (text.back()) {
    case 's': scale = 1; number.pop_back(); break;
    case 'm': scale = 60; number.pop_back(); break;
    case 'h': scale = 3600; number.pop_back(); break;
    default: break;
  }
  // Only digits and at most one point are allowed, so signs, exponents and blanks are refused.
  // "1.5m" gives 90, "2h" gives 7200 and ".5" gives 0.5, while "0" fails the check below.
  if (number.empty() || number.find_first_not_of("0123456789.") != std::string::npos ||
      std::count(number.begin(), number.end(), '.') > 1 || number == ".") {
    return std::nullopt;
  }
  const double value = std::stod(number) * scale;
  if (!(value > 0) || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace host
