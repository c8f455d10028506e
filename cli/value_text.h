#pragma once
// A variable's value as a user reads and types it: shown with its display
// format, unit and enumeration text, taken from its computed attributes.
#include <optional>
#include <string>
#include <vector>

#include "host/describe.h"
#include "host/host.h"

namespace cli {

struct ShownValue {
  host::Json value;                        // the stored value as JSON
  std::string text;                        // formatted by the display format
  std::optional<std::string> unit;         // the constant unit, if any
  std::optional<std::string> description;  // the enumeration entry's English text
  std::string Line(const std::string& name) const;  // "NAME = TEXT UNIT" / "NAME = 1 (Text)"
  host::Json ToJson() const;
};

// The host's current value of the variable, with its attributes computed now.
ShownValue Show(host::Host& host, const std::string& name);

// The device parameters (other than NAME) whose values NAME's attributes
// read with the host's present values: its decimal places, unit text, signal
// type, source. Reading them from the device first shows NAME as the device
// has it configured.
std::vector<std::string> ParametersBehind(host::Host& host, const std::string& name);

// "%G", ".3f", "5.3f": a printf conversion for one double; anything else
// counts as "%G".
std::string FormatNumber(double value, const std::string& format);

// The value a user typed for a variable, in the variable's type: numbers for
// arithmetic types, an enumeration value or the English text of one of its
// entries, text for strings. Throws UsageError when it is none of these.
host::Variant ValueFor(host::Host& host, const std::string& name, const std::string& typed);

}  // namespace cli
