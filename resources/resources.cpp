/*
 * Serves the module's resources from data compiled into the library. FindResource maps a resource
 * type and id to raw bytes, and LoadString and LoadIcon read their formats from those bytes. The
 * version block and type library are built once as function-local statics and returned by
 * reference.
 */
#include "resources/resources.h"

#include <array>
#include <cstring>

#include "module/classes.h"
#include "resources/embedded.h"

namespace quendal::resources {
namespace {

// The 20-byte identifier record: a 32-bit little-endian length of 16, then
// the identifier in the standard GUID byte layout.
constexpr std::array<std::uint8_t, 20> IidRecord(const hostmodel::Guid& g) {
  // Bytes 1 to 3 stay zero, so the length field reads 16 in little-endian order.
  std::array<std::uint8_t, 20> r{};
  r[0] = 16;
  // Multi-byte fields go low byte first: a data1 of 0x11223344 yields the bytes 44 33 22 11 at
  // positions 4 to 7.
  r[4] = static_cast<std::uint8_t>(g.data1);
  r[5] = static_cast<std::uint8_t>(g.data1 >> 8);
  r[6] = static_cast<std::uint8_t>(g.data1 >> 16);
  r[7] = static_cast<std::uint8_t>(g.data1 >> 24);
  r[8] = static_cast<std::uint8_t>(g.data2);
  r[9] = static_cast<std::uint8_t>(g.data2 >> 8);
  r[10] = static_cast<std::uint8_t>(g.data3);
  r[11] = static_cast<std::uint8_t>(g.data3 >> 8);
  for (int i = 0; i < 8; ++i) r[12 + i] = g.data4[i];
  return r;
}

// These records are built at compile time and have static storage, so the spans FindResource
// returns over them stay valid.
constexpr auto kIidDataModelRecord = IidRecord(module::kIID__DDDataModel);
constexpr auto kIidKernelInformationRecord = IidRecord(module::kIID__KernelInformation);

constexpr std::string_view kTypeLibText =
    "library DDCQMV_HF3A90401 1.0; importlib stdole; importlib Brennick.dll; "
    "coclass DDDataModel { default _DDDataModel; IDDDataModel }; "
    "coclass KernelInformation { default _KernelInformation; IKernelInformation }";

constexpr std::string_view kMakerName = "VELMORA";

std::span<const std::uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::uint32_t Le32(const std::uint8_t* p) {
  // p[3] is widened before the 24-bit shift so that a top bit of 1 does not land in the sign bit
  // of an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

std::span<const std::uint8_t> FindResource(std::string_view type, int id) {
  // Ids 100 and 101 match the icon groups KernelInformation asks for; any other pair of type and
  // id yields an empty span.
  if (type == kIconGroup && id == 100) return embedded::kManufacturerIcon;
  if (type == kIconGroup && id == 101) return embedded::kDeviceIcon;
  if (type == kStringTable && id == 1000) return Bytes(kMakerName);
  if (type == kTypeLib && id == 1) return Bytes(kTypeLibText);
  if (type == kIidDataModel && id == 1) return kIidDataModelRecord;
  if (type == kIidKernelInformation && id == 1) return kIidKernelInformationRecord;
  return {};
}

std::string_view LoadString(int id) {
  auto bytes = FindResource(kStringTable, id);
  // An unknown id gives an empty view, because the span is empty.
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Reads the one image of an icon group: the icon directory, then the
// bitmap header (whose height counts the colour and mask halves) and the
// colour rows.
std::shared_ptr<hostmodel::Picture> LoadIcon(int group) {
  auto ico = FindResource(kIconGroup, group);
  // The 6-byte icon directory, one 16-byte entry and a 40-byte bitmap header must all fit, and the
  // image count at offset 4 must be nonzero; only the first entry is read.
  if (ico.size() < 6 + 16 + 40 || Le16(ico.data() + 4) < 1) return nullptr;
  const std::uint8_t* entry = ico.data() + 6;
  std::uint32_t size = Le32(entry + 8);
  std::uint32_t offset = Le32(entry + 12);
  // offset is checked first so that ico.size() - offset cannot wrap; the image must then fit and
  // hold at least its 40-byte header.
  if (offset > ico.size() || size > ico.size() - offset || size < 40) return nullptr;
  const std::uint8_t* bih = ico.data() + offset;
  auto picture = std::make_shared<hostmodel::Picture>();
  picture->width = static_cast<std::int32_t>(Le32(bih + 4));
  // The header height counts colour and mask rows together, so 64 means 32 visible rows.
  picture->height = static_cast<std::int32_t>(Le32(bih + 8)) / 2;
  picture->bits_per_pixel = Le16(bih + 14);
  // Rows are padded to whole 4-byte words: width 10 at 24 bits is 30 bytes, rounded up to 32.
  std::size_t row = (static_cast<std::size_t>(picture->width) * picture->bits_per_pixel / 8 + 3) / 4 * 4;
  std::size_t bytes = row * static_cast<std::size_t>(picture->height);
  // Only the colour rows are copied; the mask rows that follow them are not read.
  if (40 + bytes > size) return nullptr;
  picture->pixels.assign(bih + 40, bih + 40 + bytes);
  return picture;
}

const VersionBlock& Version() {
  // The file version numbers match the text GetLocalVersion returns, so a version change touches
  // both places.
  static const VersionBlock block{
      0x0409,
      0x04B0,
      {1, 4, 188, 38},
      {1, 4, 0, 188},
      {
          {"CompanyName", "Velmora"},
          {"ProductName", "Display / Quendal / Tolvar / FW 1.03.zz"},
          {"FileVersion", "1.04.0188"},
          {"ProductVersion", "1.4.188.38"},
          {"InternalName", "DDCQMV_HF3A90401"},
          {"OriginalFilename", "DDCQMV_HF3A90401.dll"},
          {"OLESelfRegister", ""},
      },
  };
  return block;
}

const TypeLibrary& TypeLib() {
  // Lists the same two classes, in the same order, as kTypeLibText.
  static const TypeLibrary lib{
      "DDCQMV_HF3A90401",
      1,
      0,
      {"stdole2.tlb", "Brennick.dll"},
      {
          {"DDDataModel", module::kCLSID_DDDataModel, "_DDDataModel", "IDDDataModel"},
          {"KernelInformation", module::kCLSID_KernelInformation, "_KernelInformation",
           "IKernelInformation"},
      },
  };
  return lib;
}

}  // namespace quendal::resources
