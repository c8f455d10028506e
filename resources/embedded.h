#pragma once
// Icon files compiled into the library (generated from resources/icons).
#include <cstdint>
#include <span>

namespace quendal::resources::embedded {
extern const std::span<const std::uint8_t> kManufacturerIcon;
extern const std::span<const std::uint8_t> kDeviceIcon;
}  // namespace quendal::resources::embedded
