// Picking the language of a LocalizedText.
#include <gtest/gtest.h>

#include "host/localized_text.h"

namespace {

TEST(LocalizedText, PicksTheLanguageThenDefaultThenEnglish) {
  struct Case {
    const char* text;
    const char* lang;
    const char* shown;
  };
  const char* const height = "|en|HEIGHT UNIT|de|EINHEIT HÖHE|fr|UNITÉ HAUTEUR|it|UNITA' ALTEZZA";
  const Case cases[] = {
      {"Unit|de|Einheit", "en", "Unit"},
      {"Unit|de|Einheit", "de", "Einheit"},
      {"Unit|de|Einheit", "fr", "Unit"},  // no French: the default part
      {height, "it", "UNITA' ALTEZZA"},
      {height, "de", "EINHEIT HÖHE"},
      {height, "en", "HEIGHT UNIT"},
      {height, "es", "HEIGHT UNIT"},  // empty default part: English
      {"Tag|fr|Repère|de|Kennzeichnung|kt|Tagu", "kt", "Tagu"},
      {"Tag|fr|Repère|de|Kennzeichnung|kt|Tagu", "fr", "Repère"},
      {"|de|Nur deutsch", "fr", "Nur deutsch"},  // neither default nor English: what there is
      {"Quendal", "de", "Quendal"},
      {"", "de", ""},
      {"a|b|de|c", "en", "a|b"},          // a bar without a tag belongs to the text
      {"a|b|de|c", "de", "c"},
      {"Text|EN|Other", "en", "Text|EN|Other"},  // tags are lower case
      {"Ende|de|", "de", ""},             // a variant given empty stays empty
      {"channel\xE2\x80\xA6.|de|Kanal\xE2\x80\xA6.", "de", "Kanal\xE2\x80\xA6."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::ResolveText(c.text, c.lang), c.shown) << c.text << " in " << c.lang;
  }
}

}  // namespace
