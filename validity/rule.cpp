/*
 * Sets a host variable's validity from one Rule. Untouched leaves it as it is, Always and Never
 * fix it, and Conditional evaluates `when` through a catalog Reader at call time.
 */
#include "validity/rule.h"

namespace quendal::validity {

void Apply(const Rule& rule, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
           hostmodel::DDVariable& obj) {
  switch (rule.kind) {
    case Rule::Kind::Untouched: break;
    case Rule::Kind::Always: obj.SetValidity(hostmodel::kTrue); break;
    case Rule::Kind::Never: obj.SetValidity(hostmodel::kFalse); break;
    case Rule::Kind::Conditional: {
      // The object counts as valid while the predicate runs.
      obj.SetValidity(hostmodel::kTrue);
      catalog::Reader reader(kernel, model);
      obj.SetValidity(hostmodel::ToVBool(rule.when(reader)));
      break;
    }
  }
}

}  // namespace quendal::validity
