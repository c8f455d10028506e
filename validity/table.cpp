// Validity rules of all variables, in registration order.
#include "validity/rules.h"

namespace quendal::validity {
namespace {

constexpr Rule kRules[] = {
    {"Param_WHG", Kind::Always},
};

}  // namespace

std::span<const Rule> AllRules() { return kRules; }

}  // namespace quendal::validity
