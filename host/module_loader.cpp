#include "host/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "module/classes.h"

namespace host {
namespace {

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
  m->data_model_ = Create<hostmodel::IDDDataModel>(get, quendal::module::kCLSID_DDDataModel,
                                                   hostmodel::kIID_IDDDataModel, "DDDataModel");
  m->kernel_information_ = Create<hostmodel::IKernelInformation>(
      get, quendal::module::kCLSID_KernelInformation, hostmodel::kIID_IKernelInformation,
      "KernelInformation");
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
