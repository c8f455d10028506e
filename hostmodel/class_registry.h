#pragma once
// The class registry that modules write with DllRegisterServer and hosts
// read to find a module's classes: a text file of
//   {CLSID}<TAB><module>.<class><TAB><module file>
// lines, shared by every module of the host. Its place: DDHOST_CLASS_REGISTRY,
// else $XDG_CONFIG_HOME/ddhost/classes, else $HOME/.config/ddhost/classes.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "hostmodel/module.h"

namespace hostmodel {

// The registry file, or "" when the environment names no place for it.
inline std::string ClassRegistryPath() {
  if (const char* p = std::getenv("DDHOST_CLASS_REGISTRY"); p && *p) return p;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
    return std::string(x) + "/ddhost/classes";
  }
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/ddhost/classes";
  return {};
}

// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
inline std::string GuidText(const Guid& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1,
                g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4],
                g.data4[5], g.data4[6], g.data4[7]);
  return buf;
}

// The identifier GuidText wrote, or nothing for any other text.
inline std::optional<Guid> ParseGuid(std::string_view text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  unsigned value[11] = {};
  char tail = 0;
  const std::string s(text);
  if (std::sscanf(s.c_str(), "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}%c", &value[0], &value[1],
                  &value[2], &value[3], &value[4], &value[5], &value[6], &value[7], &value[8],
                  &value[9], &value[10], &tail) != 11) {
    return std::nullopt;
  }
  Guid g{value[0], static_cast<std::uint16_t>(value[1]), static_cast<std::uint16_t>(value[2]), {}};
  for (int i = 0; i < 8; ++i) g.data4[i] = static_cast<std::uint8_t>(value[3 + i]);
  if (GuidText(g) != text) return std::nullopt;  // upper-case hex, as written
  return g;
}

}  // namespace hostmodel
