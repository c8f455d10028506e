#pragma once
// What a job changed: the host's values and the simulated device's
// parameters before and after, printed as "--- values" and "--- device".
#include <map>
#include <string>

#include "cli/cli.h"

namespace cli {

using Values = std::map<std::string, host::Variant>;

Values HostValues(host::Host& h);
Values DeviceValues(const Session& session);
// Prints "--- TITLE", then NAME = VALUE for every value that differs, by name.
void PrintChanges(const char* title, const Values& before, const Values& after);

}  // namespace cli
