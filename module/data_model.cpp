/*
 * Answers the host's per-item requests for the module's data model. Each Compute method looks the
 * item name up in the matching catalog table and, on a hit, lets the routine at that position fill
 * in the host's object in place, then hands the same object back. The Init methods register each
 * item kind with the component model; edit displays and relations have neither registration nor
 * routines. Every instance counts itself in the module's live-object count while it exists, so the
 * module reports it cannot be unloaded while any instance is alive.
 */
#include "module/data_model.h"

#include "catalog/compute.h"
#include "catalog/registry.h"
#include "menus/menus.h"
#include "methods/methods.h"
#include "module/lifetime.h"
#include "variables/variables.h"

namespace quendal::module {
namespace {

using namespace hostmodel;

// An empty collection of the module's own making.
class CompilerAttrs final : public DDAttrCollection {
 public:
  // Count is always zero, so the host receives an attribute collection with no entries.
  std::int32_t Count() const override { return 0; }
};

}  // namespace

// Raising the live-object count here and lowering it in the destructor keeps CanUnloadNow
// answering S_FALSE while any data model is alive.
DDDataModel::DDDataModel() { ObjectCreated(); }
DDDataModel::~DDDataModel() { ObjectDestroyed(); }

// The routine works on obj in place. A name absent from the array table (Find below zero) leaves
// obj untouched, and the same pointer goes back either way.
Ptr<DDArray> DDDataModel::ComputeArrayAttrs(Kernel& kernel, ComponentModel& model,
                                            const std::string& name, Ptr<DDArray>& obj) {
  if (!obj) return nullptr;  // no object to compute into: nothing is computed
  if (int i = catalog::kArrays.Find(name); i >= 0) variables::ComputeArray(i, kernel, model, obj);
  return obj;
}

Ptr<DDCommand> DDDataModel::ComputeCmdAttrs(Kernel& kernel, ComponentModel& model,
                                            const std::string& name, Ptr<DDCommand>& obj) {
  if (!obj) return nullptr;  // no object to compute into: nothing is computed
  if (int i = catalog::kCommands.Find(name); i >= 0) catalog::ComputeCommand(i, kernel, model, obj);
  return obj;
}

Ptr<DDCollection> DDDataModel::ComputeCollectionAttrs(Kernel& kernel, ComponentModel& model,
                                                      const std::string& name,
                                                      Ptr<DDCollection>& obj) {
  if (!obj) return nullptr;  // no object to compute into: nothing is computed
  // Same pattern as arrays: the position in the collections table picks the routine, and an
  // unknown name skips it.
  if (int i = catalog::kCollections.Find(name); i >= 0) {
    catalog::ComputeCollection(i, kernel, model, obj);
  }
  return obj;
}

// Edit displays and the unit, refresh and write-as-one relations have no
// routines: the object goes back as it came, whatever the name.
Ptr<DDItem> DDDataModel::ComputeEditDisplayAttrs(Kernel&, ComponentModel&, const std::string&,
                                                 Ptr<DDItem>& obj) {
  return obj;
}

Ptr<DDMenu> DDDataModel::ComputeMenuAttrs(Kernel& kernel, ComponentModel& model,
                                          const std::string& name, Ptr<DDMenu>& obj) {
  if (!obj) return nullptr;  // no object to compute into: nothing is computed
  if (int i = catalog::kMenus.Find(name); i >= 0) menus::Compute(i, kernel, model, obj);
  return obj;
}

Ptr<DDMethod> DDDataModel::ComputeMethodAttrs(Kernel& kernel, ComponentModel& model,
                                              const std::string& name, Ptr<DDMethod>& obj) {
  if (!obj) return nullptr;  // no object to compute into: nothing is computed
  if (int i = catalog::kMethods.Find(name); i >= 0) methods::ComputeAttrs(i, kernel, model, obj);
  return obj;
}

// The result is the object's own Validity after the routine has run, so an unknown method name
// yields whatever validity the object already carried.
VBool DDDataModel::ComputeMethodValidity(Kernel& kernel, ComponentModel& model,
                                         const std::string& name, Ptr<DDMethod>& obj) {
  if (!obj) return kFalse;  // no object: nothing is shown as valid
  if (int i = catalog::kMethods.Find(name); i >= 0) methods::ApplyValidity(i, kernel, model, obj);
  return obj->Validity();
}

Ptr<DDItem> DDDataModel::ComputeRefreshSpecifier(Kernel&, ComponentModel&, const std::string&,
                                                 Ptr<DDItem>& obj) {
  return obj;
}

Ptr<DDItem> DDDataModel::ComputeUnitSpecifier(Kernel&, ComponentModel&, const std::string&,
                                              Ptr<DDItem>& obj) {
  return obj;
}

Ptr<DDVariable> DDDataModel::ComputeVarAttrs(Kernel& kernel, ComponentModel& model,
                                             const std::string& name, Ptr<DDVariable>& obj) {
  if (!obj) return nullptr;  // no object to compute into: nothing is computed
  if (int i = catalog::kVariables.Find(name); i >= 0) variables::ComputeAttrs(i, kernel, model, obj);
  return obj;
}

// Type and attributes come from one routine, so the type is set whenever the attributes are
// computed.
Ptr<DDVariable> DDDataModel::ComputeVarType(Kernel& kernel, ComponentModel& model,
                                            const std::string& name, Ptr<DDVariable>& obj) {
  return ComputeVarAttrs(kernel, model, name, obj);
}

VBool DDDataModel::ComputeVarValidity(Kernel& kernel, ComponentModel& model,
                                      const std::string& name, Ptr<DDVariable>& obj) {
  if (!obj) return kFalse;  // no object: nothing is shown as valid
  // ApplyValidity receives the variable itself rather than its pointer, which is why obj is
  // checked for null first.
  if (int i = catalog::kVariables.Find(name); i >= 0) variables::ApplyValidity(i, kernel, model, *obj);
  return obj->Validity();
}

Ptr<DDItem> DDDataModel::ComputeWriteAsOneSpecifier(Kernel&, ComponentModel&, const std::string&,
                                                    Ptr<DDItem>& obj) {
  return obj;
}

void DDDataModel::ExecuteMethodBody(Kernel& kernel, ComponentModel& model,
                                    const std::string& name, Ptr<DDMethod>& obj,
                                    VBool& in_abort) {
  // No table lookup here: the name goes straight to the body dispatcher, and in_abort is passed on
  // by reference.
  methods::ExecuteBody(kernel, model, name, obj, in_abort);
}

// A fresh empty collection on every call, so no two callers share one.
Ptr<DDAttrCollection> DDDataModel::GetCompilerAttrs() { return std::make_shared<CompilerAttrs>(); }

void DDDataModel::InitArrays(ComponentModel& model, DDRefList&, DDRefList&) {
  catalog::RegisterArrays(model);
}

void DDDataModel::InitCommands(ComponentModel& model, DDRefList& commands, DDRefList&) {
  // Only command registration gets a list, the commands list; every Init method ignores the
  // relations list.
  catalog::RegisterCommands(model, commands);
}

void DDDataModel::InitCollections(ComponentModel& model, DDRefList&, DDRefList&) {
  catalog::RegisterCollections(model);
}

// Registers nothing, matching ComputeEditDisplayAttrs, which has no routines to find.
void DDDataModel::InitEditDisplays(ComponentModel&, DDRefList&, DDRefList&) {}

void DDDataModel::InitMenus(ComponentModel& model, DDRefList&, DDRefList&) {
  catalog::RegisterMenus(model);
}

void DDDataModel::InitMethods(ComponentModel& model, DDRefList&, DDRefList&) {
  catalog::RegisterMethods(model);
}

// Registers nothing; the refresh, unit and write-as-one specifiers likewise pass their objects
// back unchanged.
void DDDataModel::InitRelations(ComponentModel&, DDRefList&, DDRefList&) {}

void DDDataModel::InitVariables(ComponentModel& model, DDRefList&, DDRefList&) {
  catalog::RegisterVariables(model);
}

}  // namespace quendal::module
