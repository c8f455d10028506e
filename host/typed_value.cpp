/*
 * Turns what a user types, or a JSON value, into a Variant by the type the host computes for the
 * variable now, and checks a Variant against that type before it goes to the device. TypeOf finds
 * the variable's TypeSpec. ReadTyped and ReadTypedJson dispatch on its type code through
 * ReadByType to the number, enumeration, bit and date readers. A variable with no type code falls
 * back to ParseValue or to the JSON value's own kind. The readers throw ValueError, while
 * CheckForDevice returns its reason; entry texts match in any language, and messages resolve them
 * in English.
 */
#include "host/typed_value.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "hart/data.h"
#include "host/localized_text.h"
#include "host/method_runtime.h"

namespace host {
namespace {

// Both overloads give an entry's text, so EntryByText can walk either map. A null enumeration
// entry, or a bit entry that is no BitEnumValue, gives an empty text.
std::string TextOf(const Ptr<hostmodel::DDEnumValue>& entry) { return entry ? entry->Description() : ""; }
std::string TextOf(const Ptr<hostmodel::DDBitEnumValue>& entry) {
  auto* own = dynamic_cast<BitEnumValue*>(entry.get());
  return own ? own->description.value_or("") : "";
}

// code stays -1 and size 0 when the spec is no TypeSpec or gives no type code; size is also 0 when
// the spec gives no size.
struct Typed {
  Ptr<Variable> attrs;
  TypeSpec* spec = nullptr;
  int code = -1;  // -1: the module gives the variable no type
  int size = 0;
};

Typed TypeOf(Host& host, const std::string& name) {
  Typed t;
  t.attrs = host.ComputeVariable(name);
  t.spec = dynamic_cast<TypeSpec*>(t.attrs->spec.get());
  if (t.spec && t.spec->code) {
    t.code = *t.spec->code;
    t.size = t.spec->size.value_or(0);
  }
  return t;
}

bool IsFloat(int code) { return code == hart::kFloat || code == hart::kDouble; }
bool IsInteger(int code) { return code == hart::kSigned || code == hart::kUnsigned; }
bool IsText(int code) { return code == hart::kAscii || code == hart::kPackedAscii; }

// The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values, which
// it does not accept.
std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// from_chars takes no '+', so one leading '+' is skipped, but only when text follows it. The whole
// text must be consumed and must fit in 64 bits: "+12" gives 12, while "12.5", "1 " and "" give
// nullopt.
std::optional<std::int64_t> WholeNumber(const std::string& text) {
  std::int64_t v = 0;
  const char* end = text.data() + text.size();
  const char* begin = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
  auto [ptr, ec] = std::from_chars(begin, end, v);
  if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
  return v;
}

// strtod would skip leading blanks and stop before any trailing text, so both are refused here.
// Infinities, NaN and results too large for a double are refused by isfinite.
std::optional<double> RealNumber(const std::string& text) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Texts over 40 characters keep their first 37 plus "...", so the part between the quotes is never
// longer than 40.
std::string Shown(const std::string& typed) {
  // Built by appending: GCC 12 warns falsely of overlap in "'" + typed.
  std::string shown = "'";
  if (typed.size() > 40) {
    shown.append(typed, 0, 37).append("...");
  } else {
    shown += typed;
  }
  shown += '\'';
  return shown;
}

// Each entry is written as its value and English text, joined by ", ", for example "0 Off, 1 On".
std::string EntryList(const TypeSpec& spec) {
  std::string s;
  for (const auto& [value, entry] : spec.enums) {
    s += (s.empty() ? "" : ", ") + std::to_string(value) + " " + ResolveText(entry->Description(), "en");
  }
  return s;
}

std::string BitList(const TypeSpec& spec) {
  std::string s;
  for (const auto& [mask, entry] : spec.bit_enums) {
    s += (s.empty() ? "" : ", ") + std::to_string(mask) + " " + ResolveText(TextOf(entry), "en");
  }
  return s;
}

// The entry whose text, in any of its languages, is the typed one.
template <class Entries>
std::optional<std::int64_t> EntryByText(const Entries& entries, const std::string& typed) {
  // Case and surrounding blanks are ignored on both sides, and empty variants are skipped. The
  // first entry, in the map's order, with a matching text wins.
  const std::string wanted = Lower(Trim(typed));
  for (const auto& [value, entry] : entries) {
    for (const auto& variant : AllTexts(TextOf(entry))) {
      if (!variant.empty() && Lower(Trim(variant)) == wanted) return value;
    }
  }
  return std::nullopt;
}

// Any number is of an enumeration's type (a host may hold values outside its
// entries, fractions included); whether the device may take it is checked apart.
std::optional<Variant> Number(const std::string& typed) {
  if (auto v = WholeNumber(typed)) return Variant(*v);
  if (auto v = RealNumber(typed)) return Variant(*v);
  return std::nullopt;
}

// A number is taken before any text, so an entry whose text is a numeral is reached only by its
// value.
Variant ReadEnumeration(Host& host, const std::string& name, const Typed& t, const std::string& typed) {
  if (auto v = Number(typed)) return *v;
  if (auto v = EntryByText(t.spec->enums, typed)) return Variant(*v);
  throw ValueError(Shown(typed) + " is no entry of " + NameAndLabel(host, name) + "; it takes " +
                   EntryList(*t.spec));
}

// Each '+'-separated part must be an entry's text, and their masks are ORed. With entries 1
// "Alarm" and 4 "Fault", "alarm + Fault" gives 5. A part that matches no entry refuses the whole
// text.
Variant ReadBits(Host& host, const std::string& name, const Typed& t, const std::string& typed) {
  if (auto v = Number(typed)) return *v;
  std::int64_t bits = 0;
  std::size_t start = 0;
  // start may reach the size itself, so a trailing '+' or an empty text still yields a last, empty
  // part to look up.
  while (start <= typed.size()) {
    auto plus = typed.find('+', start);
    if (plus == std::string::npos) plus = typed.size();
    const auto v = EntryByText(t.spec->bit_enums, typed.substr(start, plus - start));
    if (!v) {
      throw ValueError(Shown(typed) + " is no set of " + NameAndLabel(host, name) + "'s bits; it takes a number or " +
                       "entries joined by '+': " + BitList(*t.spec));
    }
    bits |= *v;
    start = plus + 1;
  }
  return Variant(bits);
}

// A fraction typed for an integer variable passes here as a double, and CheckForDevice refuses it
// later. Text variables and unknown codes keep the text exactly as typed.
Variant ReadByType(Host& host, const std::string& name, const Typed& t, const std::string& typed) {
  if (IsFloat(t.code)) {
    if (auto v = RealNumber(typed)) return Variant(*v);
    throw ValueError(Shown(typed) + " is no number; " + NameAndLabel(host, name) + " takes a number");
  }
  if (IsInteger(t.code)) {
    if (auto v = Number(typed)) return *v;
    throw ValueError(Shown(typed) + " is no number; " + NameAndLabel(host, name) + " takes a whole number");
  }
  if (t.code == hart::kEnumerated) return ReadEnumeration(host, name, t, typed);
  if (t.code == hart::kBitEnumerated) return ReadBits(host, name, t, typed);
  if (t.code == hart::kDate) {
    hart::Bytes probe;
    // PutDate is tried on a throwaway buffer only to test the text. Any result from it refuses the
    // date; on success the text itself is kept, not the bytes.
    if (hart::PutDate(typed, probe)) {
      throw ValueError(Shown(typed) + " is no date; " + NameAndLabel(host, name) + " takes YYYY-MM-DD");
    }
    return Variant(typed);
  }
  return Variant(typed);
}

std::string JsonKind(const Json& v) {
  if (v.is_boolean()) return "true or false";
  if (v.is_array()) return "a list";
  if (v.is_object()) return "an object";
  if (v.is_string()) return "a text";
  return "a number";
}

}  // namespace

std::string NameAndLabel(Host& host, const std::string& name) {
  if (!host.FindVariable(name)) return name;
  auto attrs = host.ComputeVariable(name);
  if (!attrs->label) return name;
  const std::string label = ResolveText(*attrs->label, "en");
  return label.empty() || label == name ? name : name + " (" + label + ")";
}

Variant ReadTyped(Host& host, const std::string& name, const std::string& text) {
  const Typed t = TypeOf(host, name);
  if (t.code < 0 || t.spec == nullptr) return ParseValue(text);
  return ReadByType(host, name, t, text);
}

// A JSON number fills a numeric or entry variable directly. A float variable, or a number JSON
// holds as a float, gives a double, so 5 for a float variable becomes 5.0. A string goes through
// the typed-text readers only for entry, text and date variables. A boolean, list or object, or a
// string for a numeric variable, is refused.
Variant ReadTypedJson(Host& host, const std::string& name, const Json& value) {
  if (value.is_null()) throw ValueError(NameAndLabel(host, name) + " has no value (null)");
  // Told before converting: a larger number would come out negative, and might fit.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    throw ValueError(NameAndLabel(host, name) + " holds " + value.dump() + ", larger than any value a device holds");
  }
  const Typed t = TypeOf(host, name);
  if (t.code < 0 || t.spec == nullptr) {
    if (value.is_number_integer()) return Variant(value.get<std::int64_t>());
    if (value.is_number()) return Variant(value.get<double>());
    if (value.is_string()) return Variant(value.get<std::string>());
    throw ValueError(NameAndLabel(host, name) + " holds " + JsonKind(value) + ", not a number or a text");
  }
  const bool numeric = IsFloat(t.code) || IsInteger(t.code);
  const bool entries = t.code == hart::kEnumerated || t.code == hart::kBitEnumerated;
  if (value.is_number() && (numeric || entries)) {
    if (IsFloat(t.code) || !value.is_number_integer()) return Variant(value.get<double>());
    return Variant(value.get<std::int64_t>());
  }
  if (value.is_string() && (entries || IsText(t.code) || t.code == hart::kDate)) {
    return ReadByType(host, name, t, value.get<std::string>());
  }
  const std::string wanted = numeric ? "a number" : entries ? "a number or an entry's text" : "a text";
  throw ValueError(NameAndLabel(host, name) + " takes " + wanted + ", not " + JsonKind(value) + " (" +
                   value.dump() + ")");
}

// Checks whole numbers, ranges, enumeration entries, bit masks and texts in turn, then whether the
// field encoder takes the value. The first check that fails gives the message.
std::optional<std::string> CheckForDevice(Host& host, const std::string& name, const Variant& value) {
  const Typed t = TypeOf(host, name);
  if (t.code < 0 || t.spec == nullptr) return std::nullopt;
  const std::string who = NameAndLabel(host, name);
  const bool whole_type = IsInteger(t.code) || t.code == hart::kEnumerated || t.code == hart::kBitEnumerated;
  if (whole_type && !value.IsText() && !value.IsEmpty() && value.AsDouble() != std::floor(value.AsDouble())) {
    return TraceValue(value) + " is no whole number; " + who + " takes one";
  }
  if (IsFloat(t.code) || IsInteger(t.code)) {
    if (value.IsText() || value.IsEmpty()) return who + " takes a number";
    // Several ranges may be given (index 0, 1, ...); the value must lie in one.
    std::string ranges;
    // Ranges are paired by index. A minimum with no maximum of its index is open above, and a
    // maximum alone bounds only from above. With no range at all, any value is inside. Minima {0:
    // 0, 1: 10} and maxima {0: 5, 1: 20} refuse 7, listing both ranges joined by "or".
    bool inside = t.spec->min.empty() && t.spec->max.empty();
    for (const auto& [i, low] : t.spec->min) {
      auto high = t.spec->max.find(i);
      const double v = value.AsDouble();
      const bool above = v >= low.AsDouble();
      const bool below = high == t.spec->max.end() || v <= high->second.AsDouble();
      if (above && below) inside = true;
      ranges += (ranges.empty() ? "" : " or ") + TraceValue(low) + " to " +
                (high == t.spec->max.end() ? std::string("any") : TraceValue(high->second));
    }
    for (const auto& [i, high] : t.spec->max) {
      if (t.spec->min.count(i)) continue;
      if (value.AsDouble() <= high.AsDouble()) inside = true;
      ranges += (ranges.empty() ? "" : " or ") + std::string("at most ") + TraceValue(high);
    }
    if (!inside) return TraceValue(value) + " is outside the range of " + who + ": " + ranges;
  } else if (t.code == hart::kEnumerated) {
    bool found = false;
    for (const auto& [v, entry] : t.spec->enums) found = found || v == value.AsInt();
    if (value.IsText() || !found) {
      return TraceValue(value) + " is no entry of " + who + "; it takes " + EntryList(*t.spec);
    }
  } else if (t.code == hart::kBitEnumerated) {
    // With masks 1, 2 and 8 the union is 11, so a value of 4 has a bit outside it and is refused.
    std::int64_t all = 0;
    for (const auto& [mask, entry] : t.spec->bit_enums) all |= mask;
    if (value.IsText() || (value.AsInt() & ~all) != 0) {
      return TraceValue(value) + " sets bits that " + who + " does not have; it takes " + BitList(*t.spec);
    }
  } else if (IsText(t.code)) {
    if (!value.IsText()) return who + " takes a text";
  }
  // The value is encoded into a throwaway buffer only for field types hart::Supported accepts;
  // other types skip this last check.
  const hart::FieldType field{t.code, t.size};
  if (hart::Supported(field)) {
    hart::Bytes probe;
    if (auto why = hart::EncodeValue(field, value, probe)) {
      return who + ": " + *why;
    }
  }
  return std::nullopt;
}

std::string TypeWord(int code) {
  switch (code) {
    case hart::kFloat: return "float";
    case hart::kDouble: return "double";
    case hart::kSigned: return "signed integer";
    case hart::kUnsigned: return "unsigned integer";
    case hart::kEnumerated: return "enumeration";
    case hart::kBitEnumerated: return "bit enumeration";
    case hart::kAscii: return "text";
    case hart::kPackedAscii: return "packed text";
    case hart::kDate: return "date";
    default: return "type " + std::to_string(code);
  }
}

}  // namespace host
