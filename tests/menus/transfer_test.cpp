// The upload and download lists: counts, the place of each conditional
// group, and what the two lists hold relative to each other.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "tests/menus/support.h"

namespace {

using menus_test::Apply;
using menus_test::Entries;
using menus_test::Sets;
using testing_support::LoadHost;

using V = host::Variant;
// Wraps an int as the 64-bit integer Variant that every selector value here is set with.
constexpr auto I = [](int v) { return V(std::int64_t{v}); };

// Builds the eight selector settings in argument order: signal types of inputs 0 and 1, the two
// calculation types, the two output sources and the two relay sources. Apply then sets them one
// after another.
const Sets kAllSelectors(int ai0, int ai1, int calc0, int calc1, int ao0, int ao1, int r0, int r1) {
  return {{"Param_AI_SignalType_0", I(ai0)}, {"Param_AI_SignalType_1", I(ai1)},
          {"Param_Calc_Type_0", I(calc0)},   {"Param_Calc_Type_1", I(calc1)},
          {"Param_AO_Source_0", I(ao0)},     {"Param_AO_Source_1", I(ao1)},
          {"Param_Relay_Source_0", I(r0)},   {"Param_Relay_Source_1", I(r1)}};
}

// One expectation covering both lists: the settings applied to a freshly loaded host, the two
// entry counts, and names checked only at the listed positions. An empty position list checks the
// count alone.
struct Case {
  const char* what;
  Sets sets;
  // Expected entry counts of the download and upload lists after the settings.
  std::size_t download, upload;
  // Entries expected at these positions (counted from 0).
  std::vector<std::pair<std::size_t, std::string>> download_at, upload_at;
};

// Group sizes follow from the expected positions: an input adds 21 download entries, a calculated
// value 10, an output 5 and a relay 8. A table adds 65 (LinCount plus 32 X and 32 Y), and the
// second table adds one more. With every channel on, 27 + 2·21 + 2·10 + 2·5 + 2·8 + 65 + 66 = 246.
// Only the tables lengthen the upload: 128 + 65 + 66 = 259.
TEST(TransferLists, CountsAndGroupPositionsFollowTheSelectors) {
  const Case cases[] = {
      {"every selector 0", {}, 27, 128,
       {{0, "Param_Diag_DeviceTag"}, {24, "Param_Math2_Calc_UpperBar"}, {25, "Param_System_AccessCode"},
        {26, "Param_WHG"}},
       {{0, "Param_HW_Options"}, {126, "Param_AI_AllowReset_1"},
        {127, "DDCsingleStorage_copy_of_Param_FC_HW_Options"}}},
      {"selectors below 0 count as off in the download", kAllSelectors(-1, -1, -1, -1, -1, -1, -1, -1),
       27, 128, {{25, "Param_System_AccessCode"}}, {}},
      {"only the second input", {{"Param_AI_SignalType_1", I(2)}}, 48, 128,
       {{25, "Param_AI_SignalRange_1"}, {45, "Param_AI_AllowReset_1"}, {46, "Param_System_AccessCode"}},
       {}},
      {"first input and first relay", {{"Param_AI_SignalType_0", I(4)}, {"Param_Relay_Source_0", I(5)}},
       27 + 21 + 8, 128,
       {{25, "Param_AI_SignalRange_0"}, {45, "Param_AI_AllowReset_0"}, {46, "Param_Relay_Function_0"},
        {53, "Param_Relay_FailMode_0"}},
       {}},
      {"first value linearises input 1", {{"Param_Calc_Type_0", I(4)}}, 27 + 10 + 65, 128 + 65,
       {{25, "Param_Calc_Tag_0"}, {35, "Param_System_AccessCode"}, {36, "Param_Calc_LinCount_0"},
        {37, "Param_Calc_LinX_1_0"}, {68, "Param_Calc_LinX_32_0"}, {69, "Param_Calc_LinY_1_0"},
        {100, "Param_Calc_LinY_32_0"}, {101, "Param_WHG"}},
       {{127, "Param_Calc_LinCount_0"}, {128, "Param_Calc_LinX_1_0"}, {191, "Param_Calc_LinY_32_0"},
        {192, "DDCsingleStorage_copy_of_Param_FC_HW_Options"}}},
      {"first value of type 5 carries no table", {{"Param_Calc_Type_0", I(5)}}, 37, 128,
       {{25, "Param_Calc_Tag_0"}, {35, "Param_System_AccessCode"}, {36, "Param_WHG"}}, {}},
      {"second value of type 4 carries no table", {{"Param_Calc_Type_1", I(4)}}, 37, 128,
       {{25, "Param_Calc_Tag_1"}, {36, "Param_WHG"}}, {}},
      {"second value linearises input 2", {{"Param_Calc_Type_1", I(5)}}, 27 + 10 + 66, 128 + 66,
       {{36, "Param_Math2_Calc_LinCount"}, {37, "Param_Calc_LinCount_1"}, {38, "Param_Calc_LinX_1_1"},
        {101, "Param_Calc_LinY_32_1"}, {102, "Param_WHG"}},
       {{127, "Param_Math2_Calc_LinCount"}, {128, "Param_Calc_LinCount_1"},
        {192, "Param_Calc_LinY_32_1"}, {193, "DDCsingleStorage_copy_of_Param_FC_HW_Options"}}},
      {"every channel on, both tables", kAllSelectors(1, 3, 4, 6, 1, 4, 2, 5), 246, 259,
       {{25, "Param_AI_SignalRange_0"}, {46, "Param_AI_SignalRange_1"}, {67, "Param_Calc_Tag_0"},
        {77, "Param_Calc_Tag_1"}, {87, "Param_AO_SignalType_0"}, {92, "Param_AO_SignalType_1"},
        {97, "Param_Relay_Function_0"}, {105, "Param_Relay_Function_1"},
        {113, "Param_System_AccessCode"}, {114, "Param_Calc_LinCount_0"},
        {179, "Param_Math2_Calc_LinCount"}, {245, "Param_WHG"}},
       {{127, "Param_Calc_LinCount_0"}, {192, "Param_Math2_Calc_LinCount"},
        {258, "DDCsingleStorage_copy_of_Param_FC_HW_Options"}}},
  };
  // Each case loads its own host, so settings from an earlier case never reach a later one.
  for (const auto& c : cases) {
    auto h = LoadHost();
    Apply(*h, c.sets);
    const auto download = Entries(*h, "download_variables");
    const auto upload = Entries(*h, "upload_variables");
    EXPECT_EQ(download.size(), c.download) << c.what;
    EXPECT_EQ(upload.size(), c.upload) << c.what;
    for (const auto& [i, name] : c.download_at) {
      // Stops the test before indexing past a list shorter than expected.
      ASSERT_LT(i, download.size()) << c.what;
      EXPECT_EQ(download[i], name) << c.what << " download #" << i;
    }
    for (const auto& [i, name] : c.upload_at) {
      ASSERT_LT(i, upload.size()) << c.what;
      EXPECT_EQ(upload[i], name) << c.what << " upload #" << i;
    }
  }
}

// With every channel on and both tables present, the upload taken as a set must be the download
// plus exactly the thirteen listed names.
TEST(TransferLists, TheUploadReadsEveryDownloadedVariableAndThirteenMore) {
  auto h = LoadHost();
  Apply(*h, kAllSelectors(1, 1, 4, 6, 1, 1, 1, 1));
  const auto download = Entries(*h, "download_variables");
  const auto upload = Entries(*h, "upload_variables");
  const std::set<std::string> down(download.begin(), download.end());
  const std::set<std::string> up(upload.begin(), upload.end());
  // A set smaller than its list means some name occurs twice.
  EXPECT_EQ(down.size(), download.size()) << "a variable written twice";
  EXPECT_EQ(up.size(), upload.size()) << "a variable read twice";
  std::set<std::string> upload_only;
  // std::set iterates in sorted order, which set_difference and includes both require.
  std::set_difference(up.begin(), up.end(), down.begin(), down.end(),
                      std::inserter(upload_only, upload_only.end()));
  const std::set<std::string> expected = {
      "Param_HW_Options",      "Param_FC_HW_Options",  "Param_FC_HW_Options2",
      "Param_Diag_SerialNo",   "Param_Diag_OrderCode", "Param_Diag_OrderIdent",
      "Param_Diag_FWVersion",  "Param_Diag_ENPVersion", "Param_Diag_SimuAO1",
      "Param_Diag_SimuAO2",    "Param_Diag_SimuRelay1", "Param_Diag_SimuRelay2",
      "DDCsingleStorage_copy_of_Param_FC_HW_Options"};
  EXPECT_EQ(upload_only, expected);
  // Together with the comparison above, this makes the upload exactly the download plus the
  // thirteen names.
  EXPECT_TRUE(std::includes(up.begin(), up.end(), down.begin(), down.end()));
}

// A computed menu is a snapshot. The list obtained before SetValue keeps its 27 entries, and only
// a new ComputeMenu sees the 10 value entries and the 65 table entries.
TEST(TransferLists, FollowChangedValuesOnlyWhenComputedAgain) {
  auto h = LoadHost();
  auto menu = h->ComputeMenu("download_variables");
  auto* before = dynamic_cast<host::MenuItemList*>(menu->items.get());
  // dynamic_cast yields null when items is no MenuItemList, and the assertion stops the test
  // before the pointer is used.
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->paths.size(), 27u);
  h->SetValue("Param_Calc_Type_0", I(4));
  EXPECT_EQ(before->paths.size(), 27u);
  EXPECT_EQ(Entries(*h, "download_variables").size(), 27u + 10 + 65);
}

}  // namespace
