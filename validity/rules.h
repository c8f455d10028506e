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

// Each part of the catalogue gives the rules of its variables; together they
// hold one rule per variable.
std::span<const Rule> DeviceParameterRules();
std::span<const Rule> ChannelRules();
std::span<const Rule> HartAndLocalRules();

}  // namespace quendal::validity
