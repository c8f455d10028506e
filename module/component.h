#pragma once
// The component frame behind the module's four exports.
#include <cstdint>

#include "hostmodel/module.h"

namespace quendal::module {

// The class factory of a class identifier, as DllGetClassObject hands it out.
std::int32_t GetClassObject(const hostmodel::Guid* clsid, void** out);
std::int32_t CanUnloadNow();
// Adds the module's classes to the host's class registry file, or removes them.
std::int32_t RegisterServer();
std::int32_t UnregisterServer();

}  // namespace quendal::module
