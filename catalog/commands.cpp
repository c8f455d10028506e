// The four HART commands: identity (0, 13) and the parameter read and write
// by index (170, 171). Each computation fills the command object afresh; the
// value field of 170 and 171 names the variable that variable_array_index
// selects at that moment.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "catalog/texts.h"
#include "catalog/names.h"
#include "catalog/compute.h"

namespace quendal::catalog {
namespace {

using hostmodel::ItemKind;
using hostmodel::Ptr;

// One field of a request or reply, in frame order.
struct Field {
  // Variable refers to a named variable, Constant carries a fixed value, and Element refers to
  // whichever variable the parameter index selects when the command is computed.
  enum class Kind : std::uint8_t { Variable, Constant, Element } kind;
  std::string_view variable = {};
  // Handed to SetMask for Variable fields; Element fields always get 0.
  std::int32_t mask = 0;
  bool index_field = false;  // the request's parameter index: INFO and INDEX set
  std::int16_t constant = 0;
  std::string_view error = {};  // reported when the element resolves to nothing
};

// Designated initialisers leave every field not named at its default, so a plain Var has mask 0
// and no index flags.
constexpr Field Var(std::string_view name, std::int32_t mask = 0) {
  return {.kind = Field::Kind::Variable, .variable = name, .mask = mask};
}
constexpr Field IndexField() {
  return {.kind = Field::Kind::Variable, .variable = "variable_array_index", .index_field = true};
}
constexpr Field Constant(std::int16_t value) {
  return {.kind = Field::Kind::Constant, .constant = value};
}
// variable_array_val[variable_array_index]
constexpr Field Element(std::string_view error) {
  return {.kind = Field::Kind::Element, .error = error};
}

// description is handed to StaticText as written; type is passed on unchanged to SetType.
struct ResponseCode {
  std::int32_t value;
  std::int32_t type;
  std::string_view description;
};

// codes are listed in ascending value order; Fill adds them in that order.
struct CommandDef {
  std::string_view name;
  std::int32_t number;
  std::int32_t operation;  // 0 read, 1 write
  std::int32_t transaction;
  std::span<const Field> request;
  std::span<const Field> reply;
  std::span<const ResponseCode> codes;  // ascending
};

// --- identity ----------------------------------------------------------------

// Hardware revision (bits 7..3) and physical signaling code (bits 2..0) share a byte.
constexpr Field kUniqueIdentifierReply[] = {
    Var("response_code"),
    Var("device_status"),
    Constant(254),
    Var("manufacturer_id"),
    Var("device_type"),
    Var("request_preambles"),
    Var("universal_revision"),
    Var("transmitter_revision"),
    Var("software_revision"),
    Var("hardware_revision", 0xF8),
    Var("physical_signaling_code", 0x07),
    Var("device_flags"),
    Var("device_id"),
};
constexpr Field kTagDescriptorDateReply[] = {
    Var("response_code"), Var("device_status"), Var("tag"), Var("descriptor"), Var("date"),
};
// Shared by commands 0 and 13.
constexpr ResponseCode kIdentityCodes[] = {
    {0, 0,
     "No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha "
     "arimasenn"},
    {6, 6,
     "Field device specific error|fr|Erreur spécifique "
     "instrument|de|Feldgeräte-spez.Fehler|kt|fwi-rudodebaisu era-"},
    {16, 4, "Access restricted|fr|Accès limité|de|Zugriff eingeschr|kt|siyouseigennsareteimasu"},
};

// --- parameters by index -------------------------------------------------------

constexpr Field kIndexRequest[] = {IndexField()};
// The reply echoes the index, then the element it selects; the element is resolved on every
// computation.
constexpr Field kReadIndexReply[] = {
    Var("response_code"),
    Var("device_status"),
    Var("variable_array_index"),
    Element("F3/A9/../Quendix/0401/Quendix_0401.ddl: 150, 31: reference evaluates to Nothing"),
};
constexpr ResponseCode kReadIndexCodes[] = {
    {0, 0,
     "No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha "
     "arimasenn"},
    {2, 3, "Invalid selection|fr|Mauvaise sélection|de|Ungültige Wahl|kt|mukouna senntakudesu"},
    {5, 6,
     "Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes "
     "empfang|kt|tadasiku tuusinnsaremasenndesita"},
};

// Each Element field carries its own error text, so a report shows which field found no element.
constexpr Field kWriteIndexRequest[] = {
    IndexField(),
    Element("F3/A9/../Quendix/0401/Quendix_0401.ddl: 174, 31: reference evaluates to Nothing"),
};
constexpr Field kWriteIndexReply[] = {
    Var("response_code"),
    Var("device_status"),
    Var("variable_array_index"),
    Element("F3/A9/../Quendix/0401/Quendix_0401.ddl: 181, 31: reference evaluates to Nothing"),
};
constexpr ResponseCode kWriteIndexCodes[] = {
    {0, 0,
     "No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha "
     "arimasenn"},
    {2, 3, "Invalid selection|fr|Mauvaise sélection|de|Ungültige Wahl|kt|mukouna senntakudesu"},
    {3, 3, "Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu"},
    {4, 3, "Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu"},
    {5, 6,
     "Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes "
     "empfang|kt|tadasiku tuusinnsaremasenndesita"},
    {6, 3, "Tansmitter spec command error"},
    {7, 4,
     "In write protect mode|fr|En mode protection d'écriture|de|Schreibschutz "
     "aktiv|kt|kakikomikinnsi mo-do"},
    {8, 2, "Set to nearest possible value"},
    {9, 3, "Invalid value selection"},
    {10, 3, "Lower range value too small"},
    {11, 3, "Upper range value too high"},
    {12, 3, "Invalid value selection"},
    {13, 3, "Upper and Lower range value out of range"},
    {14, 3, "Span too small"},
    {16, 4, "Access restricted|fr|Accès limité|de|Zugriff eingeschr|kt|siyouseigennsareteimasu"},
    {29, 3, "Invalid span"},
};

// A command's position here is the index ComputeCommand receives. Commands 0 and 13 have no
// request fields, but Fill still installs an empty request list for them.
constexpr CommandDef kCommandDefs[] = {
    {"read_unique_identifier", 0, 0, 0, {}, kUniqueIdentifierReply, kIdentityCodes},
    {"read_tag_descriptor_date", 13, 0, 0, {}, kTagDescriptorDateReply, kIdentityCodes},
    {"read_index_parameter", 170, 0, 1, kIndexRequest, kReadIndexReply, kReadIndexCodes},
    {"write_index_parameter", 171, 1, 1, kWriteIndexRequest, kWriteIndexReply, kWriteIndexCodes},
};

// The build stops unless InRegistrationOrder accepts this table against kCommandNames.
static_assert(InRegistrationOrder(kCommandDefs, kCommandNames));

// A short-lived helper: one is made for each ComputeCommand call and holds only the two references
// it was given.
class Builder {
 public:
  Builder(hostmodel::Kernel& kernel, hostmodel::ComponentModel& model)
      : kernel_(kernel), model_(model) {}

  // The response codes get a new list on every call, but the transaction is added to the list cmd
  // already holds; Transactions() must return a list.
  void Fill(const CommandDef& def, hostmodel::DDCommand& cmd) {
    cmd.SetNumber(def.number);
    cmd.SetOperation(def.operation);
    auto transaction = factory().NewTransaction();
    transaction->SetNumber(def.transaction);
    transaction->SetRequest(factory().NewDataItemList());
    AddFields(*transaction->Request(), def.request);
    transaction->SetReply(factory().NewDataItemList());
    AddFields(*transaction->Reply(), def.reply);
    cmd.Transactions()->Add(transaction);
    cmd.SetResponseCodes(factory().NewResponseCodeList());
    for (const auto& c : def.codes) {
      auto code = factory().NewResponseCode();
      code->SetValue(c.value);
      code->SetType(c.type);
      code->SetDescription(StaticText(c.description));
      code->SetHelp(EmptyText());
      cmd.ResponseCodes()->Add(std::move(code));
    }
  }

 private:
  hostmodel::ObjectFactory& factory() { return model_.Factory(); }

  Ptr<hostmodel::DDItemRef> Ref(std::string_view name, ItemKind kind) {
    auto ref = factory().NewItemRef();
    ref->Set(StaticText(name), kind);
    return ref;
  }

  // Items go in front, so the last field is added first.
  void AddFields(hostmodel::DDDataItemList& list, std::span<const Field> fields) {
    // Example: the reply of 170 is added as element, index, device_status, response_code, and ends
    // up in frame order.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) list.Add(Item(*it), 1, 0);
  }

  // Constants are kind 0, and both variables and selected elements are kind 1; the int16 constant
  // is widened into a Variant.
  Ptr<hostmodel::DDDataItem> Item(const Field& f) {
    auto item = factory().NewDataItem();
    switch (f.kind) {
      case Field::Kind::Constant:
        item->SetKind(0);
        item->SetConstant(hostmodel::Variant(f.constant));
        break;
      case Field::Kind::Variable:
        item->SetKind(1);
        item->SetRef(Ref(f.variable, ItemKind::Variable));
        item->SetMask(f.mask);
        // Only the request's index field gets INFO and INDEX; the index echoed in the reply is a
        // plain variable.
        if (f.index_field) {
          item->SetInfo(hostmodel::kTrue);
          item->SetIndex(hostmodel::kTrue);
        }
        break;
      case Field::Kind::Element:
        item->SetKind(1);
        // SelectedElement may return nullptr; the item is still returned, with a null reference.
        item->SetRef(SelectedElement(f.error));
        item->SetMask(0);
        break;
    }
    return item;
  }

  // The variable that variable_array_index selects in variable_array_val, or
  // nothing after reporting `error`.
  Ptr<hostmodel::DDItemRef> SelectedElement(std::string_view error) {
    // The array and the current index are read through the kernel on every call, so the result
    // follows variable_array_index at computation time. GetArray must return an array, because the
    // chained calls dereference it. If the index selects no element, the error is reported to the
    // model's log and nullptr is returned.
    auto array = kernel_.GetArray(Ref("variable_array_val", ItemKind::Array))->AsItem()->AsArray();
    auto index = kernel_.GetVariable(Ref("variable_array_index", ItemKind::Variable))->Value();
    auto element = kernel_.GetArrayElement(array, index);
    if (!element) {
      model_.ErrorLog()->Report(StaticText(error));
      return nullptr;
    }
    return element->Ref();
  }

  hostmodel::Kernel& kernel_;
  hostmodel::ComponentModel& model_;
};

}  // namespace

// A negative or too-large position returns false and leaves obj untouched. Otherwise a Builder
// fills obj, which must not be null.
bool ComputeCommand(int index, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                    hostmodel::Ptr<hostmodel::DDCommand>& obj) {
  if (index < 0 || static_cast<std::size_t>(index) >= std::size(kCommandDefs)) return false;
  Builder(kernel, model).Fill(kCommandDefs[index], *obj);
  return true;
}

}  // namespace quendal::catalog
