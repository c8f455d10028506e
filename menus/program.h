#pragma once
// A menu's rows turned, while the module is compiled, into a flat list of
// steps: each entry with its item already found in the item list, each
// condition with the number of steps it guards. Computing a menu then runs
// the steps, reading each condition through the host where its row stands,
// exactly as walking the rows does, without filling in a name template or
// looking a name up.
#include <array>
#include <cstdint>
#include <span>

#include "menus/check.h"
#include "menus/model.h"
#include "menus/step_names.h"

namespace quendal::menus::program {

struct Step {
  enum class Code : std::uint8_t {
    Entry,       // an entry
    EntryIf,     // an entry while `when` holds for channel n
    SkipUnless,  // the next `skip` steps only while `when` holds for channel n
  };
  Code code = Code::Entry;
  hostmodel::ItemKind kind = hostmodel::ItemKind::Variable;
  When when = When::Always;
  std::uint8_t n = 0;
  bool flagged = false;
  std::int16_t position = -1;  // the entry's registration position within its kind
  std::uint16_t skip = 0;
};

// Where one menu's steps lie in its part's list.
struct Extent {
  std::uint16_t first = 0;
  std::uint16_t count = 0;
};

// The registration position of an entry's name for one instance and step.
constexpr int PositionOf(std::string_view pattern, hostmodel::ItemKind kind, const MenuDef& menu,
                         int n, int step) {
  char text[96]{};
  std::size_t size = 0;
  check::Instantiate(pattern, menu.variant, n, step, [&](std::string_view part) {
    for (char c : part) {
      if (size < sizeof text) text[size++] = c;
    }
  });
  const std::string_view name(text, size);
  switch (kind) {
    case hostmodel::ItemKind::Variable: return catalog::kVariables.Find(name);
    case hostmodel::ItemKind::Menu: return catalog::kMenus.Find(name);
    case hostmodel::ItemKind::Method: return catalog::kMethods.Find(name);
    default: return -1;
  }
}

// Appends the steps of `rows` for channel n; counts them when `out` is null.
constexpr std::size_t Emit(std::span<const Row> rows, const MenuDef& menu, int n, Step* out) {
  const Marks instance = MarkOf(menu.variant, n);
  std::size_t size = 0;
  auto put = [&](const Step& s) {
    if (out != nullptr) out[size] = s;
    ++size;
  };
  // The rows of a group, behind the condition that guards them.
  auto guarded = [&](std::span<const Row> group, When when, int channel) {
    const std::size_t inner = Emit(group, menu, channel, nullptr);
    put({.code = Step::Code::SkipUnless, .when = when, .n = static_cast<std::uint8_t>(channel),
         .skip = static_cast<std::uint16_t>(inner)});
    size += Emit(group, menu, channel, out != nullptr ? out + size : nullptr);
  };
  for (const Row& row : rows) {
    if ((row.marks & instance) == 0) continue;
    switch (row.shape) {
      case Row::Shape::Entry:
        put({.code = row.when == When::Always ? Step::Code::Entry : Step::Code::EntryIf,
             .kind = row.kind,
             .when = row.when,
             .n = static_cast<std::uint8_t>(n),
             .flagged = (row.flagged & instance) != 0,
             .position = static_cast<std::int16_t>(PositionOf(row.name, row.kind, menu, n, 0))});
        break;
      case Row::Shape::Steps:
        for (int step = row.first; step <= row.last; ++step) {
          EachName(row.name, [&](std::string_view name) {
            put({.kind = row.kind,
                 .position = static_cast<std::int16_t>(PositionOf(name, row.kind, menu, n, step))});
            return true;
          });
        }
        break;
      case Row::Shape::Group:
        if (row.when == When::Always) {
          size += Emit(row.group, menu, n, out != nullptr ? out + size : nullptr);
        } else {
          guarded(row.group, row.when, n);
        }
        break;
      case Row::Shape::EachChannel:
        for (int channel : {0, 1}) guarded(row.group, row.when, channel);
        break;
    }
  }
  return size;
}

template <std::size_t Menus>
constexpr std::size_t CountSteps(const MenuDef (&menus)[Menus]) {
  std::size_t total = 0;
  for (const MenuDef& menu : menus) total += Emit(menu.family->rows, menu, menu.channel, nullptr);
  return total;
}

// The steps of every menu of a part, and where each menu's steps lie.
template <std::size_t Steps, std::size_t Menus>
struct Compiled {
  std::array<Step, Steps> steps{};
  std::array<Extent, Menus> extents{};
};

template <std::size_t Steps, std::size_t Menus>
constexpr Compiled<Steps, Menus> Compile(const MenuDef (&menus)[Menus]) {
  Compiled<Steps, Menus> c;
  std::size_t at = 0;
  for (std::size_t i = 0; i < Menus; ++i) {
    const std::size_t count = Emit(menus[i].family->rows, menus[i], menus[i].channel, c.steps.data() + at);
    c.extents[i] = {static_cast<std::uint16_t>(at), static_cast<std::uint16_t>(count)};
    at += count;
  }
  return c;
}

// A part's menus with their steps: menus[i] runs steps.subspan(extents[i]).
struct Part {
  std::span<const MenuDef> menus;
  std::span<const Step> steps;
  std::span<const Extent> extents;
};

// The steps of a part's menus, compiled while the module is built.
template <const auto& Menus>
inline constexpr auto kCompiledPart = Compile<CountSteps(Menus), std::size(Menus)>(Menus);

template <const auto& Menus>
Part PartOf() {
  return {Menus, kCompiledPart<Menus>.steps, kCompiledPart<Menus>.extents};
}

}  // namespace quendal::menus::program

namespace quendal::menus {

// The menus of each part of the catalogue with their steps.
program::Part TreeProgram();
program::Part TransferProgram();
program::Part FurtherProgram();

}  // namespace quendal::menus
