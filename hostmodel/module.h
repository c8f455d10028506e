/*
 * Declares what a device-description module provides to a host and how the host reaches it. A
 * module exports four plain functions; DllGetClassObject takes a class id and an interface id and
 * hands out an IClassFactory, and the factory's CreateInstance yields the object through the
 * interface the host asked for. IDDDataModel's Init calls take the model and two reference lists.
 * Its Compute calls take a kernel, the model, an item name and an object pointer, and return an
 * object of that item's kind. IKernelInformation answers descriptive questions about the device
 * and the module.
 */
#pragma once
// The two interfaces a device-description module implements for the host,
// and the minimal component layer through which a host finds them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostmodel/kernel.h"

namespace hostmodel {

// A 128-bit class or interface identifier.
struct Guid {
  // The fields follow the layout GuidText prints: data1 as 8 hex digits, data2 and data3 as 4
  // each, and data4 as 8 two-digit pairs.
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::array<std::uint8_t, 8> data4;
  // The defaulted comparison checks every field, with data4 compared element by element, so two
  // ids are equal only when all 16 bytes match.
  friend bool operator==(const Guid&, const Guid&) = default;
};

// An empty, module-made collection (what GetCompilerAttrs hands out).
class DDAttrCollection {
 public:
  // A count of the collection's entries.
  virtual ~DDAttrCollection() = default;
  virtual std::int32_t Count() const = 0;
};

class IDDDataModel {
 public:
  virtual ~IDDDataModel() = default;
  // obj is passed by non-const reference, so a Compute call can replace the caller's pointer as
  // well as return one.
  virtual Ptr<DDArray> ComputeArrayAttrs(Kernel& kernel, ComponentModel& model,
                                         const std::string& name, Ptr<DDArray>& obj) = 0;
  virtual Ptr<DDCommand> ComputeCmdAttrs(Kernel& kernel, ComponentModel& model,
                                         const std::string& name, Ptr<DDCommand>& obj) = 0;
  virtual Ptr<DDCollection> ComputeCollectionAttrs(Kernel& kernel, ComponentModel& model,
                                                   const std::string& name,
                                                   Ptr<DDCollection>& obj) = 0;
  virtual Ptr<DDItem> ComputeEditDisplayAttrs(Kernel& kernel, ComponentModel& model,
                                              const std::string& name, Ptr<DDItem>& obj) = 0;
  virtual Ptr<DDMenu> ComputeMenuAttrs(Kernel& kernel, ComponentModel& model,
                                       const std::string& name, Ptr<DDMenu>& obj) = 0;
  virtual Ptr<DDMethod> ComputeMethodAttrs(Kernel& kernel, ComponentModel& model,
                                           const std::string& name, Ptr<DDMethod>& obj) = 0;
  // The validity calls return a VBool instead of an object.
  virtual VBool ComputeMethodValidity(Kernel& kernel, ComponentModel& model,
                                      const std::string& name, Ptr<DDMethod>& obj) = 0;
  virtual Ptr<DDItem> ComputeRefreshSpecifier(Kernel& kernel, ComponentModel& model,
                                              const std::string& name, Ptr<DDItem>& obj) = 0;
  virtual Ptr<DDItem> ComputeUnitSpecifier(Kernel& kernel, ComponentModel& model,
                                           const std::string& name, Ptr<DDItem>& obj) = 0;
  virtual Ptr<DDVariable> ComputeVarAttrs(Kernel& kernel, ComponentModel& model,
                                          const std::string& name, Ptr<DDVariable>& obj) = 0;
  virtual Ptr<DDVariable> ComputeVarType(Kernel& kernel, ComponentModel& model,
                                         const std::string& name, Ptr<DDVariable>& obj) = 0;
  virtual VBool ComputeVarValidity(Kernel& kernel, ComponentModel& model, const std::string& name,
                                   Ptr<DDVariable>& obj) = 0;
  virtual Ptr<DDItem> ComputeWriteAsOneSpecifier(Kernel& kernel, ComponentModel& model,
                                                 const std::string& name, Ptr<DDItem>& obj) = 0;
  // in_abort is a reference, so the method body can hand a flag back to the caller through it.
  virtual void ExecuteMethodBody(Kernel& kernel, ComponentModel& model, const std::string& name,
                                 Ptr<DDMethod>& obj, VBool& in_abort) = 0;
  virtual Ptr<DDAttrCollection> GetCompilerAttrs() = 0;
  // Every Init call gets the same three arguments: the model and two reference lists, named
  // commands and relations.
  virtual void InitArrays(ComponentModel& model, DDRefList& commands, DDRefList& relations) = 0;
  virtual void InitCommands(ComponentModel& model, DDRefList& commands, DDRefList& relations) = 0;
  virtual void InitCollections(ComponentModel& model, DDRefList& commands,
                               DDRefList& relations) = 0;
  virtual void InitEditDisplays(ComponentModel& model, DDRefList& commands,
                                DDRefList& relations) = 0;
  virtual void InitMenus(ComponentModel& model, DDRefList& commands, DDRefList& relations) = 0;
  virtual void InitMethods(ComponentModel& model, DDRefList& commands, DDRefList& relations) = 0;
  virtual void InitRelations(ComponentModel& model, DDRefList& commands, DDRefList& relations) = 0;
  virtual void InitVariables(ComponentModel& model, DDRefList& commands, DDRefList& relations) = 0;
};

// A picture loaded from an icon resource.
struct Picture {
  // Width and height are given in pixels, and bits_per_pixel gives the pixel depth.
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bits_per_pixel = 0;
  std::vector<std::uint8_t> pixels;  // bottom-up BGR rows, as the icon stores them
};

// The descriptive side of a module: names, descriptions and paths as strings, icons as shared
// pictures, and menu entries looked up by id or by index.
class IKernelInformation {
 public:
  virtual ~IKernelInformation() = default;
  virtual std::string DeviceName() = 0;
  virtual std::string DeviceDescription() = 0;
  virtual std::string ManufacturerName() = 0;
  virtual std::string GetLocalVersion() = 0;
  virtual std::string ServerName() = 0;
  virtual std::string ServerPath() = 0;
  virtual std::string ExternalHelpFile() = 0;
  virtual std::shared_ptr<Picture> ManufacturerIcon() = 0;
  virtual std::shared_ptr<Picture> DeviceIcon() = 0;
  virtual std::string StdMenuEntry(std::int32_t menu_id) = 0;
  // An extended menu entry is looked up by index; its application id, name and description come
  // back through the reference parameters.
  virtual std::int32_t ExtMenuEntry(std::int32_t index) = 0;
  virtual void GetExtMenuDescription(std::int32_t index, std::int32_t& application_id,
                                     std::string& name, std::string& description) = 0;
};

// Identifiers of the two host interfaces.
inline constexpr Guid kIID_IDDDataModel{
    0x6f3a1c20, 0x8d41, 0x4e0b, {0x9a, 0x63, 0x1d, 0x52, 0x7e, 0x40, 0xc1, 0x01}};
inline constexpr Guid kIID_IKernelInformation{
    0x6f3a1c21, 0x8d41, 0x4e0b, {0x9a, 0x63, 0x1d, 0x52, 0x7e, 0x40, 0xc1, 0x01}};

// Class factory handed out by DllGetClassObject.
class IClassFactory {
 public:
  virtual ~IClassFactory() = default;
  // A new instance seen through the interface iid, or nullptr when the class
  // does not implement it.
  virtual std::shared_ptr<void> CreateInstance(const Guid& iid) = 0;
};

// Result codes of the exports.
inline constexpr std::int32_t kS_OK = 0;
// kS_OK and kS_FALSE are both non-negative; the failure codes have the top bit set.
inline constexpr std::int32_t kS_FALSE = 1;
// The cast turns the unsigned pattern into a negative int32, here -2147467259, so a test for a
// value below zero catches every failure code.
inline constexpr std::int32_t kE_FAIL = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t kCLASS_E_CLASSNOTAVAILABLE = static_cast<std::int32_t>(0x80040111u);

// The four exports, as a host looks them up.
using DllGetClassObjectFn = std::int32_t (*)(const Guid* clsid, const Guid* iid, void** out);
using DllCanUnloadNowFn = std::int32_t (*)();
using DllRegisterServerFn = std::int32_t (*)();
using DllUnregisterServerFn = std::int32_t (*)();

}  // namespace hostmodel
