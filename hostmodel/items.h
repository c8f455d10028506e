#pragma once
// References, reference lists and the item registry of the host.
#include <cstdint>
#include <string>

#include "hostmodel/variant.h"

namespace hostmodel {

class DDVariable;
class DDMethod;
class DDArray;
class DDMenu;
class DDCommand;
class DDCollection;

// A reference to an item by name and kind.
class DDItemRef {
 public:
  virtual ~DDItemRef() = default;
  virtual void Set(const std::string& name, ItemKind kind) = 0;
  virtual std::string Name() const = 0;
  virtual ItemKind Kind() const = 0;
};

// An ordered list of references. Add(x, 0, 0) appends, Add(x, 1, 0) inserts in front.
class DDRefList {
 public:
  virtual ~DDRefList() = default;
  virtual void Add(Ptr<DDItemRef> ref, std::int32_t before, std::int32_t after) = 0;
  virtual std::int32_t Count() const = 0;
  virtual Ptr<DDItemRef> Item(std::int32_t index) const = 0;
};

// A menu entry: a path of references with flags.
class DDRefPath {
 public:
  virtual ~DDRefPath() = default;
  virtual void Add(Ptr<DDItemRef> ref) = 0;
  virtual void SetFlag(std::int32_t index, VBool flag) = 0;
};

// The generic view of any registered item.
class DDItem {
 public:
  virtual ~DDItem() = default;
  virtual Ptr<DDItemRef> Ref() = 0;
  virtual Ptr<DDVariable> AsVariable() = 0;
  virtual Ptr<DDMethod> AsMethod() = 0;
  virtual Ptr<DDArray> AsArray() = 0;
  virtual Ptr<DDMenu> AsMenu() = 0;
  virtual Ptr<DDCommand> AsCommand() = 0;
  virtual Ptr<DDCollection> AsCollection() = 0;
};

// The registry of one device's items.
class DDItemContainer {
 public:
  virtual ~DDItemContainer() = default;
  virtual void Add(Ptr<DDItem> item) = 0;
  virtual Ptr<DDItem> Find(Ptr<DDItemRef> ref) = 0;
};

class DDErrorLog {
 public:
  virtual ~DDErrorLog() = default;
  virtual void Report(const std::string& text) = 0;
};

}  // namespace hostmodel
