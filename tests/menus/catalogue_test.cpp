// The menu tables themselves: one definition per registered menu, and every
// entry they can produce names a registered item of its kind.
#include <map>

#include <gtest/gtest.h>

#include "catalog/registry.h"
#include "menus/interpreter.h"

namespace {

using hostmodel::ItemKind;
namespace menus = quendal::menus;
namespace catalog = quendal::catalog;

TEST(MenuCatalogue, EveryRegisteredMenuHasItsDefinition) {
  // MenuAt takes a position in kMenuNames and must return the definition of that same name;
  // positions outside the range, below zero and at the size, give null.
  for (std::size_t i = 0; i < catalog::kMenuNames.size(); ++i) {
    const menus::MenuDef* def = menus::MenuAt(static_cast<int>(i));
    ASSERT_NE(def, nullptr) << catalog::kMenuNames[i];
    EXPECT_EQ(def->name, catalog::kMenuNames[i]);
  }
  EXPECT_EQ(menus::MenuAt(-1), nullptr);
  EXPECT_EQ(menus::MenuAt(static_cast<int>(catalog::kMenuNames.size())), nullptr);
  std::size_t defined = 0;
  // The sizes of the three parts must add up to the registered count, on top of every position
  // resolving above.
  for (auto part : {menus::TreeMenus(), menus::TransferMenus(), menus::FurtherMenus()}) defined += part.size();
  EXPECT_EQ(defined, catalog::kMenuNames.size());
}

// With every condition taken as true, the tables hold the module's 1202
// entries: 1137 variables, 61 menus and 4 methods, each registered.
TEST(MenuCatalogue, AllEntriesNameRegisteredItemsOfTheirKind) {
  std::map<ItemKind, int> count;
  for (std::size_t i = 0; i < catalog::kMenuNames.size(); ++i) {
    const menus::MenuDef& def = *menus::MenuAt(static_cast<int>(i));
    menus::Walk(
        def, [](menus::When, int) { return true; },
        [&](const menus::Entry& e) {
          ++count[e.kind];
          // Stays -1 for a kind outside the three, which fails the check below; count.size() also
          // confirms that no other kind appears.
          int found = -1;
          switch (e.kind) {
            case ItemKind::Variable: found = catalog::kVariables.Find(e.name); break;
            case ItemKind::Menu: found = catalog::kMenus.Find(e.name); break;
            case ItemKind::Method: found = catalog::kMethods.Find(e.name); break;
            default: break;
          }
          EXPECT_GE(found, 0) << def.name.text() << ": " << e.name;
        });
  }
  EXPECT_EQ(count[ItemKind::Variable], 1137);
  EXPECT_EQ(count[ItemKind::Menu], 61);
  EXPECT_EQ(count[ItemKind::Method], 4);
  EXPECT_EQ(count.size(), 3u);
}

TEST(MenuCatalogue, LabelsNameTheChannel) {
  // Labels keep the "default|de|German" form; LinMenu_01_00 expects its own name as its label and
  // upload_variables an empty one.
  const std::map<std::string, std::string> cases = {
      {"Menu_41_1_Off_Exp", "Analog input 2|de|Analogeingang 2"},
      {"Menu_43_0_On", "Calculated value 1|de|Berechneter Wert 1"},
      {"Menu_47_1_On", "Relay 2|de|Relais 2"},
      {"LinMenu_01_00", "LinMenu_01_00"},
      {"MesswerteTemplate", "Quendal"},
      {"upload_variables", ""},
  };
  for (const auto& [name, label] : cases) {
    // The index Find gives in kMenus goes straight to MenuAt, so the two orders must agree for
    // these names.
    EXPECT_EQ(menus::LabelOf(*menus::MenuAt(catalog::kMenus.Find(name))), label) << name;
  }
}

}  // namespace
