/*
 * Finds a variable's validity rule by its registration index and applies it to the host object.
 * The index-to-rule table is built once, on first use, by looking up each rule's name among the
 * registered variables. Apply returns false for an index out of range or for an index with no
 * rule.
 */
#include <array>

#include "catalog/registry.h"
#include "module/routines.h"
#include "validity/rules.h"

namespace quendal::validity {
namespace {

const std::array<const Rule*, catalog::kVariableNames.size()>& RulesByIndex() {
  static const auto table = [] {
    std::array<const Rule*, catalog::kVariableNames.size()> t{};
    for (auto part : {DeviceParameterRules(), ChannelRules(), HartAndLocalRules()}) {
      for (const auto& rule : part) {
        int i = catalog::kVariables.Find(rule.name);
        // Unregistered names are skipped. A later rule for the same name replaces an earlier one.
        if (i >= 0) t[static_cast<std::size_t>(i)] = &rule;
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

bool Apply(int index, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
           hostmodel::DDVariable& obj) {
  if (index < 0 || static_cast<std::size_t>(index) >= catalog::kVariableNames.size()) return false;
  const Rule* rule = RulesByIndex()[static_cast<std::size_t>(index)];
  if (rule == nullptr) return false;
  switch (rule->kind) {
    case Kind::Untouched: break;
    case Kind::Always: obj.SetValidity(hostmodel::kTrue); break;
    case Kind::Never: obj.SetValidity(hostmodel::kFalse); break;
    case Kind::Conditional: {
      obj.SetValidity(hostmodel::kTrue);
      variables::Reader reader(kernel, model);
      obj.SetValidity(hostmodel::ToVBool(rule->when(reader)));
      break;
    }
  }
  return true;
}

}  // namespace quendal::validity
