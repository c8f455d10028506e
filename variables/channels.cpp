// Parameters of the two analog inputs, the two calculated values, the
// linearisation points, the two analog outputs and the two relays.
#include "variables/catalog.h"
#include "variables/enum_rules.h"
#include "variables/rules.h"

namespace quendal::variables {
namespace {

constexpr VarDef kRows[] = {
    {.name = "Param_AI_Unit_0",
     .label = "Unit|de|Einheit",
     .help = "Unit|de|Einheit",
     .classes = C({8}),
     .handling = ByRule(&rules::WriteLock),
     .type = Ascii(5),
     .post_edit = kPairOnlineFirst},
};

}  // namespace

std::span<const VarDef> ChannelRows() { return kRows; }

}  // namespace quendal::variables
