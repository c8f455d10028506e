/*
 * Declares the class whose instances the module's class factory creates for the data model
 * interface. Its Init methods register items of each kind with the component model. Its Compute
 * methods take a kernel, a model, an item name and the host's object by reference, and return that
 * object after the item's routine has filled it or checked it. ExecuteMethodBody runs a method's
 * body, and GetCompilerAttrs supplies an attribute collection.
 */
#pragma once
// The module's DDDataModel class: entry of every host request, routed by
// item name to the routine of that item.
#include "hostmodel/module.h"

namespace quendal::module {

// Final, with a public default constructor: the class factory builds it with make_shared and hands
// it out as the data model interface.
class DDDataModel final : public hostmodel::IDDDataModel {
 public:
  // Construction and destruction move the module's live-object count, which CanUnloadNow reads.
  DDDataModel();
  ~DDDataModel() override;

  // Implementations in the order the class holds them.
  hostmodel::Ptr<hostmodel::DDArray> ComputeArrayAttrs(
      hostmodel::Kernel& kernel, hostmodel::ComponentModel& model, const std::string& name,
      hostmodel::Ptr<hostmodel::DDArray>& obj) override;
  // Like every pointer-returning Compute method here, this returns nullptr for a null obj and
  // otherwise obj itself, whether the name is known or not.
  hostmodel::Ptr<hostmodel::DDCommand> ComputeCmdAttrs(
      hostmodel::Kernel& kernel, hostmodel::ComponentModel& model, const std::string& name,
      hostmodel::Ptr<hostmodel::DDCommand>& obj) override;
  hostmodel::Ptr<hostmodel::DDCollection> ComputeCollectionAttrs(
      hostmodel::Kernel& kernel, hostmodel::ComponentModel& model, const std::string& name,
      hostmodel::Ptr<hostmodel::DDCollection>& obj) override;
  // A pass-through: there are no edit display routines, so obj comes back untouched.
  hostmodel::Ptr<hostmodel::DDItem> ComputeEditDisplayAttrs(
      hostmodel::Kernel& kernel, hostmodel::ComponentModel& model, const std::string& name,
      hostmodel::Ptr<hostmodel::DDItem>& obj) override;
  hostmodel::Ptr<hostmodel::DDMenu> ComputeMenuAttrs(
      hostmodel::Kernel& kernel, hostmodel::ComponentModel& model, const std::string& name,
      hostmodel::Ptr<hostmodel::DDMenu>& obj) override;
  hostmodel::Ptr<hostmodel::DDMethod> ComputeMethodAttrs(
      hostmodel::Kernel& kernel, hostmodel::ComponentModel& model, const std::string& name,
      hostmodel::Ptr<hostmodel::DDMethod>& obj) override;
  // Returns the object's validity after the method's validity routine has run, or false for a null
  // obj.
  hostmodel::VBool ComputeMethodValidity(hostmodel::Kernel& kernel,
                                         hostmodel::ComponentModel& model,
                                         const std::string& name,
                                         hostmodel::Ptr<hostmodel::DDMethod>& obj) override;
  hostmodel::Ptr<hostmodel::DDItem> ComputeRefreshSpecifier(
      hostmodel::Kernel& kernel, hostmodel::ComponentModel& model, const std::string& name,
      hostmodel::Ptr<hostmodel::DDItem>& obj) override;
  hostmodel::Ptr<hostmodel::DDItem> ComputeUnitSpecifier(
      hostmodel::Kernel& kernel, hostmodel::ComponentModel& model, const std::string& name,
      hostmodel::Ptr<hostmodel::DDItem>& obj) override;
  hostmodel::Ptr<hostmodel::DDVariable> ComputeVarAttrs(
      hostmodel::Kernel& kernel, hostmodel::ComponentModel& model, const std::string& name,
      hostmodel::Ptr<hostmodel::DDVariable>& obj) override;
  // Computed by the same routine as ComputeVarAttrs.
  hostmodel::Ptr<hostmodel::DDVariable> ComputeVarType(
      hostmodel::Kernel& kernel, hostmodel::ComponentModel& model, const std::string& name,
      hostmodel::Ptr<hostmodel::DDVariable>& obj) override;
  hostmodel::VBool ComputeVarValidity(hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                                      const std::string& name,
                                      hostmodel::Ptr<hostmodel::DDVariable>& obj) override;
  hostmodel::Ptr<hostmodel::DDItem> ComputeWriteAsOneSpecifier(
      hostmodel::Kernel& kernel, hostmodel::ComponentModel& model, const std::string& name,
      hostmodel::Ptr<hostmodel::DDItem>& obj) override;
  // in_abort is handed by reference to the body dispatcher, with no lookup by name beforehand.
  void ExecuteMethodBody(hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                         const std::string& name, hostmodel::Ptr<hostmodel::DDMethod>& obj,
                         hostmodel::VBool& in_abort) override;
  // A new, empty collection on each call.
  hostmodel::Ptr<hostmodel::DDAttrCollection> GetCompilerAttrs() override;
  // commands and relations are ignored by every Init method except InitCommands, which passes
  // commands on to command registration.
  void InitArrays(hostmodel::ComponentModel& model, hostmodel::DDRefList& commands,
                  hostmodel::DDRefList& relations) override;
  void InitCommands(hostmodel::ComponentModel& model, hostmodel::DDRefList& commands,
                    hostmodel::DDRefList& relations) override;
  void InitCollections(hostmodel::ComponentModel& model, hostmodel::DDRefList& commands,
                       hostmodel::DDRefList& relations) override;
  // Empty, as is InitRelations: neither kind has items to register.
  void InitEditDisplays(hostmodel::ComponentModel& model, hostmodel::DDRefList& commands,
                        hostmodel::DDRefList& relations) override;
  void InitMenus(hostmodel::ComponentModel& model, hostmodel::DDRefList& commands,
                 hostmodel::DDRefList& relations) override;
  void InitMethods(hostmodel::ComponentModel& model, hostmodel::DDRefList& commands,
                   hostmodel::DDRefList& relations) override;
  void InitRelations(hostmodel::ComponentModel& model, hostmodel::DDRefList& commands,
                     hostmodel::DDRefList& relations) override;
  void InitVariables(hostmodel::ComponentModel& model, hostmodel::DDRefList& commands,
                     hostmodel::DDRefList& relations) override;
};

}  // namespace quendal::module
