#pragma once
// How a variable is described: one row per variable, read like the device
// description, interpreted by variables/interpreter.cpp. Attributes that
// depend on other values name a rule (variables/rules.h).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "catalog/items.h"
#include "catalog/reader.h"
#include "catalog/selectors.h"
#include "hostmodel/kernel.h"
#include "validity/predicates.h"
#include "validity/rule.h"

namespace quendal::variables {

using catalog::MethodName;
using catalog::Predicate;
using catalog::Reader;
using catalog::VariableName;
namespace names = catalog::names;
namespace when = validity::when;
using validity::kAlwaysValid;
using validity::kNeverValid;
using validity::kValidityUntouched;
using validity::ValidWhen;

// Type codes.
inline constexpr std::uint8_t kFloat = 0;
inline constexpr std::uint8_t kDouble = 1;
inline constexpr std::uint8_t kSigned = 2;
inline constexpr std::uint8_t kUnsigned = 3;
inline constexpr std::uint8_t kEnum = 4;
inline constexpr std::uint8_t kBitEnum = 5;
inline constexpr std::uint8_t kAscii = 7;
inline constexpr std::uint8_t kPackedAscii = 8;
inline constexpr std::uint8_t kDate = 11;

// Read/write access a handling rule decides.
enum class Access : std::uint8_t { None, ReadOnly, ReadWrite, WriteOnly };
using HandlingRule = Access (*)(Reader&);

struct Handling {
  enum class Kind : std::uint8_t { Untouched, Fixed, Rule } kind = Kind::Untouched;
  Access access = Access::None;
  HandlingRule rule = nullptr;
};
inline constexpr Handling kHandlingUntouched{};
inline constexpr Handling kReadOnly{Handling::Kind::Fixed, Access::ReadOnly};
inline constexpr Handling kReadWrite{Handling::Kind::Fixed, Access::ReadWrite};
inline constexpr Handling kWriteOnly{Handling::Kind::Fixed, Access::WriteOnly};
constexpr Handling ByRule(HandlingRule rule) { return {Handling::Kind::Rule, Access::None, rule}; }

// A limit passed to SetMinValue/SetMaxValue, with the width it is passed in.
struct Limit {
  enum class Kind : std::uint8_t { None, Int16, Int32, Double } kind = Kind::None;
  double value = 0;
  constexpr bool present() const { return kind != Kind::None; }
  hostmodel::Variant ToVariant() const;
};
inline constexpr Limit kNoLimit{};
// Whole numbers go as 16-bit integers where they fit, else 32-bit; others as double.
constexpr Limit L(double v) {
  if (v == static_cast<double>(static_cast<std::int64_t>(v))) {
    if (v >= -32768 && v <= 32767) return {Limit::Kind::Int16, v};
    return {Limit::Kind::Int32, v};
  }
  return {Limit::Kind::Double, v};
}
constexpr Limit LDouble(double v) { return {Limit::Kind::Double, v}; }

using FormatRule = std::string_view (*)(Reader&);
using LimitsRule = void (*)(Reader&, hostmodel::DDTypeSpec&);

struct EnumEntry {
  std::int32_t value;
  std::string_view description;
  std::string_view help = "";
};

// Entries added while `when` holds (always when it is null).
struct EnumGroup {
  Predicate when;
  std::span<const EnumEntry> entries;
};

struct OutputClassDef {
  std::int32_t kind;
  bool flag0;
  bool flag1;
};

struct BitEntry {
  std::int32_t mask;
  std::string_view description;
  // With a status class: its flags (in order) or its output classes.
  bool status_class = false;
  std::span<const std::int32_t> status_flags = {};
  std::span<const OutputClassDef> output_classes = {};
};

struct Type {
  std::uint8_t code = kFloat;
  std::int16_t size = 0;
  // Arithmetic types: formats that override the "%G" defaults.
  std::string_view display = {};
  std::string_view edit = {};
  FormatRule display_rule = nullptr;
  Limit min = kNoLimit;
  Limit max = kNoLimit;
  bool min_before_max = false;
  LimitsRule limits_rule = nullptr;
  // Enumerations: the bound passed, fixed entries, conditional groups.
  std::int32_t bound = 0;
  std::span<const EnumEntry> entries = {};
  std::span<const EnumGroup> groups = {};
  bool first_group_only = false;  // the groups are alternatives: the first that holds
  // Entries whose descriptions come from another variable's enumeration.
  VariableName borrow_from = {};
  std::span<const std::int32_t> borrow_values = {};
  // Bit enumerations.
  std::span<const BitEntry> bits = {};
};

// The order in which a routine applies the attributes.
enum class Shape : std::uint8_t {
  DeviceParam,      // label, help, class, handling, type, actions, unit
  HandlingLast,     // label, help, class, type, handling, actions, unit
  HartUniversal,    // help, label, handling, class, type, actions
  HartStatus,       // label, help, handling, class, type
  CodeTable,        // type, then class
};

// An action list: the variable's own post-edit/post-write pair, or named methods.
struct Actions {
  enum class Kind : std::uint8_t { None, Pair, PairOnlineFirst, Named } kind = Kind::None;
  MethodName first = {};
  MethodName second = {};
  constexpr bool present() const { return kind != Kind::None; }
};
inline constexpr Actions kPair{Actions::Kind::Pair};
inline constexpr Actions kPairOnlineFirst{Actions::Kind::PairOnlineFirst};
constexpr Actions Named(MethodName a) { return {Actions::Kind::Named, a}; }
constexpr Actions Named(MethodName a, MethodName b) { return {Actions::Kind::Named, a, b}; }

// An action list with its methods found: a pair is the variable's own twins.
struct ActionNames {
  std::array<MethodName, 2> methods = {};
  int count = 0;
};

// The methods of a row's action list, in list order, found while compiling
// ("post_read" pairs take the post-edit twins).
constexpr ActionNames Resolve(const Actions& a, std::string_view prefix, VariableName variable) {
  auto twin = [&](std::string_view suffix) {
    return MethodName::AtPosition(catalog::FindMethod({prefix, variable.text(), suffix}));
  };
  switch (a.kind) {
    case Actions::Kind::None: return {};
    case Actions::Kind::Pair: return {{twin("_offline"), twin("_online")}, 2};
    case Actions::Kind::PairOnlineFirst: return {{twin("_online"), twin("_offline")}, 2};
    case Actions::Kind::Named: return {{a.first, a.second}, a.second.registered() ? 2 : 1};
  }
  return {};
}

// A row's three action lists: post-edit, post-read, post-write.
using RowActions = std::array<ActionNames, 3>;

struct Unit {
  std::string_view constant = {};  // a fixed unit text ("s", "h", "°C")
  VariableName from = {};          // or the current text of this string variable
};
constexpr Unit UnitText(std::string_view s) { return {s, {}}; }
constexpr Unit UnitOf(VariableName variable) { return {{}, variable}; }

// Class flags as a bit set.
constexpr std::uint16_t C(std::initializer_list<int> flags) {
  std::uint16_t bits = 0;
  for (int f : flags) bits = static_cast<std::uint16_t>(bits | (1u << f));
  return bits;
}

// A parameter index of the device: under it commands 170 and 171 read and
// write the variable. Variables the device does not hold have none.
inline constexpr std::int32_t kNoIndex = -1;

// Everything about one variable. Rows of a channel table name their member
// only ("Damping"); the channel's generation gives them their full name.
struct VarDef {
  VariableName name = {};
  std::string_view member = {};
  std::int32_t index = kNoIndex;
  Shape shape = Shape::DeviceParam;
  std::optional<std::string_view> label = {};
  std::optional<std::string_view> help = {};
  std::uint16_t classes = 0;
  Handling handling = kHandlingUntouched;
  Type type = {};
  Actions post_edit = {};
  Actions post_read = {};
  Actions post_write = {};
  Unit unit = {};
  validity::Rule validity = {};
};

// Type helpers for rows.
constexpr Type Ascii(std::int16_t n) { return {.code = kAscii, .size = n}; }
constexpr Type PackedAscii(std::int16_t n) { return {.code = kPackedAscii, .size = n}; }
constexpr Type Date() { return {.code = kDate, .size = 3}; }
constexpr std::int32_t LargestValue(std::span<const EnumEntry> entries) {
  std::int32_t m = 0;
  for (const auto& e : entries) m = e.value > m ? e.value : m;
  return m;
}
// An enumeration of fixed entries; its bound is the largest value.
constexpr Type Enum(std::int16_t size, std::span<const EnumEntry> entries) {
  return {.code = kEnum, .size = size, .bound = LargestValue(entries), .entries = entries};
}


}  // namespace quendal::variables
