/*
 * Takes the host's saved values and the simulated device's parameters, and prints the ones that
 * differ under a title line.
 */
#include "cli/changes.h"

#include <iostream>

#include "device/simulated_quendal.h"
#include "host/method_trace.h"

namespace cli {

Values HostValues(host::Host& h) { return host::SavedValues(h); }

Values DeviceValues(const Session& session) {
  // Without a simulated device this gives an empty map.
  return session.sim ? session.sim->Parameters() : Values{};
}

void PrintChanges(const char* title, const Values& before, const Values& after) {
  std::cout << "--- " << title << '\n';
  for (const auto& line : host::ChangeLines(before, after)) std::cout << line << '\n';
}

}  // namespace cli
