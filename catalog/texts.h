#pragma once
// The texts the module hands to the host, as the host's text type. The host
// takes every name, label and help as a std::string; making one for each
// call would cost an allocation and a copy per text, more than the host's
// own work for most calls. So each registered name is made once, and each
// text of the device description is made on first use and then kept: both
// are constants of the module, never the state of a device.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/items.h"
#include "catalog/names.h"

namespace quendal::catalog {

// The registered names of one kind as the host's texts, made on the first
// name of that kind asked for.
template <const auto& Names>
const std::array<std::string, Names.size()>& NameTexts() {
  static const auto texts = [] {
    std::array<std::string, Names.size()> t;
    for (std::size_t i = 0; i < Names.size(); ++i) t[i] = std::string(Names[i]);
    return t;
  }();
  return texts;
}

// The registered name, made once for all the items of its kind.
inline const std::string& Text(VariableName name) {
  return NameTexts<kVariableNames>()[static_cast<std::size_t>(name.position())];
}
inline const std::string& Text(MethodName name) {
  return NameTexts<kMethodNames>()[static_cast<std::size_t>(name.position())];
}
inline const std::string& Text(MenuName name) {
  return NameTexts<kMenuNames>()[static_cast<std::size_t>(name.position())];
}
inline const std::string& Text(ArrayName name) {
  return NameTexts<kArrayNames>()[static_cast<std::size_t>(name.position())];
}
inline const std::string& Text(CollectionName name) {
  return NameTexts<kCollectionNames>()[static_cast<std::size_t>(name.position())];
}
inline const std::string& Text(CommandName name) {
  return NameTexts<kCommandNames>()[static_cast<std::size_t>(name.position())];
}

// A text whose characters the module holds for as long as it is loaded (a
// literal of a row or table, never a text built at run time): the same
// characters as std::string, made on first use. Safe to call from several
// threads.
inline const std::string& StaticText(std::string_view literal);

// The empty text, made when the module is loaded.
inline constinit const std::string kEmptyText;
inline const std::string& EmptyText() { return kEmptyText; }

namespace kept {

// The kept texts, found by where their characters lie. A slot, once filled,
// never changes, so a reader needs no lock.
struct Text {
  const char* data;
  std::size_t size;
  std::string text;
};
inline constexpr std::size_t kSlots = std::size_t{1} << 14;  // the module holds a few thousand texts
extern std::array<std::atomic<const Text*>, kSlots> slots;

inline std::size_t SlotOf(const char* data, std::size_t size) {
  const auto key = reinterpret_cast<std::uintptr_t>(data) + size;
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 50) & (kSlots - 1);
}

// Fills the slot on first use, or probes on past other texts.
const std::string& Find(std::string_view literal, std::size_t slot);

}  // namespace kept

inline const std::string& StaticText(std::string_view literal) {
  const std::size_t slot = kept::SlotOf(literal.data(), literal.size());
  const kept::Text* k = kept::slots[slot].load(std::memory_order_acquire);
  if (k != nullptr && k->data == literal.data() && k->size == literal.size()) return k->text;
  return kept::Find(literal, slot);
}

}  // namespace quendal::catalog
