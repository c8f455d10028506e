#pragma once
// The module's resources (icons, string table, version block, type library
// and interface-identifier records), embedded in the library and read here.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "hostmodel/module.h"

namespace quendal::resources {

// Resource types, named as the component platform names them.
inline constexpr std::string_view kIconGroup = "GROUP_ICON";
inline constexpr std::string_view kStringTable = "STRING";
inline constexpr std::string_view kVersion = "VERSION";
inline constexpr std::string_view kTypeLib = "TYPELIB";
inline constexpr std::string_view kIidDataModel = "_IID_DDDATAMODEL";
inline constexpr std::string_view kIidKernelInformation = "_IID_KERNELINFORMATION";

// The raw bytes of one resource; empty when there is none.
std::span<const std::uint8_t> FindResource(std::string_view type, int id);

// A new picture made from an icon group, or nullptr.
std::shared_ptr<hostmodel::Picture> LoadIcon(int group);

// An entry of the string table, or "".
std::string_view LoadString(int id);

struct VersionBlock {
  std::uint16_t language;   // 0x0409
  std::uint16_t code_page;  // 0x04B0
  std::uint16_t file_version[4];
  std::uint16_t product_version[4];
  std::vector<std::pair<std::string_view, std::string_view>> strings;
};
const VersionBlock& Version();

struct TypeLibrary {
  std::string_view name;
  std::uint16_t major, minor;
  std::vector<std::string_view> references;
  struct CoClass {
    std::string_view name;
    hostmodel::Guid clsid;
    std::string_view default_interface;
    std::string_view implements;
  };
  std::vector<CoClass> classes;
};
const TypeLibrary& TypeLib();

}  // namespace quendal::resources
