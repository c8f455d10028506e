/*
 * Answers the host's questions about the module: fixed identity and version strings, the folder of
 * the loaded library, two icons read from embedded resources, and the names of the menus that fill
 * standard host menu roles. Instances count themselves in the module's live-object count.
 */
#include "module/kernel_information.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>

#include "module/lifetime.h"
#include "resources/resources.h"

namespace quendal::module {
namespace {

// Group ids that FindResource maps to the embedded manufacturer and device icons; changing one
// side means changing both.
constexpr int kManufacturerIconGroup = 100;
constexpr int kDeviceIconGroup = 101;

}  // namespace

KernelInformation::KernelInformation() { ObjectCreated(); }
KernelInformation::~KernelInformation() { ObjectDestroyed(); }

std::string KernelInformation::DeviceName() { return "Display / Quendal / Tolvar / FW 1.03.zz"; }
std::string KernelInformation::DeviceDescription() { return "Process Display"; }
std::string KernelInformation::ManufacturerName() { return "Velmora"; }
// The leading blank is part of the text hosts compare.
std::string KernelInformation::GetLocalVersion() { return " 1.4.188.38"; }
std::string KernelInformation::ServerName() { return "DDCQMV_HF3A90401.dll"; }

// The folder of the loaded module file, not of the host's executable; asked
// anew on every read.
std::string KernelInformation::ServerPath() {
  // dladdr is asked about FindResource, a function inside this library, so the file it names is
  // the library and not the host executable; a failure gives an empty path.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&resources::FindResource), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  std::string path = info.dli_fname;
  // If realpath fails, the name dladdr reported is used as it stands.
  if (char* real = ::realpath(info.dli_fname, nullptr)) {
    path = real;
    std::free(real);
  }
  // For example /opt/m/lib.so gives /opt/m, /lib.so gives / and a bare lib.so gives the current
  // folder.
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string KernelInformation::ExternalHelpFile() { return {}; }

std::shared_ptr<hostmodel::Picture> KernelInformation::ManufacturerIcon() {
  return resources::LoadIcon(kManufacturerIconGroup);
}

std::shared_ptr<hostmodel::Picture> KernelInformation::DeviceIcon() {
  return resources::LoadIcon(kDeviceIconGroup);
}

std::string KernelInformation::StdMenuEntry(std::int32_t menu_id) {
  // Ids without a case here, such as 6 or 10, get an empty name.
  switch (menu_id) {
    case 1: return "upload_variables";
    case 2: return "root_menu_offline";
    case 3: return "root_menu_online";
    case 4: return "observe_menu";
    case 5: return "trend_menu";
    case 9: return "diagnosis_menu";
    case 11: return "simulation_menu";
    default: return {};
  }
}

// Reports zero extra menu entries for every index.
std::int32_t KernelInformation::ExtMenuEntry(std::int32_t) { return 0; }

// No extra menu entries: the caller's arguments stay as they were.
void KernelInformation::GetExtMenuDescription(std::int32_t, std::int32_t&, std::string&,
                                              std::string&) {}

}  // namespace quendal::module
