// `ddhost menu`: the trees as a user reads them. Only the menus' own texts
// are checked exactly; variables are checked for their form.
#include <gtest/gtest.h>

#include "host/menu_tree.h"
#include "tests/support/fixture.h"

namespace {

using testing_support::Json;
using testing_support::LoadHost;
using testing_support::RunDdhost;

// The lines of menus: variables and methods end in a bracketed remark.
std::string MenuLines(const std::string& out) {
  std::string menus;
  std::size_t start = 0;
  while (start < out.size()) {
    // On a last line without a newline find gives npos, substr takes the rest, and start jumps to
    // the end, so the loop stops.
    std::size_t end = out.find('\n', start);
    std::string line = out.substr(start, end - start);
    // Lines with a two-space "(" remark are variables or methods and are left out; a menu line
    // such as "  Setup" has none.
    if (line.find("  (") == std::string::npos) menus += line + "\n";
    start = end == std::string::npos ? out.size() : end + 1;
  }
  return menus;
}

TEST(MenuCli, OfflineTreeInGermanWithoutSecondChannelOrRelays) {
  // With Param_HW_Options at 0 the tree holds only first-channel menus and no relay menu, all in
  // German.
  auto r = RunDdhost({"menu", "offline", "--lang", "de", "--all", "--set", "Param_HW_Options=0"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(MenuLines(r.out),
            "Quendal\n"
            "  Anzeige\n"
            "  Setup\n"
            "    Analogeingang 1\n"
            "    Berechneter Wert 1\n"
            "    Analogausgang 1\n"
            "    System\n"
            "  Diagnose\n"
            "    Geräteinformation\n"
            "  Experte\n"
            "    System\n"
            "    Eingang\n"
            "      Analogeingang 1\n"
            "    Ausgang\n"
            "      Analogausgang 1\n"
            "    Applikation\n"
            "      Berechneter Wert 1\n"
            "    Diagnose\n"
            "      Geräteinformation\n");
  // Every other line is a variable with its validity and handling, one level
  // below its menu.
  std::size_t variables = 0, start = 0;
  while (start < r.out.size()) {
    std::size_t end = r.out.find('\n', start);
    std::string line = r.out.substr(start, end - start);
    start = end + 1;
    if (line.find("  (") == std::string::npos) continue;
    ++variables;
    // The accepted remarks are the German forms of read/write, read only, invalid and method.
    EXPECT_TRUE(line.find("  (lesen/schreiben)") != std::string::npos || line.find("  (nur lesen)") != std::string::npos ||
                line.find("  (ungültig, ") != std::string::npos || line.find("  (Methode") != std::string::npos)
        << line;
    // The remark must close the line.
    EXPECT_EQ(line.back(), ')') << line;
  }
  EXPECT_GT(variables, 50u);
}

TEST(MenuCli, OnlineTreeInEnglishByDefaultWithRelays) {
  auto r = RunDdhost({"menu", "online", "--set", "Param_HW_Options=4"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string menus = MenuLines(r.out);
  // Only the part before Diagnostics is compared exactly; with Param_HW_Options at 4, Relay 1 and
  // Relay 2 sit between the output and System.
  EXPECT_EQ(menus.substr(0, menus.find("  Diagnostics\n")),
            "Quendal\n"
            "  Display\n"
            "  Setup\n"
            "    Analog input 1\n"
            "    Calculated value 1\n"
            "    Analog output 1\n"
            "    Relay 1\n"
            "    Relay 2\n"
            "    System\n");
  EXPECT_NE(menus.find("    Diagnostics logbook\n"), std::string::npos);
  // A language without its own texts falls back to the default part.
  auto fr = RunDdhost({"menu", "online", "--lang", "fr", "--set", "Param_HW_Options=4"});
  ASSERT_EQ(fr.exit_code, 0) << fr.err;
  // The French run must give the same menu lines, word for word, as the English one.
  EXPECT_EQ(MenuLines(fr.out), menus);
}

TEST(MenuCli, MethodsAreMarkedAndNamesShownOnRequest) {
  auto r = RunDdhost({"menu", "LinMenu_00_00", "--names"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // --names adds each item's name in brackets after its text, and the first line is the menu
  // itself.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "LinMenu_00_00 [LinMenu_00_00]");
  // Methods carry a "(method" remark right after their bracketed name, while Param_Calc_LinY_32_0
  // has its own remark.
  EXPECT_NE(r.out.find("[ReadTableFromDevice_00]  (method"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[WriteTableToDevice_00]  (method"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[Param_Calc_LinY_32_0]  ("), std::string::npos) << r.out;
}

// Walks the JSON tree recursively and counts variables through the reference; a node missing name
// or kind stops only that call, as ASSERT returns from the function.
void CheckNode(const Json& node, int& variables) {
  ASSERT_TRUE(node.contains("name") && node.contains("kind")) << node.dump();
  if (node["kind"] == "variable") {
    ++variables;
    for (const char* key : {"valid", "read", "write"}) EXPECT_TRUE(node[key].is_boolean()) << node.dump();
    // A variable's label may be null, but its shown text must be a string.
    EXPECT_TRUE(node["label"].is_string() || node["label"].is_null());
    EXPECT_TRUE(node["text"].is_string());
    EXPECT_TRUE(node.contains("value"));
  }
  if (node["kind"] == "menu") {
    // Menus must have a label, and only menu entries are descended into.
    EXPECT_TRUE(node["label"].is_string()) << node["name"];
    for (const auto& e : node["entries"]) CheckNode(e, variables);
  }
}

TEST(MenuCli, JsonKeepsTheModulesTextsAndAddsTheShownOnes) {
  auto r = RunDdhost({"menu", "online", "--json", "--all", "--lang", "de", "--set", "Param_HW_Options=5",
                      "--set", "Param_Calc_Type_1=6", "--set", "Param_Application=1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Json tree = Json::parse(r.out);
  // The label keeps the module's full multi-language text, while text is the German one that is
  // shown.
  EXPECT_EQ(tree["name"], "root_menu_online");
  EXPECT_EQ(tree["label"], "Quendal|de|Quendal");
  EXPECT_EQ(tree["text"], "Quendal");
  // Setup is the root's second entry.
  const Json& setup = tree["entries"][1];
  EXPECT_EQ(setup["label"], "Setup|de|Setup");
  std::vector<std::string> submenus;
  for (const auto& e : setup["entries"]) {
    if (e["kind"] == "menu") submenus.push_back(e["text"]);
  }
  // With Param_HW_Options at 5 both channels and both relays appear, each in German.
  EXPECT_EQ(submenus, (std::vector<std::string>{"Analogeingang 1", "Analogeingang 2", "Berechneter Wert 1",
                                                "Berechneter Wert 2", "Analogausgang 1", "Analogausgang 2",
                                                "Relais 1", "Relais 2", "System"}));
  int variables = 0;
  CheckNode(tree, variables);
  EXPECT_GT(variables, 150);
}

TEST(MenuCli, BadUsageIsRefused) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"menu"},
           {"menu", "sideways"},
           {"menu", "Param_WHG"},
           {"menu", "online", "--lang", "deu"},
           {"menu", "online", "--set", "NoSuchVariable=1"},
       }) {
    auto r = RunDdhost(args);
    // Each refusal must exit with 2, and the first newline in the error text must be its last
    // character.
    EXPECT_EQ(r.exit_code, 2) << args.back();
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

TEST(MenuTree, ValuesAreShownAsTheHostHoldsThem) {
  auto h = LoadHost();
  h->SetValue("Param_DispContrast", host::Variant(std::int64_t{7}));
  // Built in process without ddhost; the contrast set just before comes back as the number 7 in
  // the fifth entry, while the first entry's value is null.
  const Json tree = host::MenuTree(*h, "Menu_10_Off", "en");
  EXPECT_EQ(tree["text"], "Display");
  ASSERT_EQ(tree["entries"].size(), 7u);
  EXPECT_EQ(tree["entries"][4]["name"], "Param_DispContrast");
  EXPECT_EQ(tree["entries"][4]["value"], 7);
  EXPECT_TRUE(tree["entries"][0]["value"].is_null());
}

}  // namespace
