/*
 * Resolves what a user types to a registered item by its name or by its label in any language.
 * ListItems gathers the items of the chosen kinds once, in registry order, with their labels.
 * FindItem tries an exact name first, then names and labels compared case-insensitively. A single
 * match wins, several are reported as ambiguous, and none yields the nearest names by edit
 * distance as suggestions. ResolveVariableName joins these for variables and throws the lookup's
 * message.
 */
#include "host/item_lookup.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

#include "host/localized_text.h"

namespace host {
namespace {

// How many suggestions an unknown name gets, and how far they may be.
constexpr std::size_t kSuggestions = 4;

// Lower case for ASCII and the Latin-1 letters of UTF-8 (German, French,
// Spanish and Italian labels): "DÄMPFUNG" and "dämpfung" are the same label.
std::string Lower(std::string s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // For a two-byte sequence starting 0xC3, adding 0x20 to the second byte lowers an upper-case
    // Latin-1 letter: "Ä" (C3 84) becomes "ä" (C3 A4); 0x97 is left as it is. The ++i keeps
    // tolower off the continuation byte.
    if (c == 0xC3 && i + 1 < s.size()) {
      const auto next = static_cast<unsigned char>(s[i + 1]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97) s[i + 1] = static_cast<char>(next + 0x20);
      ++i;
    } else {
      s[i] = static_cast<char>(std::tolower(c));
    }
  }
  return s;
}

// Only variables, menus and methods carry a label here; any other kind gives nullopt.
std::optional<std::string> LabelOf(Host& host, const std::string& name, ItemKind kind) {
  switch (kind) {
    case ItemKind::Variable:
      if (auto v = host.ComputeVariable(name)) return v->label;
      break;
    case ItemKind::Menu:
      if (auto m = host.ComputeMenu(name)) return m->label;
      break;
    case ItemKind::Method:
      if (auto m = host.ComputeMethod(name)) return m->label;
      break;
    default: break;
  }
  return std::nullopt;
}

// Each entry shows as "name (label)", the label left out when empty, joined by ", ".
std::string Listed(const std::vector<ItemEntry>& items) {
  std::string out;
  for (const auto& e : items) {
    if (!out.empty()) out += ", ";
    out += e.name;
    if (!e.label.empty()) out += " (" + e.label + ")";
  }
  return out;
}

}  // namespace

// Levenshtein distance kept in one row; `diagonal` holds the previous row's value at j-1 before it
// is overwritten. For example, "dampng" and "DAMPING" are 1 apart.
std::size_t TextDistance(const std::string& a_in, const std::string& b_in) {
  const std::string a = Lower(a_in), b = Lower(b_in);
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

std::vector<ItemEntry> ListItems(Host& host, const std::vector<ItemKind>& kinds, const std::string& lang) {
  std::vector<ItemEntry> out;
  std::set<std::pair<std::string, int>> seen;
  for (const auto& item : host.registry().items) {
    if (!item || !item->ref) continue;
    const ItemKind kind = item->ref->Kind();
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) continue;
    const std::string name = item->ref->Name();
    // The same name and kind seen again later in the registry is dropped, so the first entry is
    // the one kept.
    if (!seen.insert({name, static_cast<int>(kind)}).second) continue;
    ItemEntry e{name, kind, {}, {}};
    if (auto label = LabelOf(host, name, kind)) {
      e.label = ResolveText(*label, lang);
      e.labels = AllTexts(*label);
    }
    out.push_back(std::move(e));
  }
  return out;
}

Lookup FindItem(const std::vector<ItemEntry>& items, const std::string& text, const std::string& what) {
  Lookup out;
  for (const auto& e : items) {
    // An exact, case-sensitive name wins at once, even if it is also another item's label.
    if (e.name == text) {
      out.result = Lookup::Result::Found;
      out.name = e.name;
      return out;
    }
  }
  const std::string wanted = Lower(text);
  for (const auto& e : items) {
    const bool matches = std::any_of(e.labels.begin(), e.labels.end(),
                                     [&](const std::string& l) { return Lower(l) == wanted; }) ||
                         Lower(e.name) == wanted;
    if (matches) out.candidates.push_back(e);
  }
  if (out.candidates.size() == 1) {
    out.result = Lookup::Result::Found;
    out.name = out.candidates.front().name;
    out.candidates.clear();
    return out;
  }
  if (out.candidates.size() > 1) {
    out.result = Lookup::Result::Ambiguous;
    out.message = "'" + text + "' is the label of " + std::to_string(out.candidates.size()) + " items: " +
                  Listed(out.candidates) + "; give the name of one";
    return out;
  }
  // Nothing matches: the closest names and labels, nearest first.
  std::vector<std::pair<std::size_t, const ItemEntry*>> ranked;
  for (const auto& e : items) {
    std::size_t best = TextDistance(text, e.name);
    for (const auto& l : e.labels) best = std::min(best, TextDistance(text, l));
    ranked.emplace_back(best, &e);
  }
  // A stable sort keeps registry order among entries at an equal distance.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Near the best match only: a typo's neighbours, not the whole catalogue.
  std::size_t limit = std::max<std::size_t>(3, text.size() / 2);
  if (!ranked.empty()) limit = std::min(limit, ranked.front().first + 1);
  for (const auto& [distance, e] : ranked) {
    if (out.candidates.size() == kSuggestions || distance > limit) break;
    out.candidates.push_back(*e);
  }
  out.message = "unknown " + what + " '" + text + "'";
  if (!out.candidates.empty()) out.message += "; did you mean " + Listed(out.candidates) + "?";
  return out;
}

std::string ResolveVariableName(Host& host, const std::string& text, const std::string& lang) {
  // A name the registry knows is returned without building the item list.
  if (host.registry().Find(text, ItemKind::Variable)) return text;
  const auto found = FindItem(ListItems(host, {ItemKind::Variable}, lang), text, "variable");
  if (found.result != Lookup::Result::Found) throw std::invalid_argument(found.message);
  return found.name;
}

}  // namespace host
