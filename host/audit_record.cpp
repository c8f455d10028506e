// An audit record from what the host knows of the device and the parameter.
#include "host/audit_log.h"
#include "host/describe.h"
#include "host/host.h"
#include "host/localized_text.h"
#include "host/secrets.h"

namespace host {

AuditRecord AuditRecordFor(Host& host, const std::string& parameter, const Variant& before, const Variant& after,
                           const std::string& job) {
  AuditRecord r;
  if (const Variant id = host.GetValue("device_id"); !id.IsEmpty()) r.device_id = id.AsInt();
  r.tag = host.GetValue("tag").AsText();
  r.parameter = parameter;
  if (auto attrs = host.ComputeVariable(parameter)) {
    r.label = ResolveText(attrs->label.value_or(""), "en");
    r.unit = attrs->constant_unit.value_or("");
  }
  // The trail says that a secret changed, never what it holds.
  const bool secret = IsSecretVariable(parameter);
  r.old_value = before.IsEmpty() ? nlohmann::ordered_json() : secret ? nlohmann::ordered_json(kHiddenText) : VariantJson(before);
  r.new_value = secret ? nlohmann::ordered_json(kHiddenText) : VariantJson(after);
  r.job = job;
  return r;
}

}  // namespace host
