// The four exports of the loadable module.
#include "module/component.h"

// extern "C" keeps the export names unmangled, and default visibility keeps them exported even
// when symbols are hidden by default.
#define QUENDAL_EXPORT extern "C" __attribute__((visibility("default")))

// The interface id is ignored: the class id alone selects the factory.
QUENDAL_EXPORT std::int32_t DllGetClassObject(const hostmodel::Guid* clsid,
                                              const hostmodel::Guid* /*iid*/, void** out) {
  return quendal::module::GetClassObject(clsid, out);
}

QUENDAL_EXPORT std::int32_t DllCanUnloadNow() { return quendal::module::CanUnloadNow(); }
QUENDAL_EXPORT std::int32_t DllRegisterServer() { return quendal::module::RegisterServer(); }
QUENDAL_EXPORT std::int32_t DllUnregisterServer() { return quendal::module::UnregisterServer(); }
