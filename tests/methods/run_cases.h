#pragma once
// Method-run scenarios of the golden files: each row of a runs.json names a
// `ddhost run` command line and the file that holds its expected output.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fixture.h"

namespace testing_support {

struct RunCase {
  std::string name;
  std::vector<std::string> args;  // starting with "run"
  // The same arguments taken apart.
  std::string method;
  bool online = false;
  std::vector<std::pair<std::string, std::string>> sets, device_sets;
  int fail_at = 0;
};

// The scenarios listed in a runs.json of the golden files.
inline std::vector<RunCase> LoadRunCases(const std::string& list = "tests/golden/methods/runs.json") {
  std::vector<RunCase> cases;
  for (const auto& row : ReadGolden(list)) {
    RunCase c;
    c.name = row["name"].get<std::string>();
    c.args = row["args"].get<std::vector<std::string>>();
    c.method = c.args.at(1);
    for (std::size_t k = 2; k < c.args.size(); ++k) {
      const std::string& a = c.args[k];
      if (a == "--online") {
        c.online = true;
        continue;
      }
      const std::string& v = c.args.at(++k);
      if (a == "--fail-at") {
        c.fail_at = std::stoi(v);
        continue;
      }
      auto eq = v.find('=');
      (a == "--set" ? c.sets : c.device_sets).emplace_back(v.substr(0, eq), v.substr(eq + 1));
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compares whole outputs; on a difference the message shows the first
// differing line with a few lines around it.
inline ::testing::AssertionResult SameLines(const std::vector<std::string>& expected,
                                            const std::vector<std::string>& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  std::ostringstream msg;
  msg << "outputs differ from line " << at + 1 << " (expected " << expected.size() << " lines, got "
      << actual.size() << ")\n";
  const std::size_t from = at >= 3 ? at - 3 : 0;
  for (std::size_t k = from; k < at + 4; ++k) {
    const char mark = k == at ? '>' : ' ';
    msg << mark << " expected: " << (k < expected.size() ? expected[k] : "<end>") << '\n';
    msg << mark << " actual:   " << (k < actual.size() ? actual[k] : "<end>") << '\n';
  }
  return ::testing::AssertionFailure() << msg.str();
}

}  // namespace testing_support
