#pragma once
// Finding an item the way a user names it: by its name, or by its label in
// any of the module's languages (case-insensitive) where that label belongs
// to one item only; and, for a name that matches nothing, the closest names
// and labels to suggest.
#include <string>
#include <vector>

#include "host/host.h"

namespace host {

struct ItemEntry {
  std::string name;
  ItemKind kind = ItemKind::Variable;
  std::string label;  // in the language asked for; empty when it has none
  std::vector<std::string> labels;  // in every language the module carries
};

// The registered variables, methods and menus (those of `kinds`), in
// registry order, each with its label.
std::vector<ItemEntry> ListItems(Host& host, const std::vector<ItemKind>& kinds, const std::string& lang);

struct Lookup {
  enum class Result { Found, Ambiguous, Unknown } result = Result::Unknown;
  std::string name;                     // Found: the item's name
  std::vector<ItemEntry> candidates;    // Ambiguous: all items with that label; Unknown: the closest
  // One sentence for the user: "'X' names several items: ..." or
  // "unknown variable 'X'; did you mean ...?"
  std::string message;
};

// Finds what `text` names among `items` (`what` names the kind in messages:
// "variable", "item").
Lookup FindItem(const std::vector<ItemEntry>& items, const std::string& text, const std::string& what);

// The name of the variable that `text` names (name or label); throws
// std::invalid_argument with Lookup::message when it names none or several.
std::string ResolveVariableName(Host& host, const std::string& text, const std::string& lang = "en");

// Edit distance of two texts, case-insensitive (for suggestions).
std::size_t TextDistance(const std::string& a, const std::string& b);

}  // namespace host
