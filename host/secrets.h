#pragma once
// Values a host takes from a technician but never shows again: the service
// code that unlocks the service parameters is entered into the device, and
// anyone who could read it back from a screen, a log or a pipe could unlock
// them too.
#include <string_view>

namespace host {

inline bool IsSecretVariable(std::string_view name) { return name == "Param_SERVICECODE"; }

// What is shown in place of a secret value.
inline constexpr const char* kHiddenText = "(hidden)";

}  // namespace host
