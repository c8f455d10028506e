#pragma once
// Menus as data. Each topic's family of menus is written once, as rows with
// marks that say which variant (On, Off, On_Exp, Off_Exp) and which channel
// holds the row; the one interpreter in menus.cpp turns a menu into host calls.
#include <cstdint>
#include <span>
#include <string_view>

#include "catalog/items.h"
#include "hostmodel/variant.h"

namespace quendal::menus {

// The variants of a topic: online, offline and their expert forms.
enum class Variant : std::uint8_t { On, Off, OnExp, OffExp };

// The instances of a family that hold a row, one bit per (variant, channel):
// bit 2 * variant + channel.
using Marks = std::uint8_t;
inline constexpr Marks kOn = 0x03;
inline constexpr Marks kOff = 0x0C;
inline constexpr Marks kOnExp = 0x30;
inline constexpr Marks kOffExp = 0xC0;
inline constexpr Marks kExp = kOnExp | kOffExp;
inline constexpr Marks kAll = 0xFF;
inline constexpr Marks kChannel0 = 0x55;
inline constexpr Marks kChannel1 = 0xAA;

constexpr Marks MarkOf(Variant v, int channel) {
  return static_cast<Marks>(1u << (2 * static_cast<unsigned>(v) + static_cast<unsigned>(channel)));
}

// The conditions an entry can stand under, read from the current values each
// time the menu is computed. n is the channel the row is instantiated for.
enum class When : std::uint8_t {
  Always,
  SecondChannelFitted,    // Param_HW_Options AND 1 is not 0
  RelaysFitted,           // Param_HW_Options AND 4 is not 0
  DifferentialPressure,   // Param_Application = 0
  Linearised,             // n = 0: Param_Calc_Type_0 = 4; n = 1: Param_Calc_Type_1 is 5 or 6
  CV2LinearisesDifference,// Param_Calc_Type_1 = 6 and Param_Calc_Type_0 = 2
  InputOn,                // Param_AI_SignalType_n greater than 0
  CalcOn,                 // Param_Calc_Type_n greater than 0
  OutputOn,               // Param_AO_Source_n greater than 0
  RelayOn,                // Param_Relay_Source_n greater than 0
};

// One row of a family. A name is a template: '*' stands for the channel
// index, '$' for the variant's suffix (On, Off, On_Exp, Off_Exp) and '#' for
// the running number of a stepped row.
struct Row {
  enum class Shape : std::uint8_t {
    Entry,        // one entry
    Steps,        // for '#' from `first` to `last`, each blank-separated name in turn
    Group,        // the rows of `group` under one condition
    EachChannel,  // the rows of `group` for channel 0, then for channel 1, each under its condition
  };
  Shape shape = Shape::Entry;
  std::string_view name = {};
  hostmodel::ItemKind kind = hostmodel::ItemKind::Variable;
  Marks marks = kAll;
  When when = When::Always;
  Marks flagged = 0;  // instances whose path carries flag 1
  std::span<const Row> group = {};
  std::uint8_t first = 0, last = 0;
};

constexpr Row Var(std::string_view name, Marks marks = kAll, When when = When::Always) {
  return {.name = name, .marks = marks, .when = when};
}
// A variable whose path carries flag 1 in the instances `flagged`.
constexpr Row FlaggedVar(std::string_view name, Marks flagged) {
  return {.name = name, .flagged = flagged};
}
constexpr Row Sub(std::string_view name, Marks marks = kAll, When when = When::Always) {
  return {.name = name, .kind = hostmodel::ItemKind::Menu, .marks = marks, .when = when};
}
constexpr Row Method(std::string_view name) {
  return {.name = name, .kind = hostmodel::ItemKind::Method};
}
constexpr Row Steps(std::string_view names, std::uint8_t first, std::uint8_t last,
                    Marks marks = kAll) {
  return {.shape = Row::Shape::Steps, .name = names, .marks = marks, .first = first, .last = last};
}
constexpr Row Group(std::span<const Row> rows, When when, Marks marks = kAll) {
  return {.shape = Row::Shape::Group, .marks = marks, .when = when, .group = rows};
}
constexpr Row EachChannel(std::span<const Row> rows, When when) {
  return {.shape = Row::Shape::EachChannel, .when = when, .group = rows};
}

// A topic's menus share a label (LocalizedText); channel topics name the
// channel in it.
struct Family {
  std::string_view label;
  std::string_view label_channel1 = {};  // the label of channel index 1 where it differs
  std::span<const Row> rows;
};

// One registered menu: its family, variant and channel.
struct MenuDef {
  catalog::MenuName name = {};
  const Family* family = nullptr;
  Variant variant = Variant::On;
  std::uint8_t channel = 0;
};

// The menus, by part of the catalogue.
std::span<const MenuDef> TreeMenus();
std::span<const MenuDef> TransferMenus();
std::span<const MenuDef> FurtherMenus();

}  // namespace quendal::menus
