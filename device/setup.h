#pragma once
// The device as it leaves the factory: a two-channel display with relays,
// analog input 1 on 4-20 mA (0 to 250 mbar), analog input 2 on a Pt100
// (-50 to 150 °C), outputs and relays on the two inputs, calculated values
// off. Also which parameters a factory or user reset restores.
#include <string>
#include <utility>
#include <vector>

#include "hostmodel/variant.h"

namespace device {

using Assignment = std::pair<std::string, hostmodel::Variant>;

// Parameter values of the factory setup; parameters not listed hold 0 (or
// the empty text).
std::vector<Assignment> FactorySetup();

// Identity values of commands 0 and 13, and the device's own settings.
std::vector<Assignment> FactoryIdentity();

// Whether a reset restores the parameter: configuration yes; identification,
// hardware options, live values, memories, diagnostics and command
// parameters no.
bool IsSetupParameter(const std::string& name);

}  // namespace device
