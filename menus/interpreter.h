#pragma once
// Walking a menu's rows: the entries it holds for the conditions that hold.
#include <functional>
#include <string>
#include <string_view>

#include "menus/model.h"
#include "menus/program.h"

namespace quendal::menus {

struct Entry {
  std::string name;
  hostmodel::ItemKind kind;
  bool flagged;
};

// Decides a condition for channel index n at the moment it is asked.
using Test = std::function<bool(When when, int n)>;
using Sink = std::function<void(const Entry& entry)>;

// Hands every entry of the menu to `add`, in order; a condition is decided
// where its row stands, once per row or group.
void Walk(const MenuDef& menu, const Test& holds, const Sink& add);

// The same entries from the menu's steps, as computing the menu finds them
// (the steps of the menu at registration position `index`).
void RunSteps(std::span<const program::Step> steps, const Test& holds, const Sink& add);
std::span<const program::Step> StepsAt(int index);

// The menu's label as the host receives it.
std::string_view LabelOf(const MenuDef& menu);

// The definition of the menu at registration position `index`, or nullptr.
const MenuDef* MenuAt(int index);

}  // namespace quendal::menus
