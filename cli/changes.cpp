#include "cli/changes.h"

#include <iostream>

#include "device/simulated_quendal.h"
#include "host/method_runtime.h"

namespace cli {

Values HostValues(host::Host& h) {
  Values values;
  for (const auto& item : h.registry().items) {
    if (auto v = std::dynamic_pointer_cast<host::Variable>(item)) values[v->name()] = v->value;
  }
  return values;
}

namespace {

// A value never set counts as 0 (or as the empty text).
bool Same(const host::Variant& a, const host::Variant& b) {
  if (a == b) return true;
  auto nothing = [](const host::Variant& v) {
    return v.IsEmpty() || (v.IsText() ? v.AsText().empty() : v.AsDouble() == 0);
  };
  if (a.IsEmpty() || b.IsEmpty()) return nothing(a) && nothing(b);
  if (a.IsText() || b.IsText()) return false;
  return a.AsDouble() == b.AsDouble();
}

}  // namespace

Values DeviceValues(const Session& session) {
  return session.sim ? session.sim->Parameters() : Values{};
}

void PrintChanges(const char* title, const Values& before, const Values& after) {
  std::cout << "--- " << title << '\n';
  for (const auto& [name, value] : after) {
    auto it = before.find(name);
    if (Same(it == before.end() ? host::Variant() : it->second, value)) continue;
    std::cout << name << " = " << host::TraceValue(value) << '\n';
  }
}

}  // namespace cli
