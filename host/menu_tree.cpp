#include "host/menu_tree.h"

#include <set>

#include "host/localized_text.h"

namespace host {
namespace {

class TreeBuilder {
 public:
  TreeBuilder(Host& host, std::string_view lang) : host_(host), lang_(lang) {}

  Json Menu(const std::string& name) {
    auto menu = host_.ComputeMenu(name);
    Json node = Named("menu", name, menu->label);
    if (!open_.insert(name).second) {
      node["recursive"] = true;
      return node;
    }
    Json entries = Json::array();
    if (auto* list = dynamic_cast<MenuItemList*>(menu->items.get())) {
      for (const auto& p : list->paths) {
        auto* path = static_cast<RefPath*>(p.get());
        if (path->refs.empty() || !path->refs.front()) continue;
        entries.push_back(Entry(path->refs.front()->Name(), path->refs.front()->Kind()));
      }
    }
    node["entries"] = std::move(entries);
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
    node["text"] = label ? ResolveText(*label, lang_) : name;
    return node;
  }

  Host& host_;
  std::string lang_;
  std::set<std::string> open_;  // the menus on the way down to the current one
};

}  // namespace

Json MenuTree(Host& host, const std::string& root, std::string_view lang) {
  return TreeBuilder(host, lang).Menu(root);
}

}  // namespace host
