#include "host/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "hostmodel/class_registry.h"

namespace host {
namespace {

// The file a symbol of the loaded module lives in, as an absolute path.
std::string LoadedFile(void* symbol, const std::string& fallback) {
  Dl_info info{};
  std::string file = fallback;
  if (::dladdr(symbol, &info) != 0 && info.dli_fname != nullptr) file = info.dli_fname;
  if (char* real = ::realpath(file.c_str(), nullptr)) {
    file = real;
    std::free(real);
  }
  return file;
}

struct Classes {
  std::optional<hostmodel::Guid> data_model;
  std::optional<hostmodel::Guid> kernel_information;
  bool complete() const { return data_model && kernel_information; }
};

// The classes the registry lists for this module file: lines whose file is
// the loaded one, by the class name after the module's name.
Classes ReadRegistry(const std::string& registry, const std::string& module_file) {
  Classes found;
  std::ifstream in(registry);
  for (std::string line; std::getline(in, line);) {
    const auto tab1 = line.find('\t');
    const auto tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos || line.substr(tab2 + 1) != module_file) continue;
    const std::string name = line.substr(tab1 + 1, tab2 - tab1 - 1);
    const auto guid = hostmodel::ParseGuid(std::string_view(line).substr(0, tab1));
    if (!guid) continue;
    if (name.ends_with(".DDDataModel")) found.data_model = guid;
    if (name.ends_with(".KernelInformation")) found.kernel_information = guid;
  }
  return found;
}

// The module's classes as its own registration gives them: read from the
// class registry, after asking the module to register (DllRegisterServer)
// when the registry does not list them yet. Another module registering at
// the same moment may replace the file once more, so the module is asked
// again a few times.
Classes FindClasses(const LoadedModule& m, const std::string& path) {
  const std::string registry = hostmodel::ClassRegistryPath();
  if (registry.empty()) {
    throw HostError("cannot find the classes of module " + path +
                    ": no place for the class registry (set DDHOST_CLASS_REGISTRY or HOME)");
  }
  void* get = m.Symbol("DllGetClassObject");
  const std::string file = LoadedFile(get, path);
  Classes classes = ReadRegistry(registry, file);
  auto register_server = reinterpret_cast<hostmodel::DllRegisterServerFn>(m.Symbol("DllRegisterServer"));
  for (int attempt = 0; attempt < 3 && !classes.complete(); ++attempt) {
    if (register_server() != hostmodel::kS_OK) {
      throw HostError("module " + path + " could not register its classes in " + registry +
                      "; check that the folder is writable");
    }
    classes = ReadRegistry(registry, file);
  }
  if (!classes.complete()) {
    throw HostError("module " + path + " registers no DDDataModel and KernelInformation classes");
  }
  return classes;
}

template <class Interface>
std::shared_ptr<Interface> Create(hostmodel::DllGetClassObjectFn get, const hostmodel::Guid& clsid,
                                  const hostmodel::Guid& iid, const char* what) {
  void* out = nullptr;
  if (get(&clsid, &iid, &out) != hostmodel::kS_OK || out == nullptr) {
    throw HostError(std::string("the module has no class ") + what);
  }
  auto* factory = static_cast<hostmodel::IClassFactory*>(out);
  auto instance = factory->CreateInstance(iid);
  if (!instance) throw HostError(std::string("the module's class ") + what + " lacks its interface");
  return std::static_pointer_cast<Interface>(instance);
}

}  // namespace

std::unique_ptr<LoadedModule> LoadedModule::Load(const std::string& path) {
  std::unique_ptr<LoadedModule> m(new LoadedModule);
  m->path_ = path;
  m->handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (m->handle_ == nullptr) {
    const char* err = ::dlerror();
    throw HostError("cannot load module " + path + ": " + (err ? err : "unknown error"));
  }
  auto get = reinterpret_cast<hostmodel::DllGetClassObjectFn>(m->Symbol("DllGetClassObject"));
  if (get == nullptr || m->Symbol("DllCanUnloadNow") == nullptr ||
      m->Symbol("DllRegisterServer") == nullptr || m->Symbol("DllUnregisterServer") == nullptr) {
    throw HostError("not a device-description module (missing exports): " + path);
  }
  const Classes classes = FindClasses(*m, path);
  m->data_model_ = Create<hostmodel::IDDDataModel>(get, *classes.data_model,
                                                   hostmodel::kIID_IDDDataModel, "DDDataModel");
  m->kernel_information_ = Create<hostmodel::IKernelInformation>(
      get, *classes.kernel_information, hostmodel::kIID_IKernelInformation, "KernelInformation");
  return m;
}

LoadedModule::~LoadedModule() {
  data_model_.reset();
  kernel_information_.reset();
  // The module stays mapped: objects it made may still be owned by the
  // host (and their code lives in the module).
}

bool LoadedModule::CanUnloadNow() const {
  auto fn = reinterpret_cast<hostmodel::DllCanUnloadNowFn>(Symbol("DllCanUnloadNow"));
  return fn != nullptr && fn() == hostmodel::kS_OK;
}

void* LoadedModule::Symbol(const char* name) const {
  return handle_ ? ::dlsym(handle_, name) : nullptr;
}

std::string DefaultModulePath() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "../lib/DDCQMV_HF3A90401.so";
  std::string exe(buf, static_cast<std::size_t>(n));
  auto slash = exe.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : exe.substr(0, slash);
  return dir + "/../lib/DDCQMV_HF3A90401.so";
}

}  // namespace host
