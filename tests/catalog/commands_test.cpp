// Commands 0, 13, 170 and 171: whole layouts against the documents of the
// device description, and the element item that variable_array_index selects.
#include <string>
#include <vector>

#include "variables/index_map.h"
#include "tests/support/fixture.h"

namespace {

using testing_support::DescribeWith;
using testing_support::Json;
using testing_support::LoadHost;
using testing_support::ReadGolden;
using testing_support::SameJson;

const std::vector<std::string> kCommandNames = {"read_unique_identifier",
                                                "read_tag_descriptor_date", "read_index_parameter",
                                                "write_index_parameter"};

const std::string kNothing150 =
    "F3/A9/../Quendix/0401/Quendix_0401.ddl: 150, 31: reference evaluates to Nothing";
const std::string kNothing174 =
    "F3/A9/../Quendix/0401/Quendix_0401.ddl: 174, 31: reference evaluates to Nothing";
const std::string kNothing181 =
    "F3/A9/../Quendix/0401/Quendix_0401.ddl: 181, 31: reference evaluates to Nothing";

// The name the last reply item of a command refers to, or "" for nothing.
std::string SelectedVariable(host::Host& h, const std::string& command) {
  auto cmd = h.ComputeCommand(command);
  auto* t = static_cast<host::Transaction*>(cmd->transactions->items.at(0).get());
  auto* reply = static_cast<host::DataItemList*>(t->reply.get());
  auto* item = static_cast<host::DataItem*>(reply->items.back().get());
  return item->ref ? item->ref->Name() : std::string();
}

TEST(Commands, LayoutsWithAParameterIndex) {
  auto h = LoadHost();
  Json doc = DescribeWith(*h, {{"variable_array_index", host::Variant(std::int64_t{8336})}},
                          kCommandNames);
  EXPECT_TRUE(SameJson(ReadGolden("tests/golden/catalog/commands_index_8336.json"), doc));
}

// Index 0 selects nothing: the element items stay without reference and each
// reports its own text, 170 once, 171 for its request and then its reply.
TEST(Commands, LayoutsWithAnIndexThatSelectsNothing) {
  auto h = LoadHost();
  Json doc =
      DescribeWith(*h, {{"variable_array_index", host::Variant(std::int64_t{0})}}, kCommandNames);
  EXPECT_TRUE(SameJson(ReadGolden("tests/golden/catalog/commands_index_0.json"), doc));
}

TEST(Commands, ErrorTextsPerCommand) {
  auto h = LoadHost();
  h->SetValue("variable_array_index", host::Variant(std::int64_t{0x2012}));
  EXPECT_EQ(SelectedVariable(*h, "read_index_parameter"), "");
  EXPECT_EQ(h->errors().texts, std::vector<std::string>{kNothing150});
  h->errors().texts.clear();
  EXPECT_EQ(SelectedVariable(*h, "write_index_parameter"), "");
  EXPECT_EQ(h->errors().texts, (std::vector<std::string>{kNothing174, kNothing181}));
  h->errors().texts.clear();
  // Identity commands never look at the index.
  h->ComputeCommand("read_unique_identifier");
  h->ComputeCommand("read_tag_descriptor_date");
  EXPECT_TRUE(h->errors().texts.empty());
}

// The element is resolved each time the command is computed, from the value
// the index holds at that moment.
TEST(Commands, EveryParameterIndexSelectsItsVariable) {
  auto h = LoadHost();
  for (const auto& p : quendal::variables::kParameterIndexes) {
    h->SetValue("variable_array_index", host::Variant(std::int64_t{p.index}));
    ASSERT_EQ(SelectedVariable(*h, "read_index_parameter"), p.variable) << p.index;
    ASSERT_EQ(SelectedVariable(*h, "write_index_parameter"), p.variable) << p.index;
  }
  EXPECT_TRUE(h->errors().texts.empty());
}

TEST(Commands, AnUnsetIndexSelectsNothing) {
  auto h = LoadHost();
  EXPECT_EQ(SelectedVariable(*h, "read_index_parameter"), "");
  EXPECT_EQ(h->errors().texts, std::vector<std::string>{kNothing150});
}

// A second computation on the same object adds a second transaction and
// replaces the response-code list.
TEST(Commands, RecomputingTheSameObject) {
  auto h = LoadHost();
  auto cmd = h->ComputeCommand("write_index_parameter");
  auto first_codes = cmd->response_codes;
  hostmodel::Ptr<hostmodel::DDCommand> obj = cmd;
  h->dd().ComputeCmdAttrs(*h, *h, "write_index_parameter", obj);
  EXPECT_EQ(cmd->transactions->items.size(), 2u);
  EXPECT_NE(cmd->response_codes, first_codes);
  auto* codes = static_cast<host::ResponseCodeList*>(cmd->response_codes.get());
  std::vector<std::int32_t> values;
  for (const auto& c : codes->items)
    values.push_back(*static_cast<host::ResponseCode*>(c.get())->value);
  EXPECT_EQ(values,
            (std::vector<std::int32_t>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 29}));
}

// What a user sees on the command line.
TEST(Commands, DescribeOnTheCommandLine) {
  auto run = [](const std::string& index) {
    auto r = testing_support::RunDdhost({"describe", "--json", "--item", "read_index_parameter",
                                         "--item", "write_index_parameter", "--set",
                                         "variable_array_index=" + index});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return Json::parse(r.out);
  };
  Json found = run("14336");  // 0x3800
  EXPECT_EQ(found["items"][0]["transactions"][0]["reply"][3]["ref"], "Param_Calc_LinX_29_0");
  EXPECT_EQ(found["items"][1]["transactions"][0]["request"][1]["ref"], "Param_Calc_LinX_29_0");
  EXPECT_EQ(found["items"][1]["transactions"][0]["reply"][3]["ref"], "Param_Calc_LinX_29_0");
  EXPECT_EQ(found["error_log"], Json::array());

  Json missing = run("385");  // 0x0181
  EXPECT_TRUE(missing["items"][0]["transactions"][0]["reply"][3]["ref"].is_null());
  EXPECT_TRUE(missing["items"][1]["transactions"][0]["request"][1]["ref"].is_null());
  EXPECT_EQ(missing["error_log"], (Json{kNothing150, kNothing174, kNothing181}));
}

}  // namespace
