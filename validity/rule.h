#pragma once
// A variable's validity rule, as its row states it, and how it is applied.
#include <cstdint>

#include "catalog/reader.h"
#include "hostmodel/kernel.h"

namespace quendal::validity {

struct Rule {
  enum class Kind : std::uint8_t {
    Untouched,    // leaves the validity the host object holds
    Always,       // valid
    Never,        // invalid
    Conditional,  // valid, then the outcome of `when`
  };
  Kind kind = Kind::Untouched;
  catalog::Predicate when = nullptr;
};

inline constexpr Rule kValidityUntouched{};
inline constexpr Rule kAlwaysValid{Rule::Kind::Always};
inline constexpr Rule kNeverValid{Rule::Kind::Never};
constexpr Rule ValidWhen(catalog::Predicate when) { return {Rule::Kind::Conditional, when}; }

// Sets the object's validity by the rule; a condition reads the values it
// needs through the host at this moment.
void Apply(const Rule& rule, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
           hostmodel::DDVariable& obj);

}  // namespace quendal::validity
