/*
 * Converts between a variable's stored value and the text a user reads or types. Show takes the
 * host's value with attributes computed now, reformats floats by their display format and adds an
 * enumeration entry's English text. ValueFor parses typed text and checks it against the
 * variable's type code: it matches enumeration entries by their English text, rejects text where
 * numbers are needed, and test-encodes the value into a frame so that one the frame cannot carry
 * raises UsageError. ParametersBehind computes a variable's attributes through a kernel that
 * records every variable the module looks up.
 */
#include "cli/value_text.h"

#include <cctype>
#include <cstdio>
#include <regex>
#include <set>

#include "catalog/index_map.h"

#include "cli/cli.h"
#include "hart/data.h"
#include "host/command_layout.h"

namespace cli {
namespace {

// Null when the spec is missing or not a TypeSpec; callers then treat the variable as having no
// type information.
host::TypeSpec* SpecOf(host::Variable& v) { return dynamic_cast<host::TypeSpec*>(v.spec.get()); }

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool Arithmetic(int code) {
  return code == hart::kFloat || code == hart::kDouble || code == hart::kSigned || code == hart::kUnsigned;
}

// Passes the module's requests on to the host and notes which variables it asks for.
class RecordingKernel final : public hostmodel::Kernel {
 public:
  explicit RecordingKernel(host::Host& host) : host_(host) {}
  // Only variable lookups are recorded; array, element and method lookups pass through unnoted.
  host::Ptr<hostmodel::DDVariable> GetVariable(host::Ptr<hostmodel::DDItemRef> ref) override {
    if (ref) names.insert(ref->Name());
    return host_.GetVariable(std::move(ref));
  }
  host::Ptr<hostmodel::DDArray> GetArray(host::Ptr<hostmodel::DDItemRef> ref) override {
    return host_.GetArray(std::move(ref));
  }
  host::Ptr<hostmodel::DDItem> GetArrayElement(host::Ptr<hostmodel::DDArray> array,
                                               const host::Variant& index) override {
    return host_.GetArrayElement(std::move(array), index);
  }
  host::Ptr<hostmodel::DDMethod> GetMethod(host::Ptr<hostmodel::DDItemRef> ref) override {
    return host_.GetMethod(std::move(ref));
  }
  std::set<std::string> names;

 private:
  host::Host& host_;
};

}  // namespace

std::vector<std::string> ParametersBehind(host::Host& host, const std::string& name) {
  RecordingKernel kernel(host);
  // The attributes are computed into a new Variable that carries only the reference, and the names
  // it looked up are what matter here.
  auto fresh = std::make_shared<host::Variable>();
  auto ref = std::make_shared<host::ItemRef>();
  ref->Set(name, hostmodel::ItemKind::Variable);
  fresh->SetRef(ref);
  host::Ptr<hostmodel::DDVariable> obj = fresh;
  host.dd().ComputeVarAttrs(kernel, host, name, obj);
  std::vector<std::string> out;
  // kernel.names is a std::set, so results come out ordered by name; NAME itself is dropped, and
  // only names listed in the parameter index table are kept.
  for (const auto& n : kernel.names) {
    if (n == name) continue;
    for (const auto& p : quendal::catalog::kParameterIndexes) {
      if (p.variable == n) out.push_back(n);
    }
  }
  return out;
}

std::string FormatNumber(double value, const std::string& format) {
  // The whole format must match: an optional "%", flags, a width of up to two digits, a precision
  // of one or two digits and one of eEfFgG. ".3f" becomes "%.3f", so 2.5 shows as "2.500"; "%d" or
  // "3.3lf" fall back to "%G".
  static const std::regex kConversion(R"(%?([-+ #0]*[0-9]{0,2}(\.[0-9]{1,2})?[eEfFgG]))");
  std::smatch m;
  std::string conversion = "%G";
  if (std::regex_match(format, m, kConversion)) conversion = "%" + m[1].str();
  char buf[128];
  std::snprintf(buf, sizeof buf, conversion.c_str(), value);
  return buf;
}

std::string ShownValue::Line(const std::string& name) const {
  std::string line = name + " = ";
  // String values are dumped as JSON, with quotes and escapes; everything else uses the formatted
  // text.
  line += value.is_string() ? value.dump() : text;
  if (description) line += " (" + *description + ")";
  if (unit && !unit->empty()) line += " " + *unit;
  return line;
}

host::Json ShownValue::ToJson() const {
  return {{"value", value},
          {"text", text},
          {"unit", unit ? host::Json(*unit) : host::Json(nullptr)},
          {"description", description ? host::Json(*description) : host::Json(nullptr)}};
}

ShownValue Show(host::Host& host, const std::string& name) {
  ShownValue shown;
  const host::Variant v = host.GetValue(name);
  shown.value = host::VariantJson(v);
  shown.text = v.AsText();
  auto attrs = host.ComputeVariable(name);
  shown.unit = attrs->constant_unit;
  if (auto* spec = SpecOf(*attrs); spec && spec->code) {
    // A float that holds text keeps its own text rather than being forced through AsDouble.
    if ((*spec->code == hart::kFloat || *spec->code == hart::kDouble) && !v.IsText()) {
      shown.text = FormatNumber(v.AsDouble(), spec->display_format.value_or("%G"));
    }
    if (*spec->code == hart::kEnumerated) {
      // A value with no enumeration entry gets no description.
      if (auto entry = spec->EnumValue(static_cast<std::int32_t>(v.AsInt()))) {
        shown.description = host::EnglishText(entry->Description());
      }
    }
  }
  return shown;
}

host::Variant ValueFor(host::Host& host, const std::string& name, const std::string& typed) {
  const host::Variant parsed = host::ParseValue(typed);
  auto attrs = host.ComputeVariable(name);
  auto* spec = SpecOf(*attrs);
  // Without type information the parsed value is accepted unchecked.
  if (spec == nullptr || !spec->code) return parsed;
  const int code = *spec->code;
  if (code == hart::kEnumerated && parsed.IsText()) {
    std::string choices;
    for (const auto& [value, entry] : spec->enums) {
      const std::string text = host::EnglishText(entry->Description());
      // The comparison ignores ASCII letter case. On no match, the error lists every entry, e.g.
      // "0 Off, 1 On".
      if (Lower(text) == Lower(typed)) return host::Variant(static_cast<std::int64_t>(value));
      choices += (choices.empty() ? "" : ", ") + std::to_string(value) + " " + text;
    }
    throw UsageError("'" + typed + "' is no value of " + name + " (" + choices + ")");
  }
  // A number typed for an enumeration passes here without being checked against its entries.
  if ((Arithmetic(code) || code == hart::kEnumerated || code == hart::kBitEnumerated) && parsed.IsText()) {
    throw UsageError("'" + typed + "' is not a number; " + name + " takes numbers");
  }
  if (code == hart::kAscii || code == hart::kPackedAscii || code == hart::kDate) {
    // String and date variables always take text, so a typed "123" is stored as text; the encode
    // probe applies the variable's size limit and returns its own reason.
    const host::Variant text(parsed.AsText());
    hart::Bytes probe;
    if (auto why = hart::EncodeValue({code, spec->size.value_or(0)}, text, probe)) {
      throw UsageError(name + ": " + *why);
    }
    return text;
  }
  // What the frame could not carry is no value of this variable.
  hart::Bytes probe;
  const hart::FieldType type{code, spec->size.value_or(0)};
  // For a type EncodeValue does not support, the probe is skipped and the parsed value is
  // accepted.
  if (hart::Supported(type)) {
    if (auto why = hart::EncodeValue(type, parsed, probe)) throw UsageError(name + ": " + *why);
  }
  return parsed;
}

}  // namespace cli
