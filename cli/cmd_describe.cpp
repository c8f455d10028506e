// ddhost describe: every item's attributes as the module computes them.
#include <iostream>

#include "cli/cli.h"
#include "host/describe.h"

namespace cli {
namespace {

// Options of one describe run. They are held by a shared_ptr that the callback captures, so CLI11
// can still fill them after the setup lambda has returned.
struct DescribeOptions {
  bool json = false;
  std::vector<std::string> items;
  std::vector<std::string> sets;
};

// Text form of the document that host::Describe returns. Each item is printed as "kind name",
// followed by its other attributes indented as JSON. The identifying keys and null attributes are
// left out, so an attribute the module does not compute prints no line. The error log lines come
// last.
void PrintText(const host::Json& doc) {
  for (const auto& item : doc["items"]) {
    std::cout << item["kind"].get<std::string>() << ' ' << item["name"].get<std::string>() << '\n';
    for (auto& [key, value] : item.items()) {
      if (key == "name" || key == "kind" || key == "item_kind" || value.is_null()) continue;
      std::cout << "  " << key << ": " << host::DumpJson(value) << '\n';
    }
  }
  for (const auto& text : doc["error_log"]) std::cout << "error log: " << text.get<std::string>() << '\n';
}

const bool registered = RegisterCommand([](CLI::App& app, GlobalOptions& options) {
  auto* cmd = app.add_subcommand(
      "describe", "Compute and show the attributes of every item (or of the items named by --item)");
  auto opts = std::make_shared<DescribeOptions>();
  cmd->add_flag("--json", opts->json, "Print one JSON document");
  cmd->add_option("--item", opts->items, "Only this item (repeatable)");
  cmd->add_option("--set", opts->sets, "Assign a host variable first: NAME=VALUE (repeatable)");
  cmd->callback([&options, opts] {
    options.exit_code = Guard([&] {
      // DeviceUse::None builds no device: describe computes items from host values only.
      auto session = OpenSession(options, DeviceUse::None);
      for (const auto& name : opts->items) {
        bool known = false;
        // A name is known if the registry holds it under any of these item kinds, each tried in
        // turn.
        for (int k : {0, 1, 2, 4, 8, 9}) {
          known = known || session.host->registry().Find(name, static_cast<hostmodel::ItemKind>(k));
        }
        if (!known) throw UsageError("unknown item: " + name);
      }
      // Names are checked before --set is applied, so an unknown item fails as bad usage before
      // any host variable changes.
      ApplySets(*session.host, opts->sets);
      if (opts->json) {
        host::PrintDescribe(*session.host, opts->items, std::cout);
      } else {
        PrintText(host::Describe(*session.host, opts->items));
      }
      return kExitOk;
    });
  });
});

}  // namespace
}  // namespace cli
