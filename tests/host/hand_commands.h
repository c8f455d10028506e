/*
 * Builds host::Command objects by hand, each with one transaction whose request and reply data
 * items come from HandItem lists, plus a response-code list from a HandCode table. HandLayout
 * picks the items and codes for a command number. HandCommandLayout passes the result to
 * host::LayoutOf, with HandType giving the wire type of each named variable.
 */
#pragma once
// Commands 0, 13, 170 and 171 built by hand as host objects, as the module
// lays them out, with the variables' types by hand too: the command link can
// be tried without the module's rows.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/command_layout.h"
#include "host/objects.h"

namespace testing_support {

// One data item to build: either a variable reference with its mask and index flag, or, when
// constant is set, a fixed value whose ref stays empty.
struct HandItem {
  // A reference to a variable (empty: to nothing), with its mask and flags.
  HandItem(std::string r, std::int32_t m = 0, bool flags = false) : ref(std::move(r)), mask(m), index_flags(flags) {}
  // For string literals this constructor wins as an exact match, and it forwards to the
  // std::string one.
  HandItem(const char* r) : HandItem(std::string(r)) {}
  // fill emits kind 0 for such an item and ignores ref, mask and index_flags.
  static HandItem Constant(hostmodel::Variant v) {
    HandItem i("");
    i.constant = std::move(v);
    return i;
  }
  std::string ref;
  std::int32_t mask = 0;
  bool index_flags = false;
  std::optional<hostmodel::Variant> constant;
};

struct HandCode {
  int value, type;
  // The description is passed through as written, '|' markers included.
  const char* description;
};

// The same fill lambda turns the request and reply lists into DataItemLists in the order given.
inline host::Ptr<host::Command> HandCommand(int number, int operation, const std::vector<HandItem>& request,
                                            const std::vector<HandItem>& reply,
                                            const std::vector<HandCode>& codes) {
  auto cmd = std::make_shared<host::Command>();
  cmd->SetNumber(number);
  cmd->SetOperation(operation);
  auto t = std::make_shared<host::Transaction>();
  auto fill = [](const std::vector<HandItem>& items) {
    auto list = std::make_shared<host::DataItemList>();
    for (const auto& i : items) {
      auto d = std::make_shared<host::DataItem>();
      if (i.constant) {
        // Kind 0 marks a constant and kind 1 a reference, the only two kinds this builder emits.
        d->SetKind(0);
        d->SetConstant(*i.constant);
      } else {
        d->SetKind(1);
        host::Ptr<host::ItemRef> ref;
        // An empty name leaves the pointer null, so the item refers to nothing; this happens with
        // HandLayout's default element "".
        if (!i.ref.empty()) {
          ref = std::make_shared<host::ItemRef>();
          ref->Set(i.ref, hostmodel::ItemKind::Variable);
        }
        d->SetRef(ref);
        d->SetMask(i.mask);
        // Both info and index are set to kTrue together; here only variable_array_index asks for
        // them.
        if (i.index_flags) {
          d->SetInfo(hostmodel::kTrue);
          d->SetIndex(hostmodel::kTrue);
        }
      }
      list->items.push_back(d);
    }
    return list;
  };
  // Commands 170 and 171 get transaction number 1, while 0 and 13 get 0 (e.g. 171 >= 170 gives 1).
  t->SetNumber(number >= 170 ? 1 : 0);
  t->SetRequest(fill(request));
  t->SetReply(fill(reply));
  cmd->Transactions()->Add(t);
  auto list = std::make_shared<host::ResponseCodeList>();
  for (const auto& c : codes) {
    auto rc = std::make_shared<host::ResponseCode>();
    rc->SetValue(c.value);
    rc->SetType(c.type);
    rc->SetDescription(c.description);
    // Every code gets an empty help text.
    rc->SetHelp("");
    list->Add(rc);
  }
  cmd->SetResponseCodes(list);
  return cmd;
}

// kIdentityCodes serves commands 0 and 13, kReadCodes serves 170 and kWriteCodes serves 171.
inline const std::vector<HandCode> kIdentityCodes = {
    {0, 0, "No specific error|fr|Pas d'erreur sp\u00e9cifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn"},
    {6, 6, "Field device specific error|fr|Erreur sp\u00e9cifique instrument|de|Feldger\u00e4te-spez.Fehler|kt|fwi-rudodebaisu era-"},
    {16, 4, "Access restricted|fr|Acc\u00e8s limit\u00e9|de|Zugriff eingeschr|kt|siyouseigennsareteimasu"},
};
inline const std::vector<HandCode> kReadCodes = {
    {0, 0, "No specific error"}, {2, 3, "Invalid selection"}, {5, 6, "Too few data bytes received"}};
inline const std::vector<HandCode> kWriteCodes = {
    {0, 0, "No specific error"},     {2, 3, "Invalid selection"},
    {3, 3, "Value was too high"},    {4, 3, "Value was too low"},
    {5, 6, "Too few data bytes received"},
    {7, 4, "In write protect mode|fr|En mode protection d'\u00e9criture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do"},
    {8, 2, "Set to nearest possible value"}, {16, 4, "Access restricted"}};

// The layout of command `number` with the element item naming `element`
// ("" for an index that resolves to nothing).
inline host::Ptr<host::Command> HandLayout(int number, const std::string& element = "") {
  // The first two reply items of every command built here.
  const HandItem status[] = {{"response_code"}, {"device_status"}};
  switch (number) {
    case 0:
      // hardware_revision (mask 0xF8, top five bits) and physical_signaling_code (mask 0x07, low
      // three) share one byte; for example, the byte (2 << 3) | 1 holds 2 and 1.
      return HandCommand(0, 0, {},
                         {status[0], status[1], HandItem::Constant(hostmodel::Variant(std::int16_t{254})),
                          {"manufacturer_id"}, {"device_type"}, {"request_preambles"},
                          {"universal_revision"}, {"transmitter_revision"}, {"software_revision"},
                          HandItem("hardware_revision", 0xF8), HandItem("physical_signaling_code", 0x07),
                          {"device_flags"}, {"device_id"}},
                         kIdentityCodes);
    case 13:
      return HandCommand(13, 0, {}, {status[0], status[1], {"tag"}, {"descriptor"}, {"date"}}, kIdentityCodes);
    case 170:
      // The reply echoes the index and then the element.
      return HandCommand(170, 0, {HandItem("variable_array_index", 0, true)},
                         {status[0], status[1], {"variable_array_index"}, HandItem(element)}, kReadCodes);
    // Any number other than 0, 13 and 170 builds command 171 with operation 1, carrying the
    // element in both request and reply; HandLayout(5), for example, gives 171.
    default:
      return HandCommand(171, 1, {HandItem("variable_array_index", 0, true), HandItem(element)},
                         {status[0], status[1], {"variable_array_index"}, HandItem(element)}, kWriteCodes);
  }
}

// Wire types of the HART variables, as their rows give them.
inline std::optional<hart::FieldType> HandType(const std::string& name) {
  // Each name maps to a hart::FieldType of kind and byte size; names not in the map give nullopt.
  static const std::map<std::string, hart::FieldType> kTypes = {
      {"response_code", {hart::kEnumerated, 1}},   {"device_status", {hart::kBitEnumerated, 1}},
      {"manufacturer_id", {hart::kEnumerated, 1}}, {"device_type", {hart::kEnumerated, 1}},
      {"request_preambles", {hart::kUnsigned, 1}}, {"universal_revision", {hart::kUnsigned, 1}},
      {"transmitter_revision", {hart::kUnsigned, 1}}, {"software_revision", {hart::kUnsigned, 1}},
      {"hardware_revision", {hart::kUnsigned, 1}}, {"physical_signaling_code", {hart::kEnumerated, 1}},
      {"device_flags", {hart::kBitEnumerated, 1}}, {"device_id", {hart::kUnsigned, 3}},
      {"tag", {hart::kPackedAscii, 8}},            {"descriptor", {hart::kPackedAscii, 16}},
      {"date", {hart::kDate, 3}},                  {"variable_array_index", {hart::kSigned, 2}},
      {"Param_AI_Unit_0", {hart::kAscii, 5}},      {"Param_AI_Damping_0", {hart::kFloat, 0}},
      {"Param_WHG", {hart::kEnumerated, 2}},
  };
  auto it = kTypes.find(name);
  if (it == kTypes.end()) return std::nullopt;
  return it->second;
}

inline host::CommandLayout HandCommandLayout(int number, const std::string& element = "") {
  // The command from HandLayout is a temporary that lives only until this statement ends, so only
  // what LayoutOf takes out of it survives.
  return host::LayoutOf(*HandLayout(number, element), HandType);
}

}  // namespace testing_support
