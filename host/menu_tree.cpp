/*
 * Builds a JSON menu tree by recursing from a root menu through TreeBuilder, which turns each
 * entry into a menu, variable or method node computed from the host's current values and tracks
 * the menus on the way down to cut cycles. ModuleLanguages collects the language tags of every
 * variable and menu label, and StatusWord translates the host's fixed status words from a small
 * table.
 */
#include "host/menu_tree.h"

#include <set>

#include "host/localized_text.h"
#include "host/shown_value.h"

namespace host {
namespace {

class TreeBuilder {
 public:
  TreeBuilder(Host& host, std::string_view lang, bool all) : host_(host), lang_(lang), all_(all) {}

  Json Menu(const std::string& name) {
    auto menu = host_.ComputeMenu(name);
    Json node = Named("menu", name, menu->label);
    // A menu already on the way down would recurse without end; its node keeps name and label but
    // gets no entries.
    if (!open_.insert(name).second) {
      node["recursive"] = true;
      return node;
    }
    Json entries = Json::array();
    // Only an item list yields entries; any other item form leaves the array empty, and an entry
    // whose first reference is missing is skipped.
    if (auto* list = dynamic_cast<MenuItemList*>(menu->items.get())) {
      for (const auto& p : list->paths) {
        auto* path = static_cast<RefPath*>(p.get());
        if (path->refs.empty() || !path->refs.front()) continue;
        Json entry = Entry(path->refs.front()->Name(), path->refs.front()->Kind());
        // Nodes of other kinds carry an integer kind, so this filter touches variable nodes only.
        if (!all_ && entry["kind"] == "variable" && !entry["valid"].get<bool>()) continue;
        entries.push_back(std::move(entry));
      }
    }
    node["entries"] = std::move(entries);
    // Leaving the path again lets the same menu appear under several siblings; only a true cycle
    // is cut.
    open_.erase(name);
    return node;
  }

 private:
  Json Entry(const std::string& name, ItemKind kind) {
    switch (kind) {
      case ItemKind::Menu: return Menu(name);
      case ItemKind::Variable: return Variable(name);
      case ItemKind::Method: return Method(name);
      default: return {{"kind", static_cast<int>(kind)}, {"name", name}};
    }
  }

  Json Variable(const std::string& name) {
    auto attrs = host_.ComputeVariable(name);
    auto validity = host_.ComputeVariableValidity(name);
    Json node = Named("variable", name, attrs->label);
    const auto& value = host_.GetValue(name);
    node["value"] = value.IsEmpty() ? Json(nullptr) : VariantJson(value);
    node["shown"] = value.IsEmpty() ? Json(nullptr) : Json(ShowValue(host_, name, value, lang_).Words());
    node["valid"] = validity->Validity() != 0;
    node["read"] = attrs->CanRead();
    node["write"] = attrs->CanWrite();
    return node;
  }

  Json Method(const std::string& name) {
    auto attrs = host_.ComputeMethod(name);
    auto validity = host_.ComputeMethodValidity(name);
    Json node = Named("method", name, attrs->label);
    node["valid"] = validity->Validity() != 0;
    return node;
  }

  Json Named(const char* kind, const std::string& name, const std::optional<std::string>& label) {
    Json node = {{"kind", kind}, {"name", name}};
    node["label"] = label ? Json(*label) : Json(nullptr);
    // Without a label the user reads the item's name.
    node["text"] = label ? ResolveText(*label, lang_) : name;
    return node;
  }

  Host& host_;
  std::string lang_;
  bool all_ = true;
  std::set<std::string> open_;  // the menus on the way down to the current one
};

}  // namespace

Json MenuTree(Host& host, const std::string& root, std::string_view lang, bool all) {
  return TreeBuilder(host, lang, all).Menu(root);
}

std::vector<std::string> ModuleLanguages(Host& host) {
  // Seeded with "en" so the list is never empty; the set sorts the tags and drops repeated ones.
  std::set<std::string> tags{"en"};
  for (const auto& item : host.registry().items) {
    if (!item->ref) continue;
    std::optional<std::string> label;
    if (item->ref->Kind() == ItemKind::Variable) label = host.ComputeVariable(item->name())->label;
    if (item->ref->Kind() == ItemKind::Menu) label = host.ComputeMenu(item->name())->label;
    if (!label) continue;
    for (auto& tag : LanguageTags(*label)) tags.insert(std::move(tag));
  }
  return {tags.begin(), tags.end()};
}

std::string StatusWord(const std::string& word, std::string_view lang) {
  struct Row {
    const char* en;
    const char* de;
    const char* fr;
  };
  static const Row kWords[] = {
      {"invalid", "ungültig", "non valide"},       {"read only", "nur lesen", "lecture seule"},
      {"read/write", "lesen/schreiben", "lecture/écriture"}, {"write only", "nur schreiben", "écriture seule"},
      {"no access", "kein Zugriff", "aucun accès"}, {"method", "Methode", "méthode"},
  };
  for (const auto& row : kWords) {
    if (word != row.en) continue;
    // Any language but "de" and "fr" gets the English word, and a word missing from the table is
    // returned unchanged.
    if (lang == "de") return row.de;
    if (lang == "fr") return row.fr;
    return row.en;
  }
  return word;
}

}  // namespace host
