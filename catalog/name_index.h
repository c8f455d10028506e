#pragma once
// Constant-time lookup of an item name in a registration-order table.
// The table is an open-addressing hash built at compile time; a lookup gives
// the position of the exact (case-sensitive) name, as a scan in table order
// would, since names within one table are unique.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quendal::catalog {

constexpr std::uint32_t HashName(std::string_view s) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

constexpr std::size_t SlotCount(std::size_t n) {
  std::size_t s = 1;
  while (s < 2 * n) s <<= 1;
  return s;
}

template <std::size_t N>
class NameIndex {
 public:
  static constexpr std::size_t kSlots = SlotCount(N);

  constexpr explicit NameIndex(const std::array<std::string_view, N>& names) : names_(names) {
    for (auto& s : slots_) s = kEmpty;
    for (std::size_t i = 0; i < N; ++i) {
      std::size_t slot = HashName(names[i]) & (kSlots - 1);
      while (slots_[slot] != kEmpty) slot = (slot + 1) & (kSlots - 1);
      slots_[slot] = static_cast<std::uint16_t>(i);
    }
  }

  // Position of the name in the table, or -1.
  constexpr int Find(std::string_view name) const {
    std::size_t slot = HashName(name) & (kSlots - 1);
    while (slots_[slot] != kEmpty) {
      if (names_[slots_[slot]] == name) return slots_[slot];
      slot = (slot + 1) & (kSlots - 1);
    }
    return -1;
  }

  static constexpr std::size_t size() { return N; }
  constexpr std::string_view Name(std::size_t i) const { return names_[i]; }

 private:
  static constexpr std::uint16_t kEmpty = 0xFFFF;
  std::array<std::string_view, N> names_;
  std::array<std::uint16_t, kSlots> slots_{};
};

}  // namespace quendal::catalog
