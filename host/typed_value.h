#pragma once
// Values as a user types them and as the device may take them. A value is
// read by its variable's own type as the module computes it now: text stays
// exactly as typed for text variables; integers, floats, enumerations (by
// value, or by an entry's text in any of the module's languages), bit
// enumerations (entry texts joined by '+') and dates are parsed as such.
// A value on its way to the device is then checked against what the module
// allows (limits, entries, length), so that nothing unfit reaches it.
#include <optional>
#include <stdexcept>
#include <string>

#include "host/describe.h"

namespace host {

// A value that is no value of its variable's type; the text says why, in
// the user's words, naming the variable.
class ValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The name of a variable's type in the user's words ("float", "enumeration",
// "packed text"), from the type code the module computes.
std::string TypeWord(int code);

// "Param_AI_Damping_0 (Damping)": how messages name a variable.
std::string NameAndLabel(Host& host, const std::string& name);

// What a user typed on the command line. Throws ValueError.
Variant ReadTyped(Host& host, const std::string& name, const std::string& text);
// A value from a JSON document (a dataset): a JSON number for a numeric
// variable, a number or an entry's text for an enumeration, a JSON string
// for a text or a date; null is no value. Throws ValueError.
Variant ReadTypedJson(Host& host, const std::string& name, const Json& value);

// Why the device must not be sent this value (outside the limits, no entry
// of the enumeration, too long, not carried by its field); nullopt when it fits.
std::optional<std::string> CheckForDevice(Host& host, const std::string& name, const Variant& value);

}  // namespace host
