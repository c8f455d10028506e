#pragma once
// The host's kernel, its component model and the factory through which the
// module creates the host objects it fills.
#include <string>

#include "hostmodel/array.h"
#include "hostmodel/command.h"
#include "hostmodel/items.h"
#include "hostmodel/menu.h"
#include "hostmodel/method.h"
#include "hostmodel/variable.h"

namespace hostmodel {

// Creates host objects; what it returns belongs to the host.
class ObjectFactory {
 public:
  virtual ~ObjectFactory() = default;
  virtual Ptr<DDItemRef> NewItemRef() = 0;
  virtual Ptr<DDRefList> NewRefList() = 0;
  virtual Ptr<DDRefPath> NewRefPath() = 0;
  virtual Ptr<DDVariable> NewVariable() = 0;
  virtual Ptr<DDTypeSpec> NewTypeSpec() = 0;
  virtual Ptr<DDEnumValue> NewEnumValue() = 0;
  virtual Ptr<DDBitEnumValue> NewBitEnumValue() = 0;
  virtual Ptr<DDStatusClass> NewStatusClass() = 0;
  virtual Ptr<DDOutputClassList> NewOutputClassList() = 0;
  virtual Ptr<DDOutputClass> NewOutputClass() = 0;
  virtual Ptr<DDMenu> NewMenu() = 0;
  virtual Ptr<DDMenuItemList> NewMenuItemList() = 0;
  virtual Ptr<DDMethod> NewMethod() = 0;
  virtual Ptr<DDCommand> NewCommand() = 0;
  virtual Ptr<DDTransaction> NewTransaction() = 0;
  virtual Ptr<DDDataItemList> NewDataItemList() = 0;
  virtual Ptr<DDDataItem> NewDataItem() = 0;
  virtual Ptr<DDResponseCodeList> NewResponseCodeList() = 0;
  virtual Ptr<DDResponseCode> NewResponseCode() = 0;
  virtual Ptr<DDArray> NewArray() = 0;
  virtual Ptr<DDArrayElementList> NewArrayElementList() = 0;
  virtual Ptr<DDArrayElement> NewArrayElement() = 0;
  virtual Ptr<DDCollection> NewCollection() = 0;
  virtual Ptr<DDCollectionMemberList> NewCollectionMemberList() = 0;
  virtual Ptr<DDCollectionMember> NewCollectionMember() = 0;
  virtual Ptr<DDCharArray> NewCharArray() = 0;
  virtual Ptr<DDLocalValues> NewLocalValues() = 0;
};

// Lookups of one call.
class Kernel {
 public:
  virtual ~Kernel() = default;
  virtual Ptr<DDVariable> GetVariable(Ptr<DDItemRef> ref) = 0;
  virtual Ptr<DDArray> GetArray(Ptr<DDItemRef> ref) = 0;
  // The item that the element with this index refers to, or nullptr.
  virtual Ptr<DDItem> GetArrayElement(Ptr<DDArray> array, const Variant& index) = 0;
  virtual Ptr<DDMethod> GetMethod(Ptr<DDItemRef> ref) = 0;
};

// One device's model.
class ComponentModel {
 public:
  virtual ~ComponentModel() = default;
  virtual Ptr<DDItemContainer> Items() = 0;
  virtual Ptr<DDErrorLog> ErrorLog() = 0;
  virtual Ptr<DDMethodContext> GetMethodContext(Ptr<DDMethod> method, const std::string& name) = 0;
  virtual ObjectFactory& Factory() = 0;
};

}  // namespace hostmodel
