#pragma once
// The validity rule of every variable.
#include <span>
#include <string_view>

#include "variables/reader.h"

namespace quendal::validity {

enum class Kind : std::uint8_t {
  Untouched,    // leaves the validity the host object holds
  Always,       // valid
  Never,        // invalid
  Conditional,  // valid, then the outcome of `when`
};

struct Rule {
  std::string_view name;
  Kind kind = Kind::Untouched;
  variables::Predicate when = nullptr;
};

// One rule per variable.
std::span<const Rule> AllRules();

}  // namespace quendal::validity
