// Computing a menu runs steps compiled from its rows. For every menu, under
// every pattern of condition outcomes tried, the steps ask the same
// conditions in the same order and give the same entries as walking the
// rows.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalog/names.h"
#include "menus/interpreter.h"

namespace {

namespace menus = quendal::menus;
namespace catalog = quendal::catalog;

struct Trace {
  std::vector<std::string> lines;  // "? when n" per condition asked, "name kind flag" per entry
};

// The k-th condition asked holds when bit k of the pattern is set (the
// pattern repeats every 64 questions).
menus::Test Oracle(std::uint64_t pattern, Trace& trace) {
  return [pattern, &trace, asked = 0u](menus::When when, int n) mutable {
    trace.lines.push_back("? " + std::to_string(static_cast<int>(when)) + " " + std::to_string(n));
    return ((pattern >> (asked++ % 64)) & 1) != 0;
  };
}

menus::Sink Recorder(Trace& trace) {
  return [&trace](const menus::Entry& e) {
    trace.lines.push_back(e.name + " " + std::to_string(static_cast<int>(e.kind)) +
                          (e.flagged ? " flagged" : ""));
  };
}

TEST(MenuSteps, AskAndGiveWhatWalkingTheRowsDoes) {
  const std::uint64_t patterns[] = {0, ~std::uint64_t{0}, 0x5555555555555555u, 0xAAAAAAAAAAAAAAAAu,
                                    0x0F0F0F0F0F0F0F0Fu, 0x123456789ABCDEF0u, 0xFEDCBA9876543210u,
                                    0x3333333333333333u};
  for (std::size_t i = 0; i < catalog::kMenuNames.size(); ++i) {
    const menus::MenuDef* def = menus::MenuAt(static_cast<int>(i));
    ASSERT_NE(def, nullptr);
    const auto steps = menus::StepsAt(static_cast<int>(i));
    for (std::uint64_t pattern : patterns) {
      Trace walked, stepped;
      menus::Walk(*def, Oracle(pattern, walked), Recorder(walked));
      menus::RunSteps(steps, Oracle(pattern, stepped), Recorder(stepped));
      ASSERT_EQ(stepped.lines, walked.lines) << catalog::kMenuNames[i] << " under pattern " << pattern;
    }
  }
  EXPECT_TRUE(menus::StepsAt(-1).empty());
  EXPECT_TRUE(menus::StepsAt(static_cast<int>(catalog::kMenuNames.size())).empty());
}

}  // namespace
