#pragma once
// One action scenario: the body, the values it starts from, the trace it must
// leave and the values (host and device) it must end with.
#include <gtest/gtest.h>

#include <string>

#include "tests/methods/recording_context.h"
#include "tests/methods/trace_lines.h"

namespace testing_support {

struct ActionCase {
  std::string title;
  std::string method;
  Values values;
  Lines trace;
  Values after = {};         // host values the run must leave
  Values device_after = {};  // device parameters the run must leave
  Values device = {};        // device parameters before the run
  int fail_at = 0;
  bool in_abort = false;
};

inline std::string Joined(const Lines& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

inline void Check(const ActionCase& c) {
  SCOPED_TRACE(c.title + " (" + c.method + ")");
  BodyRun run = RunBody(c.method, c.values, c.device, c.fail_at, c.in_abort);
  EXPECT_EQ(Joined(c.trace), Joined(run.trace));
  for (const auto& [name, value] : c.after) {
    EXPECT_EQ(value.AsText(), run.values[name].AsText()) << name;
  }
  for (const auto& [name, value] : c.device_after) {
    EXPECT_EQ(value.AsText(), run.device[name].AsText()) << "device " << name;
  }
}

}  // namespace testing_support
