// The menu routine: label, a fresh entry list, then one single-reference path
// per entry, appended in order. Conditions read the current values through
// the host where their rows stand.
#include <array>

#include "menus/menus.h"

#include "catalog/items.h"
#include "catalog/reader.h"
#include "catalog/selectors.h"
#include "menus/check.h"
#include "menus/interpreter.h"

namespace quendal::menus {
namespace {

// Fills in a name template for one instance and, for stepped rows, one step.
std::string Instantiate(std::string_view pattern, const MenuDef& menu, int n, int step) {
  std::string out;
  check::Instantiate(pattern, menu.variant, n, step, [&](std::string_view part) { out += part; });
  return out;
}

void WalkRows(std::span<const Row> rows, const MenuDef& menu, int n, const Test& holds,
              const Sink& add) {
  const Marks instance = MarkOf(menu.variant, n);
  for (const Row& row : rows) {
    if ((row.marks & instance) == 0) continue;
    switch (row.shape) {
      case Row::Shape::Entry:
        if (row.when == When::Always || holds(row.when, n)) {
          add({Instantiate(row.name, menu, n, 0), row.kind, (row.flagged & instance) != 0});
        }
        break;
      case Row::Shape::Steps:
        for (int step = row.first; step <= row.last; ++step) {
          std::string_view names = row.name;
          while (!names.empty()) {
            auto blank = names.find(' ');
            add({Instantiate(names.substr(0, blank), menu, n, step), row.kind, false});
            names = blank == std::string_view::npos ? std::string_view() : names.substr(blank + 1);
          }
        }
        break;
      case Row::Shape::Group:
        if (row.when == When::Always || holds(row.when, n)) WalkRows(row.group, menu, n, holds, add);
        break;
      case Row::Shape::EachChannel:
        for (int channel : {0, 1}) {
          if (holds(row.when, channel)) WalkRows(row.group, menu, channel, holds, add);
        }
        break;
    }
  }
}

// A condition read through the host, anew each time.
bool Holds(catalog::Reader& r, When when, int n) {
  namespace names = catalog::names;
  const auto i = static_cast<std::size_t>(n);
  switch (when) {
    case When::Always: return true;
    case When::SecondChannelFitted: return r.AnyBit(names::kHWOptions, 1);
    case When::RelaysFitted: return r.AnyBit(names::kHWOptions, 4);
    case When::DifferentialPressure: return r.Number(names::kApplication) == 0;
    case When::Linearised: {
      const double type = r.Number(names::kCalcType[i]);
      return n == 0 ? type == 4 : (type == 5 || type == 6);
    }
    case When::CV2LinearisesDifference: {
      const double second = r.Number(names::kCalcType[1]);
      const double first = r.Number(names::kCalcType[0]);
      return second == 6 && first == 2;
    }
    case When::InputOn: return r.Number(names::kSignalType[i]) > 0;
    case When::CalcOn: return r.Number(names::kCalcType[i]) > 0;
    case When::OutputOn: return r.Number(names::kAOSource[i]) > 0;
    case When::RelayOn: return r.Number(names::kRelaySource[i]) > 0;
  }
  return false;
}

const std::array<const MenuDef*, catalog::kMenuNames.size()>& ByIndex() {
  static const auto table = [] {
    std::array<const MenuDef*, catalog::kMenuNames.size()> t{};
    for (auto part : {TreeMenus(), TransferMenus(), FurtherMenus()}) {
      for (const MenuDef& def : part) {
        t[static_cast<std::size_t>(def.name.position())] = &def;
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

void Walk(const MenuDef& menu, const Test& holds, const Sink& add) {
  WalkRows(menu.family->rows, menu, menu.channel, holds, add);
}

std::string_view LabelOf(const MenuDef& menu) {
  const Family& f = *menu.family;
  return menu.channel == 1 && !f.label_channel1.empty() ? f.label_channel1 : f.label;
}

const MenuDef* MenuAt(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= ByIndex().size()) return nullptr;
  return ByIndex()[static_cast<std::size_t>(index)];
}

bool Compute(int index, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
             hostmodel::Ptr<hostmodel::DDMenu>& obj) {
  const MenuDef* menu = MenuAt(index);
  if (menu == nullptr) return false;
  auto& factory = model.Factory();
  obj->SetLabel(std::string(LabelOf(*menu)));
  obj->SetItems(factory.NewMenuItemList());
  catalog::Reader reader(kernel, model);
  Walk(
      *menu, [&](When when, int n) { return Holds(reader, when, n); },
      [&](const Entry& entry) {
        auto path = factory.NewRefPath();
        auto ref = factory.NewItemRef();
        ref->Set(entry.name, entry.kind);
        path->Add(ref);
        if (entry.flagged) path->SetFlag(1, hostmodel::kTrue);
        obj->Items()->Add(path, 0, 0);
      });
  return true;
}

}  // namespace quendal::menus
