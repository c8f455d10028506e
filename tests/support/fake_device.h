#pragma once
// The one stand-in for the device behind the command link: the identity of
// command 0 and one value per parameter index for commands 170 and 171. It
// answers every command unless told to stay silent, keeps the point counts
// within their limits as the device does, and notes what it got.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "variables/index_map.h"
#include "host/host.h"
#include "host/link.h"

namespace testing_support {

class FakeDevice final : public host::CommandLink {
 public:
  // The reply variables of command 0 after response code and device status, in frame order.
  static constexpr const char* kIdentity[] = {
      "manufacturer_id",      "device_type",       "request_preambles",       "universal_revision",
      "transmitter_revision", "software_revision", "hardware_revision", "physical_signaling_code",
      "device_flags",         "device_id"};

  // Parameters and identity values by variable name; anything never set answers 0.
  std::map<std::string, host::Variant> values = {{"manufacturer_id", std::int64_t{243}},
                                                 {"device_type", std::int64_t{169}}};
  // Commands (counted from 1) that get no answer.
  std::set<int> silent;
  // A response code to answer every command with (an error code fails it).
  int response_code = 0;

  struct Received {
    int number;
    std::int64_t index;   // variable_array_index as the request carried it
    host::Variant value;  // the parameter value a 171 request carried
  };
  std::vector<Received> received;
  // Called while a request is being answered (to look at the host's side).
  std::function<void()> on_request;

  host::CommandOutcome Send(int number, host::CommandValues& request) override {
    host::CommandOutcome out;
    const int count = ++sent_;
    if (on_request) on_request();
    const std::int64_t index = request.Get("variable_array_index").AsInt();
    // The module's own text: the outcome's names must outlive it.
    const std::string_view parameter = quendal::variables::VariableOfIndex(index);
    const std::string name(parameter);
    const bool indexed = number == 170 || number == 171;
    received.push_back({number, index, number == 171 && !name.empty() ? request.Get(name) : host::Variant()});
    if (silent.count(count)) {
      out.message = "no answer";
      return out;
    }
    int code = response_code;
    if (code == 0 && indexed && name.empty()) code = 2;
    if (code == 0 && number == 171) code = Write(name, request.Get(name));
    out.response_code = code;
    out.ok = code == 0;
    Store(request, out, "response_code", std::int64_t{code});
    Store(request, out, "device_status", std::int64_t{0});
    if (!out.ok) return out;
    if (number == 0) {
      for (const char* n : kIdentity) Store(request, out, n, Value(n));
    } else if (indexed) {
      Store(request, out, "variable_array_index", index);
      Store(request, out, parameter, Value(name));
    }
    return out;
  }

  host::Variant Value(const std::string& name) const {
    auto it = values.find(name);
    return it == values.end() ? host::Variant(std::int64_t{0}) : it->second;
  }

 private:
  int Write(const std::string& name, const host::Variant& value) {
    if (name.find("LinCount") != std::string::npos) {
      if (value.AsInt() < 2) return 4;
      if (value.AsInt() > 32) return 3;
    }
    values[name] = name.find("Param_Calc_Lin") == 0 && name.find("LinCount") == std::string::npos
                       ? host::Variant(static_cast<float>(value.AsDouble()))
                       : value;
    return 0;
  }
  static void Store(host::CommandValues& request, host::CommandOutcome& out, std::string_view name,
                    const host::Variant& value) {
    request.Store(std::string(name), value);
    out.stored.push_back(name);
  }
  int sent_ = 0;
};

}  // namespace testing_support
