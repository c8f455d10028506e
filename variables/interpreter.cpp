/*
 * Turns one variable row (VarDef) into settings on a host variable object. Compute applies the
 * row's validity rule and then runs a short-lived Routine, which walks the attributes in the order
 * that the row's shape lists. Each step either writes straight onto the object or fills a type
 * spec, enum entry or action list made by the model's factory. Attributes that depend on current
 * values go through one Reader built from the kernel and model. Handling, format and limits rules
 * use it, and so do borrowed descriptions. The routine holds only references, which are valid for
 * the single Run inside Compute.
 */
#include "variables/interpreter.h"

#include <string>

#include "catalog/texts.h"

namespace quendal::variables {
namespace {

using hostmodel::kFalse;
using hostmodel::kTrue;
using hostmodel::Ptr;

// Slot numbers passed to SetHandling: 1 marks read access and 0 marks write access.
constexpr std::int32_t kRead = 1;
constexpr std::int32_t kWrite = 0;
// Default display and edit format for arithmetic types, written before any override from the row.
constexpr std::string_view kDefaultFormat = "%G";

class Routine {
 public:
  Routine(const VarDef& def, const RowActions& actions, hostmodel::Kernel& kernel,
          hostmodel::ComponentModel& model, hostmodel::DDVariable& obj)
      : def_(def), actions_(actions), kernel_(kernel), model_(model), obj_(obj),
        reader_(kernel, model) {}

  // The shape fixes the order of the setter calls. CodeTable rows get only a type and a class, and
  // HartStatus rows get no action lists or unit.
  void Run() {
    switch (def_.shape) {
      case Shape::DeviceParam:
        Label(), Help(), Class(), Handling(), Type(), ActionLists(), ConstantUnit();
        break;
      case Shape::HandlingLast:
        Label(), Help(), Class(), Type(), Handling(), ActionLists(), ConstantUnit();
        break;
      case Shape::HartUniversal:
        Help(), Label(), Handling(), Class(), Type(), ActionLists();
        break;
      case Shape::HartStatus:
        Label(), Help(), Handling(), Class(), Type();
        break;
      case Shape::CodeTable:
        Type(), Class();
        break;
    }
  }

 private:
  hostmodel::ObjectFactory& factory() { return model_.Factory(); }

  // An absent label or help leaves whatever text the object already holds.
  void Label() {
    if (def_.label) obj_.SetLabel(catalog::StaticText(*def_.label));
  }
  void Help() {
    if (def_.help) obj_.SetHelp(catalog::StaticText(*def_.help));
  }

  void Class() {
    auto flags = obj_.Class();
    // Flags 0 to 12 are all cleared first, so the row's set replaces the old set rather than
    // adding to it. Bits 13 to 15 of classes are never read. Example: C({8}) is 256, which leaves
    // only flag 8 set.
    ClearClassFlags(kernel_, model_, *flags);
    for (int i = 0; i <= 12; ++i) {
      if (def_.classes & (1u << i)) flags->SetFlag(i, kTrue);
    }
  }

  void Handling() {
    const auto& h = def_.handling;
    // Untouched returns before clearing, so the object keeps its access. Every other kind starts
    // from neither read nor write.
    if (h.kind == Handling::Kind::Untouched) return;
    ClearHandling(kernel_, model_, obj_);
    // A Rule handling must carry a non-null rule, as ByRule gives. The rule is asked once, with
    // the current values.
    const Access access = h.kind == Handling::Kind::Rule ? h.rule(reader_) : h.access;
    switch (access) {
      // None leaves both slots cleared.
      case Access::None: break;
      case Access::ReadOnly: obj_.SetHandling(kRead, kTrue); break;
      case Access::ReadWrite:
        obj_.SetHandling(kRead, kTrue);
        obj_.SetHandling(kWrite, kTrue);
        break;
      case Access::WriteOnly: obj_.SetHandling(kWrite, kTrue); break;
    }
  }

  void Type() {
    const auto& t = def_.type;
    switch (t.code) {
      case kFloat:
      case kDouble:
      case kSigned: {
        // Float, double and signed get a fresh type spec, attached before it is filled. The other
        // codes fill the spec the object already has.
        auto spec = factory().NewTypeSpec();
        obj_.SetTypeSpec(spec);
        Arithmetic(*spec);
        break;
      }
      case kUnsigned: Arithmetic(*obj_.TypeSpec()); break;
      case kEnum: Enumeration(*obj_.TypeSpec()); break;
      case kBitEnum: BitEnumeration(*obj_.TypeSpec()); break;
      default: {  // strings and date
        auto spec = obj_.TypeSpec();
        spec->SetTypeCode(t.code);
        spec->SetSize(t.size);
      }
    }
  }

  void Arithmetic(hostmodel::DDTypeSpec& spec) {
    const auto& t = def_.type;
    spec.SetTypeCode(t.code);
    // Float and double keep their existing size; only the integer codes take the row's size.
    if (t.code == kSigned || t.code == kUnsigned) spec.SetSize(t.size);
    spec.SetScalingFactor(hostmodel::Variant(std::int16_t{1}));
    spec.SetDisplayFormat(catalog::StaticText(kDefaultFormat));
    spec.SetEditFormat(catalog::StaticText(kDefaultFormat));
    spec.SetArithmeticOption(0);
    // The defaults are written first and then replaced. A display rule wins over a fixed display
    // text, and an empty text keeps %G.
    if (t.display_rule) {
      spec.SetDisplayFormat(catalog::StaticText(t.display_rule(reader_)));
    } else if (!t.display.empty()) {
      spec.SetDisplayFormat(catalog::StaticText(t.display));
    }
    if (!t.edit.empty()) spec.SetEditFormat(catalog::StaticText(t.edit));
    // A limits rule replaces the fixed limits entirely. Otherwise the row chooses whether min or
    // max is written first, with max first by default. Absent limits are not written, and index 0
    // is always used.
    if (t.limits_rule) {
      t.limits_rule(reader_, spec);
    } else if (t.min_before_max) {
      if (t.min.present()) spec.SetMinValue(0, t.min.ToVariant());
      if (t.max.present()) spec.SetMaxValue(0, t.max.ToVariant());
    } else {
      if (t.max.present()) spec.SetMaxValue(0, t.max.ToVariant());
      if (t.min.present()) spec.SetMinValue(0, t.min.ToVariant());
    }
  }

  void AddEntry(hostmodel::DDTypeSpec& spec, std::int32_t value, const std::string& description,
                std::string_view help) {
    auto entry = factory().NewEnumValue();
    entry->SetValue(value);
    entry->SetDescription(description);
    entry->SetHelp(catalog::StaticText(help));
    spec.AddEnumValue(value, std::move(entry));
  }

  void Enumeration(hostmodel::DDTypeSpec& spec) {
    const auto& t = def_.type;
    spec.SetTypeCode(kEnum);
    spec.SetSize(t.size);
    spec.SetEnumBound(t.bound);
    // Fixed entries come first, then each group whose predicate holds or is null. With
    // first_group_only, the loop ends after the first group that was actually added; skipped
    // groups do not count.
    for (const auto& e : t.entries) AddEntry(spec, e.value, catalog::StaticText(e.description), e.help);
    for (const auto& group : t.groups) {
      if (group.when && !group.when(reader_)) continue;
      for (const auto& e : group.entries) {
        AddEntry(spec, e.value, catalog::StaticText(e.description), e.help);
      }
      if (t.first_group_only) break;
    }
    // Borrowed values take their description from another variable's enumeration as it reads now,
    // with an empty help text.
    for (std::int32_t v : t.borrow_values) {
      AddEntry(spec, v, reader_.EnumDescription(t.borrow_from, v), "");
    }
  }

  void BitEnumeration(hostmodel::DDTypeSpec& spec) {
    const auto& t = def_.type;
    spec.SetTypeCode(kBitEnum);
    // Bit enumerations always get size 1, whatever size the row holds.
    spec.SetSize(1);
    spec.SetBitEnumBound(t.bound);
    for (const auto& bit : t.bits) {
      AddBit(spec, bit.mask, catalog::StaticText(bit.description), &bit);
    }
    for (std::int32_t mask : t.borrow_values) {
      // Borrowed masks pass no BitEntry, so they never get a status class.
      AddBit(spec, mask, reader_.EnumDescription(t.borrow_from, mask), nullptr);
    }
  }

  void AddBit(hostmodel::DDTypeSpec& spec, std::int32_t mask, const std::string& description,
              const BitEntry* bit) {
    auto entry = factory().NewBitEnumValue();
    entry->SetValue(mask);
    entry->SetDescription(description);
    entry->SetHelp(catalog::EmptyText());
    entry->SetAction(nullptr);
    entry->SetClass(nullptr);
    // Help, action and class are always emptied. A status class is built only when the entry asks
    // for one.
    if (bit == nullptr || !bit->status_class) {
      entry->SetStatusClass(nullptr);
    } else {
      entry->SetStatusClass(factory().NewStatusClass());
      // The output class list is attached before the flags and output classes are added through
      // StatusClass().
      entry->StatusClass()->SetOutputClasses(factory().NewOutputClassList());
      for (std::int32_t flag : bit->status_flags) entry->StatusClass()->SetFlag(flag, kTrue);
      for (const auto& oc : bit->output_classes) {
        auto output = factory().NewOutputClass();
        output->SetKind(oc.kind);
        output->SetFlag(0, hostmodel::ToVBool(oc.flag0));
        output->SetFlag(1, hostmodel::ToVBool(oc.flag1));
        entry->StatusClass()->OutputClasses()->Add(std::move(output));
      }
    }
    spec.AddBitEnumValue(mask, std::move(entry));
  }

  // Builds an action list; entries go in front, so they are added last first.
  Ptr<hostmodel::DDRefList> ActionList(const ActionNames& names) {
    auto list = factory().NewRefList();
    // Example: with kPair the names are the _offline twin and then the _online twin, so count is
    // 2. Index 1 is added first, then index 0, so the list reads offline, online.
    for (int i = names.count - 1; i >= 0; --i) {
      auto ref = factory().NewItemRef();
      ref->Set(catalog::Text(names.methods[static_cast<std::size_t>(i)]), hostmodel::ItemKind::Method);
      list->Add(std::move(ref), 1, 0);
    }
    return list;
  }

  void ActionLists() {
    // Whether a list is set comes from the row, and which methods it holds comes from actions_.
    // Slots 0, 1 and 2 must match post-edit, post-read and post-write.
    if (def_.post_edit.present()) obj_.SetPostEditActions(ActionList(actions_[0]));
    if (def_.post_read.present()) obj_.SetPostReadActions(ActionList(actions_[1]));
    if (def_.post_write.present()) obj_.SetPostWriteActions(ActionList(actions_[2]));
  }

  void ConstantUnit() {
    // A fixed unit text wins. Otherwise the current text of a registered unit variable is used.
    // With neither, the unit is left as it was.
    if (!def_.unit.constant.empty()) {
      obj_.SetConstantUnit(catalog::StaticText(def_.unit.constant));
    } else if (def_.unit.from.registered()) {
      obj_.SetConstantUnit(reader_.Text(def_.unit.from));
    }
  }

  const VarDef& def_;
  const RowActions& actions_;
  hostmodel::Kernel& kernel_;
  hostmodel::ComponentModel& model_;
  hostmodel::DDVariable& obj_;
  // Reader over the same kernel and model, shared by every rule and by the borrowed descriptions.
  Reader reader_;
};

}  // namespace

hostmodel::Variant Limit::ToVariant() const {
  switch (kind) {
    // Narrowing casts. L makes Int16 only for whole values from -32768 to 32767; for example,
    // L(-99999) is Int32.
    case Kind::Int16: return hostmodel::Variant(static_cast<std::int16_t>(value));
    case Kind::Int32: return hostmodel::Variant(static_cast<std::int32_t>(value));
    case Kind::Double: return hostmodel::Variant(value);
    case Kind::None: break;
  }
  // Kind::None yields an empty Variant. Arithmetic calls this only after present() has returned
  // true.
  return {};
}

// Kernel and model are unused. Only flags 0 to 12 are cleared, the same range that Class() can
// set.
void ClearClassFlags(hostmodel::Kernel&, hostmodel::ComponentModel&,
                     hostmodel::DDVariableClass& flags) {
  for (int i = 0; i <= 12; ++i) flags.SetFlag(i, kFalse);
}

void ClearHandling(hostmodel::Kernel&, hostmodel::ComponentModel&, hostmodel::DDVariable& obj) {
  obj.SetHandling(kWrite, kFalse);
  obj.SetHandling(kRead, kFalse);
}

void Compute(const VarDef& def, const RowActions& actions, hostmodel::Kernel& kernel,
             hostmodel::ComponentModel& model, hostmodel::DDVariable& obj) {
  // Validity is applied before any attribute, for every shape.
  validity::Apply(def.validity, kernel, model, obj);
  Routine(def, actions, kernel, model, obj).Run();
}

}  // namespace quendal::variables
