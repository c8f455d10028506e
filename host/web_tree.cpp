/*
 * Turns the menu tree that MenuTree builds into the JSON the web page draws, and describes single
 * variables for it. Convert walks the builder's nodes recursively: it replaces each variable node
 * with the node PageVariable builds from the host, copies method nodes, and drops nodes of any
 * other kind. PageVariable asks the host for the variable's computed attributes, its validity and
 * its current value, and TypeJson turns the type spec into the page's kind, limits, length and
 * entries. DisplayText gives a value in its reading form; PageVariable uses it, and it is also
 * exported.
 */
#include "host/web_tree.h"

#include "hart/data.h"
#include "host/localized_text.h"
#include "host/menu_tree.h"
#include "host/shown_value.h"
#include "host/web_api.h"

namespace host {
namespace {

// Maps a HART type code to the page's kind name; any code not listed here also yields "string".
const char* KindOf(int code) {
  switch (code) {
    case hart::kFloat:
    case hart::kDouble: return "float";
    case hart::kSigned:
    case hart::kUnsigned: return "integer";
    case hart::kEnumerated: return "enumeration";
    case hart::kBitEnumerated: return "bit_enumeration";
    case hart::kAscii:
    case hart::kPackedAscii: return "string";
    case hart::kDate: return "date";
    default: return "string";
  }
}

// Only the limit stored under key 0 is reported and other keys are ignored; a missing or empty one
// becomes JSON null, meaning no bound.
Json Limit(const std::map<std::int32_t, Variant>& limits) {
  auto it = limits.find(0);
  return it == limits.end() || it->second.IsEmpty() ? Json(nullptr) : VariantJson(it->second);
}

// Starts from a default in which every field is present (null limits and length, empty entries),
// so the result has the same shape for every variable; with no TypeSpec or no type code that
// default is returned as it is.
Json TypeJson(const Variable& attrs, const std::string& lang) {
  Json type = {{"kind", "string"}, {"min", nullptr}, {"max", nullptr}, {"length", nullptr}, {"entries", Json::array()}};
  auto* spec = dynamic_cast<TypeSpec*>(attrs.spec.get());
  if (!spec || !spec->code) return type;
  const int code = *spec->code;
  type["kind"] = KindOf(code);
  // Limits are filled only for the numeric codes; for every other kind min and max stay null.
  if (code == hart::kFloat || code == hart::kDouble || code == hart::kSigned || code == hart::kUnsigned) {
    type["min"] = Limit(spec->min);
    type["max"] = Limit(spec->max);
  }
  if (code == hart::kAscii && spec->size) type["length"] = *spec->size;
  // Packed ASCII holds four characters in three bytes, so the character length is size*4/3 in
  // integer arithmetic: a size of 24 gives 32, a size of 10 gives 13.
  if (code == hart::kPackedAscii && spec->size) type["length"] = *spec->size * 4 / 3;
  if (code == hart::kEnumerated) {
    for (const auto& [value, entry] : spec->enums) {
      // An entry with no object is still listed, with empty text, so every value in the spec
      // appears.
      type["entries"].push_back({{"value", value}, {"text", entry ? ResolveText(entry->Description(), lang) : ""}});
    }
  }
  if (code == hart::kBitEnumerated) {
    for (const auto& [mask, entry] : spec->bit_enums) {
      // A bit-enum entry that is not a BitEnumValue is kept with empty text rather than dropped.
      auto* own = dynamic_cast<BitEnumValue*>(entry.get());
      type["entries"].push_back({{"value", mask}, {"text", own ? ResolveText(own->description.value_or(""), lang) : ""}});
    }
  }
  return type;
}

// The builder's tree with its variables in the page's form.
Json Convert(Host& host, const Json& node, const std::string& lang) {
  // A node without a string "kind" gets "" and so falls through to the null return below.
  const std::string kind = node["kind"].is_string() ? node["kind"].get<std::string>() : "";
  // Variables are rebuilt from the host rather than copied from the builder's node, so value,
  // validity and type are read at the time of conversion.
  if (kind == "variable") return PageVariable(host, node["name"].get<std::string>(), lang);
  if (kind == "method") {
    return {{"kind", "method"}, {"name", node["name"]}, {"text", node["text"]}, {"valid", node["valid"]}};
  }
  // Null marks a node of unknown kind; the loop below skips nulls, so such nodes vanish from their
  // menu's entries.
  if (kind != "menu") return nullptr;
  Json out = {{"kind", "menu"}, {"name", node["name"]}, {"text", node["text"]}, {"entries", Json::array()}};
  // A menu without "entries" still gets an empty array.
  if (node.contains("entries")) {
    for (const auto& entry : node["entries"]) {
      Json converted = Convert(host, entry, lang);
      if (!converted.is_null()) out["entries"].push_back(std::move(converted));
    }
  }
  return out;
}

}  // namespace

// Precedence: an empty value gives "", a text value is returned unchanged, and otherwise the shown
// value's description wins, then its value if that is a string, then its formatted text.
std::string DisplayText(Host& host, const std::string& name, const Variant& value, const std::string& lang) {
  if (value.IsEmpty()) return "";
  if (value.IsText()) return value.AsText();
  const ShownValue shown = ShowValue(host, name, value, lang);
  if (shown.description) return *shown.description;
  if (shown.value.is_string()) return shown.value.get<std::string>();
  return shown.text;
}

Json PageVariable(Host& host, const std::string& name, const std::string& lang) {
  auto attrs = host.ComputeVariable(name);
  auto validity = host.ComputeVariableValidity(name);
  const Variant value = host.GetValue(name);
  // For a secret value both "value" and "display" are blanked, while text, unit, type and validity
  // are still reported.
  const bool secret = IsSecretValue(name);
  const ShownValue shown = ShowValue(host, name, value, lang);
  Json node = {{"kind", "variable"}, {"name", name}};
  node["text"] = attrs->label ? ResolveText(*attrs->label, lang) : name;
  // A label that resolves to empty text falls back to the name, just as a missing label does.
  if (node["text"].get<std::string>().empty()) node["text"] = name;
  node["help"] = attrs->help ? ResolveText(*attrs->help, lang) : "";
  node["value"] = secret || value.IsEmpty() ? Json(nullptr) : VariantJson(value);
  node["display"] = secret ? "" : DisplayText(host, name, value, lang);
  // An empty unit is reported as null, the same as no unit.
  node["unit"] = shown.unit && !shown.unit->empty() ? Json(*shown.unit) : Json(nullptr);
  node["read_only"] = !attrs->CanWrite();
  node["valid"] = validity->Validity() != 0;
  node["type"] = TypeJson(*attrs, lang);
  return node;
}

// The result is null when the root node's kind is none of menu, method or variable.
Json PageMenu(Host& host, const std::string& root, const std::string& lang) {
  return Convert(host, MenuTree(host, root, lang, true), lang);
}

}  // namespace host
