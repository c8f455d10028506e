// A value as a technician reads it: a number shown by the display format its
// variable gives (the formats a device description writes, everything else
// as %G, so that no format from a module can make the host print more than
// the number), and a value shown with its label from one computation.
#include <gtest/gtest.h>

#include "host/shown_value.h"
#include "tests/support/fixture.h"

namespace {

TEST(NumberFormat, FollowsTheDisplayFormatAndShowsAnythingElseAsG) {
  struct Case {
    const char* format;
    const char* shown;
  };
  const Case cases[] = {
      {"6.2f", " 12.35"},
      {"%6.2f", " 12.35"},
      {".1f", "12.3"},
      {"%.3e", "1.235e+01"},
      {"E", "1.234560E+01"},
      {"g", "12.3456"},
      {"-8.1f", "12.3    "},
      {"08.2f", "00012.35"},
      {"+.0f", "+12"},
      {"12.4F", "     12.3456"},
      {"%G", "12.3456"},
      // Not a display format: shown as %G.
      {"", "12.3456"},
      {"%", "12.3456"},
      {"%s", "12.3456"},
      {"%n", "12.3456"},
      {"6.2d", "12.3456"},
      {"6.2lf", "12.3456"},
      {"123f", "12.3456"},    // width of three digits
      {"6.f", "12.3456"},     // a point without a precision
      {"6.123f", "12.3456"},  // precision of three digits
      {"*.*f", "12.3456"},
      {"6.2f%n", "12.3456"},
      {"6.2f ", "12.3456"},
      {"%%6.2f", "12.3456"},
      {"f%s", "12.3456"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::FormatNumber(12.3456, c.format), c.shown) << '"' << c.format << '"';
}

// Every variable, in English and German, secrets included: the label and the
// value shown together are the ones shown apart.
TEST(ShownValue, ShownWithItsLabelAsApart) {
  auto h = testing_support::LoadHost();
  int variables = 0;
  for (const auto& item : h->registry().items) {
    if (!item->AsVariable()) continue;
    ++variables;
    const std::string name = item->name();
    for (const char* lang : {"en", "de"}) {
      const auto [label, shown] = host::ShowLabelled(*h, name, lang);
      EXPECT_EQ(label, host::LabelOf(*h, name, lang)) << name << " in " << lang;
      EXPECT_EQ(shown.ToJson(), host::Show(*h, name, lang).ToJson()) << name << " in " << lang;
    }
  }
  EXPECT_GT(variables, 300);
}

}  // namespace
