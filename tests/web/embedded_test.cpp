// The web page compiled into ddhost: the page and every file it loads are
// found by their request paths, with the right content types, and nothing
// else is.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "web/embedded.h"

namespace {

std::string Text(const web::Asset& asset) {
  return {reinterpret_cast<const char*>(asset.bytes.data()), asset.bytes.size()};
}

class EmbeddedPage : public testing::Test {
 protected:
  void SetUp() override {
    if (web::AllAssets().empty()) GTEST_SKIP() << "ddhost was built without its web page";
  }
};

TEST_F(EmbeddedPage, RootIsThePageAndLoadsOnlyEmbeddedFiles) {
  const auto page = web::FindAsset("/");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->path, "/index.html");
  EXPECT_EQ(page->content_type, "text/html; charset=utf-8");
  EXPECT_FALSE(page->immutable);
  const std::string html = Text(*page);

  // Every script and style sheet the page names is embedded; none comes from elsewhere.
  const std::regex ref(R"re((?:src|href)="([^"]+)")re");
  int scripts = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), ref), end; it != end; ++it) {
    const std::string target = (*it)[1];
    ASSERT_EQ(target.rfind("/", 0), 0u) << target << " is not a path on ddhost";
    if (target.rfind("/api/", 0) == 0) continue;  // icons come from the module at run time
    const auto asset = web::FindAsset(target);
    ASSERT_TRUE(asset.has_value()) << target;
    EXPECT_TRUE(asset->immutable) << target;
    if (target.ends_with(".js")) {
      EXPECT_EQ(asset->content_type, "text/javascript; charset=utf-8");
      ++scripts;
    }
  }
  EXPECT_EQ(scripts, 1);
  EXPECT_EQ(html.find("http://"), std::string::npos);
  EXPECT_EQ(html.find("https://"), std::string::npos);
}

TEST_F(EmbeddedPage, EveryFileHasBytesAndAKnownType) {
  for (const auto& asset : web::AllAssets()) {
    EXPECT_FALSE(asset.bytes.empty()) << asset.path;
    EXPECT_NE(asset.content_type, "application/octet-stream") << asset.path;
    const auto again = web::FindAsset(asset.path);
    ASSERT_TRUE(again.has_value()) << asset.path;
    EXPECT_EQ(again->bytes.data(), asset.bytes.data());
  }
}

TEST_F(EmbeddedPage, FindsNothingOutsideTheBuiltFiles) {
  for (const char* path : {"", "index.html", "/index.html/", "/assets/", "/assets", "/../index.html",
                           "/assets/../index.html", "//index.html", "/api/identity", "/INDEX.HTML",
                           "/index.html?x=1", "/etc/passwd"}) {
    EXPECT_FALSE(web::FindAsset(path).has_value()) << '"' << path << '"';
  }
}

}  // namespace
