// A second device-description module, as small as a module can be: one
// variable, "greeting", whose label it computes. Built as a module file of
// its own, so that the host must find its classes through its registration.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "hostmodel/class_registry.h"
#include "hostmodel/module.h"

namespace {

using namespace hostmodel;

// These are the class ids DllGetClassObject matches and DllRegisterServer writes into the registry
// beside their names.
constexpr Guid kDataModel{0x5ec0d001, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x00, 0x01}};
constexpr Guid kKernelInformation{0x5ec0d001, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x00, 0x02}};

class DataModel final : public IDDDataModel {
 public:
  Ptr<DDVariable> ComputeVarAttrs(Kernel&, ComponentModel&, const std::string& name,
                                  Ptr<DDVariable>& obj) override {
    // Only "greeting" gets a label; any other name comes back untouched. In both cases the same
    // object that came in is returned.
    if (name == "greeting") obj->SetLabel("Hello from the second module");
    return obj;
  }
  // This adds the module's single variable: a new item whose reference names "greeting", added to
  // the model's items. The two reference lists are left as they came.
  void InitVariables(ComponentModel& model, DDRefList&, DDRefList&) override {
    auto item = model.Factory().NewVariable();
    auto ref = model.Factory().NewItemRef();
    ref->Set("greeting", ItemKind::Variable);
    item->SetRef(ref);
    model.Items()->Add(item->AsItem());
  }
  // Everything else: nothing of this kind, the object back as it came.
  Ptr<DDArray> ComputeArrayAttrs(Kernel&, ComponentModel&, const std::string&, Ptr<DDArray>& o) override { return o; }
  Ptr<DDCommand> ComputeCmdAttrs(Kernel&, ComponentModel&, const std::string&, Ptr<DDCommand>& o) override { return o; }
  Ptr<DDCollection> ComputeCollectionAttrs(Kernel&, ComponentModel&, const std::string&, Ptr<DDCollection>& o) override { return o; }
  Ptr<DDItem> ComputeEditDisplayAttrs(Kernel&, ComponentModel&, const std::string&, Ptr<DDItem>& o) override { return o; }
  Ptr<DDMenu> ComputeMenuAttrs(Kernel&, ComponentModel&, const std::string&, Ptr<DDMenu>& o) override { return o; }
  Ptr<DDMethod> ComputeMethodAttrs(Kernel&, ComponentModel&, const std::string&, Ptr<DDMethod>& o) override { return o; }
  // No validity is computed here; the method's own validity is passed through.
  VBool ComputeMethodValidity(Kernel&, ComponentModel&, const std::string&, Ptr<DDMethod>& o) override { return o->Validity(); }
  Ptr<DDItem> ComputeRefreshSpecifier(Kernel&, ComponentModel&, const std::string&, Ptr<DDItem>& o) override { return o; }
  Ptr<DDItem> ComputeUnitSpecifier(Kernel&, ComponentModel&, const std::string&, Ptr<DDItem>& o) override { return o; }
  // Computing the type goes through ComputeVarAttrs, so a type computation of "greeting" also
  // gives it its label.
  Ptr<DDVariable> ComputeVarType(Kernel& k, ComponentModel& m, const std::string& n, Ptr<DDVariable>& o) override { return ComputeVarAttrs(k, m, n, o); }
  VBool ComputeVarValidity(Kernel&, ComponentModel&, const std::string&, Ptr<DDVariable>& o) override { return o->Validity(); }
  Ptr<DDItem> ComputeWriteAsOneSpecifier(Kernel&, ComponentModel&, const std::string&, Ptr<DDItem>& o) override { return o; }
  void ExecuteMethodBody(Kernel&, ComponentModel&, const std::string&, Ptr<DDMethod>&, VBool&) override {}
  Ptr<DDAttrCollection> GetCompilerAttrs() override { return nullptr; }
  void InitArrays(ComponentModel&, DDRefList&, DDRefList&) override {}
  void InitCommands(ComponentModel&, DDRefList&, DDRefList&) override {}
  void InitCollections(ComponentModel&, DDRefList&, DDRefList&) override {}
  void InitEditDisplays(ComponentModel&, DDRefList&, DDRefList&) override {}
  void InitMenus(ComponentModel&, DDRefList&, DDRefList&) override {}
  void InitMethods(ComponentModel&, DDRefList&, DDRefList&) override {}
  void InitRelations(ComponentModel&, DDRefList&, DDRefList&) override {}
};

// DeviceName is what the host test checks. ServerName is the library file's name. The other
// strings are empty and the icons are null.
class KernelInformation final : public IKernelInformation {
 public:
  std::string DeviceName() override { return "Second module"; }
  std::string DeviceDescription() override { return {}; }
  std::string ManufacturerName() override { return {}; }
  std::string GetLocalVersion() override { return "1"; }
  std::string ServerName() override { return "second_module.so"; }
  std::string ServerPath() override { return {}; }
  std::string ExternalHelpFile() override { return {}; }
  std::shared_ptr<Picture> ManufacturerIcon() override { return nullptr; }
  std::shared_ptr<Picture> DeviceIcon() override { return nullptr; }
  std::string StdMenuEntry(std::int32_t) override { return {}; }
  std::int32_t ExtMenuEntry(std::int32_t) override { return 0; }
  void GetExtMenuDescription(std::int32_t, std::int32_t&, std::string&, std::string&) override {}
};

// Each factory serves one interface id; CreateInstance gives null for any other id and a new
// instance on every matching call. The instance is converted to Interface before it becomes a void
// pointer, so that pointer addresses the Interface part of the object.
template <class Class, class Interface>
class Factory final : public IClassFactory {
 public:
  explicit Factory(const Guid& iid) : iid_(iid) {}
  std::shared_ptr<void> CreateInstance(const Guid& iid) override {
    if (!(iid == iid_)) return nullptr;
    std::shared_ptr<Interface> instance = std::make_shared<Class>();
    return instance;
  }

 private:
  Guid iid_;
};

// Both factories are static and live as long as the library. DllGetClassObject hands out plain
// pointers to them without passing ownership.
Factory<DataModel, IDDDataModel> data_model_factory{kIID_IDDDataModel};
Factory<KernelInformation, IKernelInformation> kernel_information_factory{kIID_IKernelInformation};

}  // namespace

// C linkage and default visibility keep the exported names unmangled and visible to dlsym.
#define EXPORT extern "C" __attribute__((visibility("default")))

// The output is cleared first, so an unknown class id leaves it null and yields
// class-not-available. The second argument is not used.
EXPORT std::int32_t DllGetClassObject(const Guid* clsid, const Guid*, void** out) {
  *out = nullptr;
  if (*clsid == kDataModel) *out = static_cast<IClassFactory*>(&data_model_factory);
  if (*clsid == kKernelInformation) *out = static_cast<IClassFactory*>(&kernel_information_factory);
  return *out ? kS_OK : kCLASS_E_CLASSNOTAVAILABLE;
}
// The library always answers that it cannot be unloaded now.
EXPORT std::int32_t DllCanUnloadNow() { return kS_FALSE; }
// Appends its two classes (the test gives it a registry of its own).
EXPORT std::int32_t DllRegisterServer() {
  Dl_info info{};
  // dladdr on one of this library's own exports yields the path of the file it was loaded from.
  if (::dladdr(reinterpret_cast<void*>(&DllGetClassObject), &info) == 0) return kE_FAIL;
  // realpath makes that path absolute. If realpath fails, the name from dladdr is written as it
  // is. The buffer realpath allocates is freed once it has been copied.
  char* real = ::realpath(info.dli_fname, nullptr);
  const std::string file = real ? real : info.dli_fname;
  std::free(real);
  // Two tab-separated lines are appended (class id, name and file), one for each class. The call
  // fails if the stream cannot be opened or written.
  std::ofstream out(ClassRegistryPath(), std::ios::app);
  out << GuidText(kDataModel) << "\tSecondModule.DDDataModel\t" << file << '\n'
      << GuidText(kKernelInformation) << "\tSecondModule.KernelInformation\t" << file << '\n';
  return out ? kS_OK : kE_FAIL;
}
// There is nothing to undo; unregistering only reports success.
EXPORT std::int32_t DllUnregisterServer() { return kS_OK; }
