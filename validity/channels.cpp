#include "validity/predicates.h"
#include "validity/rules.h"

namespace quendal::validity {
namespace {

constexpr Rule kRules[] = {
    {""},
};

}  // namespace

std::span<const Rule> ChannelRules() { return kRules; }

}  // namespace quendal::validity
