#pragma once
// Shared test support: the real module loaded into the reference host, the
// ddhost executable, and whole-document JSON comparison.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/describe.h"
#include "host/host.h"

namespace testing_support {

using Json = nlohmann::ordered_json;

// The built module, loaded through its exports, on an initialised host.
struct LoadedHost {
  std::unique_ptr<host::LoadedModule> module;
  std::unique_ptr<host::Host> host;
  host::Host& operator*() { return *host; }
  host::Host* operator->() { return host.get(); }
};
LoadedHost LoadHost();

// `ddhost describe` of these items (all when empty) after these assignments.
Json DescribeWith(host::Host& h, const std::vector<std::pair<std::string, host::Variant>>& sets,
                  const std::vector<std::string>& items = {});

struct CommandResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};
// Runs build/bin/ddhost with these arguments (no shell involved).
CommandResult RunDdhost(const std::vector<std::string>& args);
// The same with these changes to its environment: a value sets the variable,
// nullopt removes it; everything else is inherited.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;
CommandResult RunDdhost(const std::vector<std::string>& args, const EnvChanges& env);
// The same for another program (a copy of ddhost, for example).
CommandResult RunProgram(const std::string& program, const std::vector<std::string>& args, const EnvChanges& env = {});

// A file of the source tree, e.g. "tests/golden/commands.json".
std::string ReadSourceFile(const std::string& relative_path);
Json ReadGolden(const std::string& relative_path);

// Compares whole documents; on a difference, the message names the first
// differing paths (JSON pointer), expected and actual value.
::testing::AssertionResult SameJson(const Json& expected, const Json& actual);

}  // namespace testing_support
