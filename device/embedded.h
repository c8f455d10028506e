#pragma once
// Files built into the firmware (generated from device/parameter_table.json).
#include <cstdint>
#include <span>

namespace device::embedded {
extern const std::span<const std::uint8_t> kParameterTable;
}  // namespace device::embedded
