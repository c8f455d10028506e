// ddhost info: the identity the module reports.
#include <iostream>

#include "cli/cli.h"
#include "host/describe.h"

namespace cli {
namespace {

// An icon reduced to its size and colour depth, or null when the module gives no picture.
host::Json IconJson(const std::shared_ptr<hostmodel::Picture>& p) {
  if (!p) return nullptr;
  return {{"width", p->width}, {"height", p->height}, {"bits_per_pixel", p->bits_per_pixel}};
}

// Standard menu entries for ids -1 to 13 and extended entries 0 to 2, each keyed by its id written
// as a string.
host::Json InfoJson(hostmodel::IKernelInformation& ki) {
  host::Json std_menus = host::Json::object();
  for (int id = -1; id <= 13; ++id) std_menus[std::to_string(id)] = ki.StdMenuEntry(id);
  host::Json ext = host::Json::object();
  for (int i = 0; i <= 2; ++i) ext[std::to_string(i)] = ki.ExtMenuEntry(i);
  return {{"device_name", ki.DeviceName()},
          {"device_description", ki.DeviceDescription()},
          {"manufacturer", ki.ManufacturerName()},
          {"local_version", ki.GetLocalVersion()},
          {"server_name", ki.ServerName()},
          {"server_path", ki.ServerPath()},
          {"external_help_file", ki.ExternalHelpFile()},
          {"std_menus", std_menus},
          {"ext_menu_entries", ext},
          {"icons",
           {{"manufacturer", IconJson(ki.ManufacturerIcon())},
            {"device", IconJson(ki.DeviceIcon())}}}};
}

const bool registered = RegisterCommand([](CLI::App& app, GlobalOptions& options) {
  auto* cmd = app.add_subcommand("info", "Show the identity the module reports (name, version, icons, standard menus)");
  auto json = std::make_shared<bool>(false);
  cmd->add_flag("--json", *json, "Print one JSON document");
  cmd->callback([&options, json] {
    options.exit_code = Guard([&] {
      // Info builds no session: it loads the module only, with no host or device. An empty
      // --module means the default path.
      std::string path = options.module_path.empty() ? host::DefaultModulePath() : options.module_path;
      std::unique_ptr<host::LoadedModule> module;
      try {
        module = host::LoadedModule::Load(path);
      } catch (const host::HostError& e) {
        throw JobError(e.what());
      }
      auto info = InfoJson(module->kernel_information());
      if (*json) {
        // JSON is printed indented with dump(2), written straight to standard output rather than
        // through PrintJson.
        std::cout << info.dump(2) << '\n';
        return kExitOk;
      }
      std::cout << "Device:        " << info["device_name"].get<std::string>() << '\n'
                << "Description:   " << info["device_description"].get<std::string>() << '\n'
                << "Manufacturer:  " << info["manufacturer"].get<std::string>() << '\n'
                << "Version:       " << info["local_version"].get<std::string>() << '\n'
                << "Module:        " << info["server_path"].get<std::string>() << '/'
                << info["server_name"].get<std::string>() << '\n'
                << "Standard menus:\n";
      // The text form lists only the standard menus whose entries are not empty; extended entries,
      // the external help file and the icons appear only in JSON.
      for (auto& [id, menu] : info["std_menus"].items()) {
        if (!menu.get<std::string>().empty()) std::cout << "  " << id << ": " << menu.get<std::string>() << '\n';
      }
      return kExitOk;
    });
  });
});

}  // namespace
}  // namespace cli
