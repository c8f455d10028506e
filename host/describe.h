#pragma once
// The JSON form of computed items, as `ddhost describe --json` prints them.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/host.h"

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

}  // namespace host
