/*
 * Looks up embedded web assets by request path, mapping the site root to the index page.
 */
#include "web/embedded.h"

#include <algorithm>

namespace web {

std::optional<Asset> FindAsset(std::string_view path) {
  if (path == "/") path = "/index.html";
  const auto assets = detail::Assets();
  // Linear scan that returns a copy of the first asset with that exact path.
  const auto found = std::find_if(assets.begin(), assets.end(),
                                  [&](const Asset& asset) { return asset.path == path; });
  if (found == assets.end()) return std::nullopt;
  return *found;
}

std::span<const Asset> AllAssets() { return detail::Assets(); }

}  // namespace web
