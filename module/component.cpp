// The component frame: the four exports through which a host finds and
// creates the module's classes.
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/stat.h>

#include "module/classes.h"
#include "module/component.h"
#include "module/data_model.h"
#include "module/kernel_information.h"
#include "module/lifetime.h"

namespace quendal::module {
namespace {

using hostmodel::Guid;

std::atomic<int> live_objects{0};

template <class Class, class Interface>
class ClassFactory final : public hostmodel::IClassFactory {
 public:
  explicit ClassFactory(const Guid& iid) : iid_(iid) {}
  std::shared_ptr<void> CreateInstance(const Guid& iid) override {
    if (!(iid == iid_)) return nullptr;
    std::shared_ptr<Interface> instance = std::make_shared<Class>();
    return instance;
  }

 private:
  Guid iid_;
};

ClassFactory<DDDataModel, hostmodel::IDDDataModel> data_model_factory{
    hostmodel::kIID_IDDDataModel};
ClassFactory<KernelInformation, hostmodel::IKernelInformation> kernel_information_factory{
    hostmodel::kIID_IKernelInformation};

std::string GuidText(const Guid& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1,
                g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4],
                g.data4[5], g.data4[6], g.data4[7]);
  return buf;
}

// Registration is a plain text file of "CLSID<TAB>class<TAB>module path"
// lines, shared by every module of the host.
std::string RegistryPath() {
  if (const char* p = std::getenv("DDHOST_CLASS_REGISTRY"); p && *p) return p;
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
    base = x;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    base = std::string(h) + "/.config";
  } else {
    return {};
  }
  return base + "/ddhost/classes";
}

std::string ModulePath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&RegistryPath), &info) == 0 || !info.dli_fname) return {};
  return info.dli_fname;
}

// Rewrites the registry without this module's classes, then with them when `add`.
std::int32_t UpdateRegistry(bool add) {
  const std::string path = RegistryPath();
  if (path.empty()) return hostmodel::kE_FAIL;
  const std::string ours[] = {GuidText(kCLSID_DDDataModel), GuidText(kCLSID_KernelInformation)};
  std::vector<std::string> kept;
  {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      bool mine = line.rfind(ours[0], 0) == 0 || line.rfind(ours[1], 0) == 0;
      if (!mine && !line.empty()) kept.push_back(line);
    }
  }
  if (add) {
    const std::string module = ModulePath();
    kept.push_back(ours[0] + "\tDDCQMV_HF3A90401.DDDataModel\t" + module);
    kept.push_back(ours[1] + "\tDDCQMV_HF3A90401.KernelInformation\t" + module);
  }
  auto slash = path.find_last_of('/');
  if (slash != std::string::npos) {
    std::string dir = path.substr(0, slash);
    for (std::size_t i = 1; i <= dir.size(); ++i) {  // create parent folders, no shell involved
      if (i == dir.size() || dir[i] == '/') {
        std::string part = dir.substr(0, i);
        (void)::mkdir(part.c_str(), 0755);
      }
    }
  }
  std::ofstream out(path, std::ios::trunc);
  if (!out) return hostmodel::kE_FAIL;
  for (const auto& line : kept) out << line << '\n';
  return out ? hostmodel::kS_OK : hostmodel::kE_FAIL;
}

}  // namespace

std::int32_t GetClassObject(const Guid* clsid, void** out) {
  if (out == nullptr || clsid == nullptr) return hostmodel::kE_FAIL;
  *out = nullptr;
  if (*clsid == kCLSID_DDDataModel) {
    *out = static_cast<hostmodel::IClassFactory*>(&data_model_factory);
  } else if (*clsid == kCLSID_KernelInformation) {
    *out = static_cast<hostmodel::IClassFactory*>(&kernel_information_factory);
  } else {
    return hostmodel::kCLASS_E_CLASSNOTAVAILABLE;
  }
  return hostmodel::kS_OK;
}

std::int32_t CanUnloadNow() { return HasLiveObjects() ? hostmodel::kS_FALSE : hostmodel::kS_OK; }
std::int32_t RegisterServer() { return UpdateRegistry(true); }
std::int32_t UnregisterServer() { return UpdateRegistry(false); }

void ObjectCreated() { ++live_objects; }
void ObjectDestroyed() { --live_objects; }
bool HasLiveObjects() { return live_objects.load() > 0; }

}  // namespace quendal::module

