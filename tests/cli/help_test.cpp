// ddhost help and list: items found by name or label in two languages,
// labels shared by several items refused with the candidates, "did you mean".
#include <gtest/gtest.h>

#include "host/item_lookup.h"
#include "tests/support/fixture.h"

namespace {

using testing_support::RunDdhost;

// The --set gives Param_AI_SignalType_0 the value 1 for this one run, and the first and third runs
// below depend on it; the German run passes no --set.
TEST(Help, AVariableByNameOrByItsLabelInEitherLanguage) {
  // Input 1 on current: its damping is in use, its temperature unit is not.
  const auto by_name = RunDdhost({"help", "Param_AI_Damping_0", "--set", "Param_AI_SignalType_0=1"});
  ASSERT_EQ(by_name.exit_code, 0) << by_name.err;
  // The first line is the name, a dash and the label; with no --lang the label is the English one,
  // as the German run shows by contrast.
  EXPECT_TRUE(by_name.out.starts_with("Param_AI_Damping_0 \u2014 Damping\n")) << by_name.out;
  // Fields are indented two spaces and padded so values line up; find() is used, so field order is
  // not pinned, and the type check has no trailing newline, so more may follow on that line.
  EXPECT_NE(by_name.out.find("  unit:     s\n"), std::string::npos) << by_name.out;
  EXPECT_NE(by_name.out.find("  type:     float"), std::string::npos) << by_name.out;
  EXPECT_NE(by_name.out.find("  access:   read/write\n"), std::string::npos) << by_name.out;

  const auto german = RunDdhost({"help", "Param_AI_Damping_0", "--lang", "de"});
  ASSERT_EQ(german.exit_code, 0);
  EXPECT_TRUE(german.out.starts_with("Param_AI_Damping_0 \u2014 D\u00E4mpfung\n")) << german.out;

  // Help on an item that is not in use still succeeds with exit 0 and adds a note, rather than
  // refusing.
  const auto invalid = RunDdhost({"help", "Param_AI_TempUnit_0", "--set", "Param_AI_SignalType_0=1"});
  ASSERT_EQ(invalid.exit_code, 0);
  EXPECT_NE(invalid.out.find("not used under the current values"), std::string::npos) << invalid.out;
}

TEST(Help, ASharedLabelIsRefusedWithItsCandidatesAndATypoGetsSuggestions) {
  auto r = RunDdhost({"help", "d\u00C4mpfung"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err,
            "ddhost: 'd\u00C4mpfung' is the label of 2 items: Param_AI_Damping_1 (Damping), Param_AI_Damping_0 "
            "(Damping); give the name of one\n");
  // Param_AI_Dampng_0 is one edit from Param_AI_Damping_0 (a missing i) and two from
  // Param_AI_Damping_1, and the suggestions list them in that order.
  r = RunDdhost({"help", "Param_AI_Dampng_0"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err,
            "ddhost: unknown item 'Param_AI_Dampng_0'; did you mean Param_AI_Damping_0 (Damping), "
            "Param_AI_Damping_1 (Damping)?\n");
}

// ResolveVariableName maps a name or a label to the item's name and throws std::invalid_argument
// when the text names no item or more than one.
TEST(ItemLookup, LabelsOfOneItemResolveCaseInsensitive) {
  auto h = testing_support::LoadHost();
  EXPECT_EQ(host::ResolveVariableName(*h, "Param_AI_Damping_0"), "Param_AI_Damping_0");
  // Both labels of polling_address match regardless of case, in either language.
  EXPECT_EQ(host::ResolveVariableName(*h, "POLL ADDR"), "polling_address");
  EXPECT_EQ(host::ResolveVariableName(*h, "aufrufadresse"), "polling_address");
  // try/catch rather than EXPECT_THROW, so the message text can be checked.
  try {
    host::ResolveVariableName(*h, "D\u00C4MPFUNG", "de");
    ADD_FAILURE() << "a label of two items named one";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("is the label of 2 items"), std::string::npos) << e.what();
  }
  EXPECT_THROW(host::ResolveVariableName(*h, "Analog input 1"), std::invalid_argument);
  EXPECT_THROW(host::ResolveVariableName(*h, "no such thing"), std::invalid_argument);
  // Case is ignored, so these differ by 0; kitten to sitting needs k to s, e to i and an added g,
  // which makes 3.
  EXPECT_EQ(host::TextDistance("Damping", "dAmPiNg"), 0u);
  EXPECT_EQ(host::TextDistance("kitten", "sitting"), 3u);
}

TEST(List, ItemsWithTheirLabelsFilteredByText) {
  // The filter text is the lower-case German label, yet the lines show English labels, so matching
  // is not limited to the language shown.
  const auto r = RunDdhost({"list", "variables", "--match", "d\u00E4mpfung"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // One line per item: name, two spaces, label.
  EXPECT_EQ(r.out, "Param_AI_Damping_1  Damping\nParam_AI_Damping_0  Damping\n");
  const auto menus = RunDdhost({"list", "menus", "--match", "observe", "--json"});
  ASSERT_EQ(menus.exit_code, 0);
  EXPECT_EQ(nlohmann::json::parse(menus.out)["items"][0]["name"], "observe_menu");
  // An unknown kind of list is a usage error, exit 2.
  EXPECT_EQ(RunDdhost({"list", "things"}).exit_code, 2);
}

}  // namespace
