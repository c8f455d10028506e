#pragma once
// The firmware's conditions on its own configuration: which entries an
// enumeration takes while a channel measures current or a thermocouple,
// which limits the fixed reference junction has in each temperature unit,
// whether a min/max reset from the display is allowed, and the two locks
// (overfill protection, service code). The parameter table names them; each
// is written once here.
#include <string>
#include <string_view>

namespace device {

// The values a condition reads: a parameter's value as a number (0 when
// never set).
class ParameterReader {
 public:
  virtual ~ParameterReader() = default;
  virtual double Number(std::string_view name) const = 0;
};

using Condition = bool (*)(const ParameterReader&);

// The condition the parameter table calls `name`; nullptr when there is none.
Condition FindCondition(std::string_view name);

// The overfill protection (Param_WHG) locks the configuration while it is on.
bool OverfillProtectionOn(const ParameterReader& p);

// The service parameters open while Param_SERVICECODE holds the site's
// service code.
bool ServiceCodeEntered(const ParameterReader& p);

// The site's service code: QUENDAL_SERVICE_CODE (a number from 0 to 9999),
// read once; 8261 when it is unset or not such a number.
int ServiceCode();

}  // namespace device
