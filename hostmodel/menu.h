/*
 * Abstract host objects for a menu: a labelled item whose entries are reference paths, kept in a
 * DDMenuItemList and positioned by the before and after arguments of Add.
 */
#pragma once
#include <cstdint>
#include <string>

#include "hostmodel/items.h"

namespace hostmodel {

class DDMenuItemList {
 public:
  virtual ~DDMenuItemList() = default;
  virtual void Add(Ptr<DDRefPath> path, std::int32_t before, std::int32_t after) = 0;
};

class DDMenu {
 public:
  virtual ~DDMenu() = default;
  virtual void SetRef(Ptr<DDItemRef> ref) = 0;
  virtual Ptr<DDItem> AsItem() = 0;
  virtual void SetLabel(const std::string& text) = 0;
  virtual void SetItems(Ptr<DDMenuItemList> items) = 0;
  virtual Ptr<DDMenuItemList> Items() = 0;
};

}  // namespace hostmodel
