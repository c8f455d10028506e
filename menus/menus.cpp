// The menu routine: label, a fresh entry list, then one single-reference path
// per entry, appended in order. Conditions read the current values through
// the host where their rows stand.
#include <array>

#include "menus/menus.h"

#include "catalog/items.h"
#include "catalog/reader.h"
#include "catalog/selectors.h"
#include "catalog/texts.h"
#include "menus/check.h"
#include "menus/interpreter.h"
#include "menus/program.h"
#include "menus/step_names.h"

namespace quendal::menus {
namespace {

// A name template filled in for one instance and step, in a buffer of the
// caller's: no string is made for an entry.
class EntryName {
 public:
  // Fills the template into text_ piece by piece, and anything past 96 characters is dropped
  // without warning. For example, "Param_Calc_LinX_#_*" with step 12 and n 1 becomes
  // "Param_Calc_LinX_12_1".
  EntryName(std::string_view pattern, const MenuDef& menu, int n, int step) {
    check::Instantiate(pattern, menu.variant, n, step, [this](std::string_view part) {
      const std::size_t room = sizeof text_ - size_;
      const std::size_t take = part.size() < room ? part.size() : room;
      for (std::size_t i = 0; i < take; ++i) text_[size_ + i] = part[i];
      size_ += take;
    });
  }
  std::string_view view() const { return {text_, size_}; }

 private:
  // This buffer is not zeroed, so only the first size_ characters are valid, and view() reads just
  // those.
  char text_[96];
  std::size_t size_ = 0;
};

// Hands every entry to `add(name, kind, flagged)`, deciding conditions with
// `holds(when, n)` where their rows stand.
template <class Holds, class Add>
void WalkRows(std::span<const Row> rows, const MenuDef& menu, int n, Holds& holds, Add& add) {
  // The instance bit for this variant and channel. For example, Off (1) on channel 1 gives bit 3,
  // which is 0x08, so a row marked kOff (0x0C) is kept.
  const Marks instance = MarkOf(menu.variant, n);
  for (const Row& row : rows) {
    if ((row.marks & instance) == 0) continue;
    switch (row.shape) {
      case Row::Shape::Entry:
        // Rows marked Always never reach holds, so no host read is made for them.
        if (row.when == When::Always || holds(row.when, n)) {
          add(EntryName(row.name, menu, n, 0).view(), row.kind, (row.flagged & instance) != 0);
        }
        break;
      case Row::Shape::Steps:
        for (int step = row.first; step <= row.last; ++step) {
          EachName(row.name, [&](std::string_view name) {
            // Stepped rows carry no condition and are never flagged, whatever the row's fields
            // hold.
            add(EntryName(name, menu, n, step).view(), row.kind, false);
            return true;
          });
        }
        break;
      case Row::Shape::Group:
        if (row.when == When::Always || holds(row.when, n)) WalkRows(row.group, menu, n, holds, add);
        break;
      case Row::Shape::EachChannel:
        for (int channel : {0, 1}) {
          // The condition is decided per channel index rather than for n, and Always is passed to
          // holds instead of being short-cut.
          if (holds(row.when, channel)) WalkRows(row.group, menu, channel, holds, add);
        }
        break;
    }
  }
}

// The registered name of a step's entry as the host takes it.
const std::string& EntryText(const program::Step& step) {
  // Any kind other than Menu or Method is looked up among the variables.
  switch (step.kind) {
    case hostmodel::ItemKind::Menu: return catalog::Text(catalog::MenuName::AtPosition(step.position));
    case hostmodel::ItemKind::Method:
      return catalog::Text(catalog::MethodName::AtPosition(step.position));
    default: return catalog::Text(catalog::VariableName::AtPosition(step.position));
  }
}

// A condition read through the host, anew each time.
bool Holds(catalog::Reader& r, When when, int n) {
  namespace names = catalog::names;
  // Used as an index into the per-channel name arrays, so n must be 0 or 1.
  const auto i = static_cast<std::size_t>(n);
  switch (when) {
    case When::Always: return true;
    case When::SecondChannelFitted: return r.AnyBit(names::kHWOptions, 1);
    case When::RelaysFitted: return r.AnyBit(names::kHWOptions, 4);
    case When::DifferentialPressure: return r.Number(names::kApplication) == 0;
    case When::Linearised: {
      const double type = r.Number(names::kCalcType[i]);
      // Channel 0 counts as linearised only for type 4, and channel 1 for type 5 or 6. For
      // example, kCalcType[1] = 6 holds for n = 1.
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
  // Reached only for a When value outside the listed enumerators.
  return false;
}

// A menu's definition and its steps.
struct Compiled {
  const MenuDef* def = nullptr;
  std::span<const program::Step> steps;
};

// Built once on the first call as a function-local static. Each menu is placed at its registration
// position, and positions with no menu keep def as nullptr. If two parts name the same position,
// the later part in the list overwrites the earlier one.
const std::array<Compiled, catalog::kMenuNames.size()>& ByIndex() {
  static const auto table = [] {
    std::array<Compiled, catalog::kMenuNames.size()> t{};
    for (const program::Part& part : {TreeProgram(), TransferProgram(), FurtherProgram()}) {
      for (std::size_t i = 0; i < part.menus.size(); ++i) {
        const program::Extent e = part.extents[i];
        t[static_cast<std::size_t>(part.menus[i].name.position())] = {
            &part.menus[i], part.steps.subspan(e.first, e.count)};
      }
    }
    return t;
  }();
  return table;
}

const Compiled* CompiledAt(int index) {
  // Negative or too-large indices give nullptr instead of reading outside the table.
  if (index < 0 || static_cast<std::size_t>(index) >= ByIndex().size()) return nullptr;
  const Compiled& c = ByIndex()[static_cast<std::size_t>(index)];
  return c.def != nullptr ? &c : nullptr;
}

}  // namespace

// Takes the row-walking path and copies each name into an owned std::string for the sink.
void Walk(const MenuDef& menu, const Test& holds, const Sink& add) {
  auto entry = [&](std::string_view name, hostmodel::ItemKind kind, bool flagged) {
    add({std::string(name), kind, flagged});
  };
  WalkRows(menu.family->rows, menu, menu.channel, holds, entry);
}

std::string_view LabelOf(const MenuDef& menu) {
  const Family& f = *menu.family;
  // The channel-1 label is used only when the menu is channel 1 and its family gives one.
  return menu.channel == 1 && !f.label_channel1.empty() ? f.label_channel1 : f.label;
}

const MenuDef* MenuAt(int index) {
  const Compiled* c = CompiledAt(index);
  return c != nullptr ? c->def : nullptr;
}

void RunSteps(std::span<const program::Step> steps, const Test& holds, const Sink& add) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const program::Step& step = steps[i];
    switch (step.code) {
      case program::Step::Code::EntryIf:
        // EntryIf falls through to Entry only while its condition holds.
        if (!holds(step.when, step.n)) break;
        [[fallthrough]];
      case program::Step::Code::Entry: add({EntryText(step), step.kind, step.flagged}); break;
      case program::Step::Code::SkipUnless:
        // Skips the guarded block: with skip 3 at i = 5, i becomes 8, and the loop's ++i lands on
        // 9, the first step after the block.
        if (!holds(step.when, step.n)) i += step.skip;
        break;
    }
  }
}

std::span<const program::Step> StepsAt(int index) {
  const Compiled* c = CompiledAt(index);
  return c != nullptr ? c->steps : std::span<const program::Step>();
}

bool Compute(int index, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
             hostmodel::Ptr<hostmodel::DDMenu>& obj) {
  const Compiled* menu = CompiledAt(index);
  // Returns false for an unknown position before obj is touched.
  if (menu == nullptr) return false;
  auto& factory = model.Factory();
  obj->SetLabel(catalog::StaticText(LabelOf(*menu->def)));
  // Each computation fills a list newly made by the factory, set before any entry is added.
  obj->SetItems(factory.NewMenuItemList());
  // One reader serves the whole menu, and each condition is read from the host when its step is
  // reached.
  catalog::Reader reader(kernel, model);
  const std::span<const program::Step> steps = menu->steps;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const program::Step& step = steps[i];
    switch (step.code) {
      case program::Step::Code::EntryIf:
        if (!Holds(reader, step.when, step.n)) break;
        [[fallthrough]];
      case program::Step::Code::Entry: {
        auto path = factory.NewRefPath();
        auto ref = factory.NewItemRef();
        ref->Set(EntryText(step), step.kind);
        path->Add(std::move(ref));
        // Flag 1 is set on the path only for the instances the row marks as flagged.
        if (step.flagged) path->SetFlag(1, hostmodel::kTrue);
        obj->Items()->Add(std::move(path), 0, 0);
        break;
      }
      case program::Step::Code::SkipUnless:
        if (!Holds(reader, step.when, step.n)) i += step.skip;
        break;
    }
  }
  return true;
}

}  // namespace quendal::menus
