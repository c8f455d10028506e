#include "validity/predicates.h"
#include "validity/rules.h"

namespace quendal::validity {
namespace {

constexpr Rule kRules[] = {
    {"Param_WHG", Kind::Always},
};

}  // namespace

std::span<const Rule> DeviceParameterRules() { return kRules; }

}  // namespace quendal::validity
