// ddhost menu: the online or offline menu tree as a user reads it: online
// under the connected device's configuration, offline under a dataset's.
#include <algorithm>
#include <iostream>

#include "cli/cli.h"
#include "host/file_io.h"
#include "host/jobs.h"
#include "host/menu_tree.h"

namespace cli {
namespace {

// tree is online, offline or a menu name. file is refused with online. sets are applied after
// values are read, while device_sets go to the Job before anything is read.
struct MenuOptions {
  std::string tree;
  std::string file;
  std::vector<std::string> sets;
  std::vector<std::string> device_sets;
  std::string lang = "en";
  bool json = false;
  bool names = false;
  bool all = false;
};

// Standard menu numbers under which the module names its two roots.
constexpr int kOfflineRoot = 2;
constexpr int kOnlineRoot = 3;

// Maps the node's read and write flags to one of four status words translated into lang, e.g. read
// true and write false gives "read only".
std::string Access(const host::Json& node, const std::string& lang) {
  const bool read = node["read"].get<bool>(), write = node["write"].get<bool>();
  if (read && write) return host::StatusWord("read/write", lang);
  if (read) return host::StatusWord("read only", lang);
  if (write) return host::StatusWord("write only", lang);
  return host::StatusWord("no access", lang);
}

// Prints one node and then its entries recursively, indented two spaces per depth. The text falls
// back to the name when it is absent or empty. A kind that is missing or not a string is treated
// as "item".
void Print(const host::Json& node, int depth, const MenuOptions& o) {
  const std::string indent(static_cast<std::size_t>(2 * depth), ' ');
  const std::string name = node["name"].get<std::string>();
  std::string text = node.contains("text") ? node["text"].get<std::string>() : name;
  if (text.empty()) text = name;
  std::cout << indent << text;
  if (o.names) std::cout << " [" << name << ']';
  const std::string kind = node["kind"].is_string() ? node["kind"].get<std::string>() : "item";
  if (kind == "variable") {
    if (!node["shown"].is_null()) std::cout << " = " << node["shown"].get<std::string>();
    std::cout << "  (";
    // The invalid marker comes before the access word, e.g. "(invalid, read only)".
    if (!node["valid"].get<bool>()) std::cout << host::StatusWord("invalid", o.lang) << ", ";
    std::cout << Access(node, o.lang) << ')';
  } else if (kind == "method") {
    std::cout << "  (" << host::StatusWord("method", o.lang)
              << (node["valid"].get<bool>() ? "" : ", " + host::StatusWord("invalid", o.lang)) << ')';
  } else if (kind == "menu" && node.contains("recursive")) {
    std::cout << "  (contains itself)";
  } else if (kind == "item") {
    // Reached for a literal "item" kind or a non-string one. The raw JSON dump shows what the node
    // held, e.g. null.
    std::cout << "  (item kind " << node["kind"].dump() << ')';
  }
  std::cout << '\n';
  if (node.contains("entries")) {
    for (const auto& entry : node["entries"]) Print(entry, depth + 1, o);
  }
}

// The module names its roots as standard menus; any registered menu may be
// opened on its own.
std::string RootOf(Session& session, const std::string& tree) {
  // online and offline resolve through the module's standard menu numbers, 3 and 2. An empty name
  // means the module defines no such root. Any other word must be a registered menu.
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

// Checks run in order before any reading: the root, then lang against the module's languages (the
// error lists them), then every --set name. A typo therefore fails before an upload talks to the
// device.
int ShowMenu(const GlobalOptions& options, const MenuOptions& o) {
  Job job(options, {}, o.device_sets);
  host::Host& h = job.host();
  const std::string root = RootOf(job.session, o.tree);
  const auto languages = host::ModuleLanguages(h);
  if (std::find(languages.begin(), languages.end(), o.lang) == languages.end()) {
    std::string list;
    for (const auto& l : languages) list += (list.empty() ? "" : ", ") + l;
    throw UsageError("--lang " + o.lang + ": the module's texts are in " + list);
  }
  for (const auto& s : o.sets) {
    const auto name = SplitAssignment(s).first;
    if (!h.FindVariable(name)) throw UsageError("unknown variable in --set: " + name);
  }
  if (!o.file.empty() && o.tree == "online") throw UsageError("menu online reads the device; a FILE goes with menu offline");
  if (o.tree == "online") {
    // The device's configuration, read as an upload does (whose post-read
    // actions write, so the audit trail is kept).
    job.Audit("menu online");
    // Tables are skipped because the tree shows values only. The audit bracket around the upload
    // records whatever its post-read actions write.
    host::UploadDataset(*job.jobs, {.tables = false, .job = "menu online"});
    job.FlushTrace(false);
    job.EndAudit();
  } else if (!o.file.empty()) {
    // An offline FILE replaces the host's values and forces loc_isOnline to 0. Without a FILE,
    // offline shows the host's current values.
    host::LoadDataset(h, host::ReadFileWhole(o.file), "'" + o.file + "'");
    h.SetValue("loc_isOnline", host::Variant(std::int64_t{0}));
  }
  // Applied after loading so that --set overrides values from the device or the file.
  ApplySets(h, o.sets);
  // The last argument, from --all, also includes variables the module marks invalid.
  auto tree = host::MenuTree(h, root, o.lang, o.all);
  if (o.json) {
    PrintJson(tree);
  } else {
    Print(tree, 0, o);
  }
  return kExitOk;
}

const bool registered = RegisterCommand([](CLI::App& app, GlobalOptions& options) {
  auto* cmd = app.add_subcommand(
      "menu",
      "Show a menu tree with labels, values, units and handling: online under the connected device's "
      "configuration (read first), offline under a dataset's (FILE) or the host's values");
  auto opts = std::make_shared<MenuOptions>();
  cmd->add_option("tree", opts->tree, "Which tree: online, offline, or the name of any menu")->required();
  cmd->add_option("FILE", opts->file, "offline: a dataset (as upload makes it) whose values the tree shows");
  cmd->add_option("--set", opts->sets, "Assign a host variable after reading the values: NAME=VALUE (repeatable)");
  cmd->add_option("--device-set", opts->device_sets,
                  "Assign a parameter of the simulated device first: NAME=VALUE (repeatable)");
  cmd->add_option("--lang", opts->lang, "Language of the texts: one of the module's languages (en, de, ...)")
      ->capture_default_str();
  cmd->add_flag("--json", opts->json, "Print the tree as one JSON document");
  cmd->add_flag("--names", opts->names, "Show each item's name after its text");
  cmd->add_flag("--all", opts->all, "Also show the variables the module shows as invalid");
  cmd->callback([&options, opts] {
    // Guard receives the json flag, unlike the other commands here.
    options.exit_code = Guard([&] { return ShowMenu(options, *opts); }, opts->json);
  });
});

}  // namespace
}  // namespace cli
