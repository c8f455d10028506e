#pragma once
// A variable's value as a technician reads it: formatted by its display
// format, with its unit and its enumeration text, all taken from the
// attributes the module computes for the present values.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/describe.h"

namespace host {

struct ShownValue {
  Json value;                              // the stored value as JSON
  std::string text;                        // formatted by the display format
  std::optional<std::string> unit;         // the constant unit, if any
  std::optional<std::string> description;  // the enumeration entry's text (bit texts joined by ", ")
  // "NAME = TEXT UNIT", "NAME = 1 (Text)", "NAME = \"text\"".
  std::string Line(const std::string& name) const;
  // "TEXT UNIT", "1 (Text)", "\"text\"": the value part of Line.
  std::string Words() const;
  Json ToJson() const;
};

// The host's current value of the variable (or `value` when given), with
// its attributes computed now; enumeration texts in `lang`.
ShownValue Show(Host& host, const std::string& name, const std::string& lang = "en");
ShownValue ShowValue(Host& host, const std::string& name, const Variant& value, const std::string& lang = "en");

// The label a user of `lang` reads; the name when the module gives none.
std::string LabelOf(Host& host, const std::string& name, const std::string& lang = "en");

// Both of the above from one computation of the variable's attributes.
struct LabelledValue {
  std::string label;
  ShownValue shown;
};
LabelledValue ShowLabelled(Host& host, const std::string& name, const std::string& lang = "en");

// The variables the module reads while it computes NAME's attributes
// (validity: its validity) with the host's present values, NAME left out.
std::vector<std::string> VariablesBehind(Host& host, const std::string& name, bool validity);

// "%G", ".3f", "5.3f": a printf conversion for one double; anything else
// counts as "%G".
std::string FormatNumber(double value, const std::string& format);

// The device status byte of a reply in words, one entry per bit set, from
// the highest bit down.
std::vector<std::string> DeviceStatusWords(int status);

}  // namespace host
