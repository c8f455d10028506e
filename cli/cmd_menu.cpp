// ddhost menu: the online or offline menu tree as a user reads it.
#include <iostream>

#include "cli/cli.h"
#include "host/menu_tree.h"

namespace cli {
namespace {

struct MenuOptions {
  std::string tree;
  std::vector<std::string> sets;
  std::string lang = "en";
  bool json = false;
  bool names = false;
};

// Standard menu numbers under which the module names its two roots.
constexpr int kOfflineRoot = 2;
constexpr int kOnlineRoot = 3;

std::string Access(const host::Json& node) {
  const bool read = node["read"].get<bool>(), write = node["write"].get<bool>();
  if (read && write) return "read/write";
  if (read) return "read only";
  if (write) return "write only";
  return "no access";
}

void Print(const host::Json& node, int depth, bool names) {
  const std::string indent(static_cast<std::size_t>(2 * depth), ' ');
  const std::string name = node["name"].get<std::string>();
  std::string text = node.contains("text") ? node["text"].get<std::string>() : name;
  if (text.empty()) text = name;
  std::cout << indent << text;
  if (names) std::cout << " [" << name << ']';
  const std::string kind = node["kind"].is_string() ? node["kind"].get<std::string>() : "item";
  if (kind == "variable") {
    if (!node["value"].is_null()) std::cout << " = " << node["value"].dump();
    std::cout << "  (" << (node["valid"].get<bool>() ? "valid" : "invalid") << ", " << Access(node)
              << ')';
  } else if (kind == "method") {
    std::cout << "  (method" << (node["valid"].get<bool>() ? "" : ", invalid") << ')';
  } else if (kind == "menu" && node.contains("recursive")) {
    std::cout << "  (contains itself)";
  } else if (kind == "item") {
    std::cout << "  (item kind " << node["kind"].dump() << ')';
  }
  std::cout << '\n';
  if (node.contains("entries")) {
    for (const auto& entry : node["entries"]) Print(entry, depth + 1, names);
  }
}

// The module names its roots as standard menus; any registered menu may be
// opened on its own.
std::string RootOf(Session& session, const std::string& tree) {
  if (tree == "online" || tree == "offline") {
    const int id = tree == "online" ? kOnlineRoot : kOfflineRoot;
    std::string root = session.module->kernel_information().StdMenuEntry(id);
    if (root.empty()) throw JobError("the module names no " + tree + " root menu");
    return root;
  }
  if (!session.host->registry().Find(tree, hostmodel::ItemKind::Menu)) {
    throw UsageError("not online, offline or a menu: " + tree);
  }
  return tree;
}

bool IsLanguageTag(const std::string& s) {
  return s.size() == 2 && s[0] >= 'a' && s[0] <= 'z' && s[1] >= 'a' && s[1] <= 'z';
}

const bool registered = RegisterCommand([](CLI::App& app, GlobalOptions& options) {
  auto* cmd = app.add_subcommand("menu", "Show the online or offline menu tree with labels, validity and handling");
  auto opts = std::make_shared<MenuOptions>();
  cmd->add_option("tree", opts->tree, "Which tree: online, offline, or the name of any menu")
      ->required();
  cmd->add_option("--set", opts->sets, "Assign a host variable first: NAME=VALUE (repeatable)");
  cmd->add_option("--lang", opts->lang, "Language of the texts: en, de, fr, es, it, kt, ...")
      ->capture_default_str();
  cmd->add_flag("--json", opts->json, "Print the tree as one JSON document");
  cmd->add_flag("--names", opts->names, "Show each item's name after its text");
  cmd->callback([&options, opts] {
    options.exit_code = Guard([&] {
      if (!IsLanguageTag(opts->lang)) throw UsageError("--lang takes a two-letter tag, got '" + opts->lang + "'");
      auto session = OpenSession(options);
      const std::string root = RootOf(session, opts->tree);
      ApplySets(*session.host, opts->sets);
      auto tree = host::MenuTree(*session.host, root, opts->lang);
      if (opts->json) {
        std::cout << tree.dump() << '\n';
      } else {
        Print(tree, 0, opts->names);
      }
      return kExitOk;
    });
  });
});

}  // namespace
}  // namespace cli
