/*
 * Abstract host objects that a module fills to describe arrays of values and collections. An array
 * holds a list of elements, each with an index, a reference to an item, a description and help; a
 * collection holds a list of named members, each with a reference, a description and help. Both
 * carry their own reference and give their generic DDItem view through AsItem, and the factory in
 * kernel.h creates each of these objects.
 */
#pragma once
// Value arrays and collections.
#include <cstdint>
#include <string>

#include "hostmodel/items.h"

namespace hostmodel {

class DDArrayElement {
 public:
  virtual ~DDArrayElement() = default;
  virtual void SetIndex(std::int32_t index) = 0;
  virtual void SetRef(Ptr<DDItemRef> ref) = 0;
  virtual void SetDescription(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
};

class DDArrayElementList {
 public:
  virtual ~DDArrayElementList() = default;
  // The before and after arguments position the element the way DDRefList::Add does.
  virtual void Add(Ptr<DDArrayElement> element, std::int32_t before, std::int32_t after) = 0;
};

class DDArray {
 public:
  virtual ~DDArray() = default;
  virtual void SetRef(Ptr<DDItemRef> ref) = 0;
  virtual Ptr<DDItem> AsItem() = 0;
  virtual void SetElements(Ptr<DDArrayElementList> list) = 0;
  virtual Ptr<DDArrayElementList> Elements() = 0;
};

class DDCollectionMember {
 public:
  virtual ~DDCollectionMember() = default;
  virtual void SetName(const std::string& name) = 0;
  virtual void SetRef(Ptr<DDItemRef> ref) = 0;
  virtual void SetDescription(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
};

class DDCollectionMemberList {
 public:
  virtual ~DDCollectionMemberList() = default;
  // Unlike the element list, Add here takes no position arguments.
  virtual void Add(Ptr<DDCollectionMember> member) = 0;
};

class DDCollection {
 public:
  virtual ~DDCollection() = default;
  virtual void SetRef(Ptr<DDItemRef> ref) = 0;
  virtual Ptr<DDItem> AsItem() = 0;
  virtual void SetLabel(const std::string& text) = 0;
  virtual void SetMembers(Ptr<DDCollectionMemberList> list) = 0;
  virtual Ptr<DDCollectionMemberList> Members() = 0;
};

}  // namespace hostmodel
