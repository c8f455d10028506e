// The component frame: the four exports through which a host finds and
// creates the module's classes.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hostmodel/class_registry.h"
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

// The loaded module file, as an absolute path, so that a host finds the
// classes of the very file it loaded.
std::string ModulePath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&GetClassObject), &info) == 0 || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  if (char* real = ::realpath(info.dli_fname, nullptr)) {
    path = real;
    std::free(real);
  }
  return path;
}

// Creates the folders above the registry file, no shell involved.
void MakeParentFolders(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return;
  const std::string dir = path.substr(0, slash);
  for (std::size_t i = 1; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') (void)::mkdir(dir.substr(0, i).c_str(), 0755);
  }
}

// A registry line is a class identifier, a class name and a module path; a
// line longer than this, or a file of more lines, is no registry of ours and
// is left as it is rather than read without end.
constexpr std::size_t kMaxRegistryLine = 8192;
constexpr std::size_t kMaxRegistryLines = 100000;

// The registry's lines; a missing file has none. False when the file cannot
// be read or is no registry.
bool ReadRegistryLines(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
  }
  std::string line;
  for (char c; in.get(c);) {
    if (c == '\n') {
      if (lines.size() >= kMaxRegistryLines) return false;
      lines.push_back(std::move(line));
      line.clear();
    } else if (line.size() >= kMaxRegistryLine) {
      return false;
    } else {
      line += c;
    }
  }
  if (!in.eof()) return false;  // a folder, or a read error
  if (!line.empty()) lines.push_back(std::move(line));
  return true;
}

// Rewrites the registry without this module's classes, then with them when
// `add`. Hosts and other modules share the file: the rewrite holds a lock
// beside it, and the new contents replace the old whole, so a reader never
// sees a half-written file.
std::int32_t UpdateRegistry(bool add) {
  const std::string path = hostmodel::ClassRegistryPath();
  if (path.empty()) return hostmodel::kE_FAIL;
  MakeParentFolders(path);
  const int lock = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0) return hostmodel::kE_FAIL;
  (void)::flock(lock, LOCK_EX);
  const std::string ours[] = {hostmodel::GuidText(kCLSID_DDDataModel),
                              hostmodel::GuidText(kCLSID_KernelInformation)};
  std::vector<std::string> kept;
  if (!ReadRegistryLines(path, kept)) {
    ::close(lock);
    return hostmodel::kE_FAIL;
  }
  std::erase_if(kept, [&](const std::string& line) {
    return line.empty() || line.rfind(ours[0], 0) == 0 || line.rfind(ours[1], 0) == 0;
  });
  if (add) {
    const std::string module = ModulePath();
    kept.push_back(ours[0] + "\tDDCQMV_HF3A90401.DDDataModel\t" + module);
    kept.push_back(ours[1] + "\tDDCQMV_HF3A90401.KernelInformation\t" + module);
  }
  const std::string temporary = path + ".tmp";
  bool written = false;
  {
    std::ofstream out(temporary, std::ios::trunc);
    for (const auto& line : kept) out << line << '\n';
    out.flush();
    written = static_cast<bool>(out);
  }
  written = written && std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!written) std::remove(temporary.c_str());
  ::close(lock);  // releases the lock
  return written ? hostmodel::kS_OK : hostmodel::kE_FAIL;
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

