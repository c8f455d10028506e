#include "host/shown_value.h"

#include <cstdio>
#include <set>
#include <string_view>

#include "hart/data.h"
#include "host/localized_text.h"
#include "host/secrets.h"

namespace host {
namespace {

// Passes the module's requests on to the host and notes which variables it asks for.
class RecordingKernel final : public hostmodel::Kernel {
 public:
  explicit RecordingKernel(Host& host) : host_(host) {}
  Ptr<hostmodel::DDVariable> GetVariable(Ptr<hostmodel::DDItemRef> ref) override {
    if (ref && seen_.insert(ref->Name()).second) names.push_back(ref->Name());
    return host_.GetVariable(std::move(ref));
  }
  Ptr<hostmodel::DDArray> GetArray(Ptr<hostmodel::DDItemRef> ref) override { return host_.GetArray(std::move(ref)); }
  Ptr<hostmodel::DDItem> GetArrayElement(Ptr<hostmodel::DDArray> array, const Variant& index) override {
    return host_.GetArrayElement(std::move(array), index);
  }
  Ptr<hostmodel::DDMethod> GetMethod(Ptr<hostmodel::DDItemRef> ref) override { return host_.GetMethod(std::move(ref)); }
  std::vector<std::string> names;  // in the order first asked for

 private:
  Host& host_;
  std::set<std::string> seen_;
};

}  // namespace

std::vector<std::string> VariablesBehind(Host& host, const std::string& name, bool validity) {
  RecordingKernel kernel(host);
  auto fresh = std::make_shared<Variable>();
  auto ref = std::make_shared<ItemRef>();
  ref->Set(name, hostmodel::ItemKind::Variable);
  fresh->SetRef(ref);
  Ptr<hostmodel::DDVariable> obj = fresh;
  if (validity) {
    host.dd().ComputeVarValidity(kernel, host, name, obj);
  } else {
    host.dd().ComputeVarAttrs(kernel, host, name, obj);
  }
  std::vector<std::string> out;
  for (const auto& n : kernel.names) {
    if (n != name) out.push_back(n);
  }
  return out;
}

namespace {

// The printf conversion for a display format as the device description
// writes it: an optional "%", flags, a width of at most two digits, a
// precision of one or two digits, and one of e, E, f, F, g, G ("6.2f",
// "%.3e"). Anything else is shown as %G, so that no format taken from a
// module can make printf read or write anything but the one number.
std::string ConversionOf(std::string_view format) {
  std::string_view rest = format;
  if (!rest.empty() && rest.front() == '%') rest.remove_prefix(1);
  std::size_t at = 0;
  const auto take = [&](std::string_view chars, std::size_t most) {
    std::size_t n = 0;
    while (n < most && at < rest.size() && chars.find(rest[at]) != std::string_view::npos) ++at, ++n;
    return n;
  };
  constexpr std::string_view kDigits = "0123456789";
  take("-+ #0", std::string_view::npos);
  take(kDigits, 2);
  if (at < rest.size() && rest[at] == '.') {
    ++at;
    if (take(kDigits, 2) == 0) return "%G";
  }
  if (at + 1 != rest.size() || std::string_view("eEfFgG").find(rest[at]) == std::string_view::npos) return "%G";
  return "%" + std::string(rest);
}

}  // namespace

std::string FormatNumber(double value, const std::string& format) {
  char buf[128];
  std::snprintf(buf, sizeof buf, ConversionOf(format).c_str(), value);
  return buf;
}

std::string ShownValue::Words() const {
  // A text as the device or a user left it may hold bytes that are not UTF-8;
  // they read as the replacement character rather than ending the job.
  std::string s = value.is_string() ? value.dump(-1, ' ', false, Json::error_handler_t::replace) : text;
  if (description) s += " (" + *description + ")";
  if (unit && !unit->empty()) s += " " + *unit;
  return s;
}

std::string ShownValue::Line(const std::string& name) const { return name + " = " + Words(); }

Json ShownValue::ToJson() const {
  return {{"value", value},
          {"text", text},
          {"unit", unit ? Json(*unit) : Json(nullptr)},
          {"description", description ? Json(*description) : Json(nullptr)}};
}

ShownValue Show(Host& host, const std::string& name, const std::string& lang) {
  return ShowValue(host, name, host.GetValue(name), lang);
}

namespace {

ShownValue Hidden() {
  ShownValue shown;
  shown.value = kHiddenText;
  shown.text = kHiddenText;
  return shown;
}

// The value shown by the attributes computed for it.
ShownValue ShownBy(const Variable& attrs, const Variant& v, const std::string& lang) {
  ShownValue shown;
  shown.value = VariantJson(v);
  shown.text = v.AsText();
  shown.unit = attrs.constant_unit;
  auto* spec = dynamic_cast<TypeSpec*>(attrs.spec.get());
  if (spec == nullptr || !spec->code || v.IsEmpty()) return shown;
  const int code = *spec->code;
  if ((code == hart::kFloat || code == hart::kDouble) && !v.IsText()) {
    shown.text = FormatNumber(v.AsDouble(), spec->display_format.value_or("%G"));
  }
  if (code == hart::kEnumerated && !v.IsText()) {
    if (auto entry = spec->EnumValue(static_cast<std::int32_t>(v.AsInt()))) {
      shown.description = ResolveText(entry->Description(), lang);
    }
  }
  if (code == hart::kBitEnumerated && !v.IsText()) {
    std::string bits;
    for (const auto& [mask, entry] : spec->bit_enums) {
      if (mask != 0 && (v.AsInt() & mask) == mask) {
        auto* own = dynamic_cast<BitEnumValue*>(entry.get());
        bits += (bits.empty() ? "" : ", ") + ResolveText(own ? own->description.value_or("") : "", lang);
      }
    }
    if (!bits.empty()) shown.description = bits;
  }
  return shown;
}

std::string LabelBy(const Variable& attrs, const std::string& name, const std::string& lang) {
  std::string label = attrs.label ? ResolveText(*attrs.label, lang) : std::string();
  return label.empty() ? name : label;
}

}  // namespace

ShownValue ShowValue(Host& host, const std::string& name, const Variant& v, const std::string& lang) {
  if (IsSecretVariable(name)) return Hidden();
  return ShownBy(*host.ComputeVariable(name), v, lang);
}

std::string LabelOf(Host& host, const std::string& name, const std::string& lang) {
  if (!host.FindVariable(name)) return name;
  return LabelBy(*host.ComputeVariable(name), name, lang);
}

LabelledValue ShowLabelled(Host& host, const std::string& name, const std::string& lang) {
  if (!host.FindVariable(name) || IsSecretVariable(name)) return {LabelOf(host, name, lang), Show(host, name, lang)};
  const auto attrs = host.ComputeVariable(name);
  return {LabelBy(*attrs, name, lang), ShownBy(*attrs, host.GetValue(name), lang)};
}

std::vector<std::string> DeviceStatusWords(int status) {
  static const char* const kBits[8] = {
      "primary variable out of limits",     "non-primary variable out of limits",
      "loop current saturated",             "loop current fixed",
      "more status available",              "cold start",
      "configuration changed",              "device malfunction",
  };
  std::vector<std::string> out;
  for (int bit = 7; bit >= 0; --bit) {
    if (status >= 0 && (status & (1 << bit))) out.emplace_back(kBits[bit]);
  }
  return out;
}

}  // namespace host
