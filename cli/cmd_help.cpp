// ddhost help NAME and ddhost list: what an item is, in the user's
// language, found by its name or its label.
#include <iostream>

#include "cli/cli.h"
#include "host/describe.h"
#include "host/item_lookup.h"
#include "host/localized_text.h"
#include "host/typed_value.h"

namespace cli {
namespace {

// Options of help and list. `name` is used only by help; `kind`, `match` and `json` only by list
// (help registers no --json). `lang` defaults to English.
struct HelpOptions {
  std::string name;
  std::string kind = "variables";
  std::string match;
  std::string lang = "en";
  std::vector<std::string> sets;
  bool json = false;
};

// Kinds that help searches for a name or label.
const std::vector<hostmodel::ItemKind> kNamedKinds = {hostmodel::ItemKind::Variable, hostmodel::ItemKind::Method,
                                                      hostmodel::ItemKind::Menu};

// Kinds outside these three print as "item".
std::string KindName(hostmodel::ItemKind kind) {
  switch (kind) {
    case hostmodel::ItemKind::Variable: return "variable";
    case hostmodel::ItemKind::Method: return "method";
    case hostmodel::ItemKind::Menu: return "menu";
    default: return "item";
  }
}

void Field(const std::string& key, const std::string& value) {
  // The key is padded to 10 columns; a key of 10 or more characters gets one space. For example,
  // "type:" (5 characters) gets 5 spaces. An empty value prints no line, so absent attributes
  // leave no trace.
  if (!value.empty()) std::cout << "  " << key << std::string(key.size() < 10 ? 10 - key.size() : 1, ' ') << value << '\n';
}

void HelpOnVariable(host::Host& h, const std::string& name, const std::string& lang) {
  auto attrs = h.ComputeVariable(name);
  auto validity = h.ComputeVariableValidity(name);
  std::cout << name << " \u2014 " << host::ResolveText(attrs->label.value_or(""), lang) << '\n';
  if (attrs->help) std::cout << "  " << host::ResolveText(*attrs->help, lang) << '\n';
  // Type, limits and entries are printed only when the variable's spec is a TypeSpec with a type
  // code.
  if (auto* spec = dynamic_cast<host::TypeSpec*>(attrs->spec.get()); spec && spec->code) {
    std::string type = host::TypeWord(*spec->code);
    if (spec->size) type += ", " + std::to_string(*spec->size) + " byte" + (*spec->size == 1 ? "" : "s");
    Field("type:", type);
    std::string limits;
    // Each minimum is paired with the maximum of the same index; a minimum with no maximum shows
    // "?". Example: min {0: 0} and max {0: 100} give "0 to 100".
    for (const auto& [i, lo] : spec->min) {
      auto hi = spec->max.find(i);
      limits += (limits.empty() ? "" : "; ") + lo.AsText() + " to " + (hi != spec->max.end() ? hi->second.AsText() : "?");
    }
    // When only maxima exist, the first one is shown as "at most".
    if (limits.empty() && !spec->max.empty()) limits = "at most " + spec->max.begin()->second.AsText();
    Field("limits:", limits);
    std::string entries;
    for (const auto& [value, entry] : spec->enums) {
      entries += (entries.empty() ? "" : ", ") + std::to_string(value) + " " + host::ResolveText(entry->Description(), lang);
    }
    Field("entries:", entries);
  }
  Field("unit:", attrs->constant_unit.value_or(""));
  std::string access = attrs->CanRead() && attrs->CanWrite() ? "read/write" : attrs->CanRead() ? "read only"
                       : attrs->CanWrite() ? "write only" : "no access";
  // A validity that computes to false adds the note, whatever the access is.
  if (validity && validity->Validity() == hostmodel::kFalse) access += ", not used under the current values";
  Field("access:", access);
}

int Help(GlobalOptions& options, const HelpOptions& o) {
  // Opens with the default DeviceUse::Connect, so help sets up the device named by --device,
  // unlike describe.
  auto session = OpenSession(options);
  host::Host& h = *session.host;
  ApplySets(h, o.sets);
  const auto items = host::ListItems(h, kNamedKinds, o.lang);
  const auto found = host::FindItem(items, o.name, "item");
  // Any lookup result other than Found is bad usage, with FindItem's message.
  if (found.result != host::Lookup::Result::Found) throw UsageError(found.message);
  // The entry is looked up again by the found name to learn its kind and label.
  const auto it = std::find_if(items.begin(), items.end(), [&](const auto& e) { return e.name == found.name; });
  if (it->kind == hostmodel::ItemKind::Variable) {
    HelpOnVariable(h, found.name, o.lang);
  } else {
    std::cout << found.name << " \u2014 " << it->label << '\n';
    Field("kind:", KindName(it->kind));
    if (it->kind == hostmodel::ItemKind::Method) {
      auto m = h.ComputeMethod(found.name);
      if (m && m->help) std::cout << "  " << host::ResolveText(*m->help, o.lang) << '\n';
    }
  }
  return kExitOk;
}

// List opens with the default DeviceUse::Connect and applies no --set.
int List(GlobalOptions& options, const HelpOptions& o) {
  auto session = OpenSession(options);
  host::Host& h = *session.host;
  std::vector<hostmodel::ItemKind> kinds;
  // CLI11 allows only the three kind words, so any other value here means menus.
  if (o.kind == "variables") kinds = {hostmodel::ItemKind::Variable};
  else if (o.kind == "methods") kinds = {hostmodel::ItemKind::Method};
  else kinds = {hostmodel::ItemKind::Menu};
  host::Json out = host::Json::array();
  for (const auto& e : host::ListItems(h, kinds, o.lang)) {
    if (!o.match.empty()) {
      // Lowercasing goes byte by byte and affects ASCII letters only. An entry matches on its name
      // or on any of its labels.
      const auto lower = [](std::string s) {
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
      };
      bool hit = lower(e.name).find(lower(o.match)) != std::string::npos;
      for (const auto& l : e.labels) hit = hit || lower(l).find(lower(o.match)) != std::string::npos;
      if (!hit) continue;
    }
    if (o.json) {
      out.push_back({{"name", e.name}, {"kind", KindName(e.kind)}, {"label", e.label}});
    } else {
      std::cout << e.name << (e.label.empty() ? "" : "  " + e.label) << '\n';
    }
  }
  // With --json the entries are collected during the loop and printed afterwards as one {"items":
  // [...]} document on standard output.
  if (o.json) std::cout << host::Json{{"items", out}}.dump() << '\n';
  return kExitOk;
}

const bool registered = RegisterCommand([](CLI::App& app, GlobalOptions& options) {
  auto help_opts = std::make_shared<HelpOptions>();
  auto* help = app.add_subcommand(
      "help", "What a variable, method or menu is: label, help text, type, limits, unit, entries, and whether it "
              "is read only or not used under the current values; NAME may be its label in any language");
  help->add_option("NAME", help_opts->name, "Name or label")->required();
  help->add_option("--lang", help_opts->lang, "Language of the texts")->capture_default_str();
  help->add_option("--set", help_opts->sets, "Assign a host variable first: NAME=VALUE (repeatable)");
  // Help and list are guarded without the JSON flag, so a failure prints only its line on standard
  // error.
  help->callback([&options, help_opts] { options.exit_code = Guard([&] { return Help(options, *help_opts); }); });

  auto list_opts = std::make_shared<HelpOptions>();
  auto* list = app.add_subcommand("list", "List the module's variables, methods or menus with their labels");
  list->add_option("KIND", list_opts->kind, "variables (default), methods or menus")
      ->check(CLI::IsMember({"variables", "methods", "menus"}));
  list->add_option("--match", list_opts->match, "Only those whose name or label contains TEXT (any case)");
  list->add_option("--lang", list_opts->lang, "Language of the labels")->capture_default_str();
  list->add_flag("--json", list_opts->json, "Print one JSON document");
  list->callback([&options, list_opts] { options.exit_code = Guard([&] { return List(options, *list_opts); }); });
});

}  // namespace
}  // namespace cli
