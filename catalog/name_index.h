#pragma once
// Constant-time lookup of an item name in a registration-order table.
// The table is an open-addressing hash built at compile time; a lookup gives
// the position of the exact (case-sensitive) name, as a scan in table order
// would, since names within one table are unique.
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quendal::catalog {

// Eight bytes of a name as one little-endian word; while compiling, byte by byte.
constexpr std::uint64_t Word(const char* p, std::size_t n = 8) {
  if (!std::is_constant_evaluated() && n == 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::little) return w;
  }
  std::uint64_t w = 0;
  for (std::size_t i = 0; i < n; ++i) w |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  return w;
}

// A word at a time: a dispatch hashes the name of every request, so the hash
// costs a handful of instructions for a name of thirty characters.
constexpr std::uint32_t HashName(std::string_view s) {
  constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15u;
  const char* p = s.data();
  const std::size_t size = s.size();
  std::uint64_t h = size * kMix;
  if (size < 8) {
    if (size > 0) h = (h ^ Word(p, size)) * kMix;
  } else {
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) h = (h ^ Word(p + at)) * kMix;
    // The last eight characters again, overlapping, for a name whose length
    // is no multiple of eight.
    if (at < size) h = (h ^ Word(p + size - 8)) * kMix;
  }
  // Names differ mostly in their last characters, which a product carries
  // into its high bits only: fold those down before the slot is taken.
  h = (h ^ (h >> 31)) * kMix;
  return static_cast<std::uint32_t>(h >> 32);
}

// Equal names, compared a word at a time.
constexpr bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (std::is_constant_evaluated() || a.size() < 8) return a == b;
  const std::size_t size = a.size();
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    if (Word(a.data() + at) != Word(b.data() + at)) return false;
  }
  return at == size || Word(a.data() + size - 8) == Word(b.data() + size - 8);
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
      if (SameName(names_[slots_[slot]], name)) return slots_[slot];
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
