#pragma once
// The JSON form of computed items, as `ddhost describe --json` prints them.
// The document exists in two forms with the same bytes: a tree (for tests
// and for callers that look into it) and a stream written as the items are
// computed (what the command line prints; it builds no tree).
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/host.h"
#include "host/json_writer.h"

namespace host {

using Json = nlohmann::ordered_json;

Json VariantJson(const Variant& v);

Json DescribeVariable(const std::string& name, const Variable& attrs, const Variable& validity);
Json DescribeCommand(const std::string& name, const Command& cmd);
Json DescribeMenu(const std::string& name, const Menu& menu);
Json DescribeMethod(const std::string& name, const Method& attrs, const Method& validity);
Json DescribeArray(const std::string& name, const Array& array);
Json DescribeCollection(const std::string& name, const Collection& collection);

// Computes each registered item (or only the named ones), in registry order,
// each once on a fresh object, and gives {"items": [...], "error_log": [...]}.
// An empty `only` means every item.
Json Describe(Host& host, const std::vector<std::string>& only);

// One item as computed for the document: the objects its routines filled.
struct ComputedItem {
  const std::string& name;
  ItemKind kind;
  Ptr<Item> attrs;     // the item's attributes (a Variable, Command, ...)
  Ptr<Item> validity;  // variables and methods: the validity computed alone
};

// Computes each registered item (or only the named ones) in registry order,
// each once on fresh objects, and hands each to `visit` as it is done.
void ForEachComputedItem(Host& host, const std::vector<std::string>& only,
                         const std::function<void(const ComputedItem&)>& visit);

// The same document as Describe, written into `out` item by item.
void WriteDescribe(Host& host, const std::vector<std::string>& only, JsonWriter& out);
// ... and straight to a stream, followed by a new line.
void PrintDescribe(Host& host, const std::vector<std::string>& only, std::ostream& out);

}  // namespace host
