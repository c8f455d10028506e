// Names the item list does not hold must stop the build. Compiled by CTest
// (label compile-fail) once per case: case 0 is the control, written like
// the module's own rows, and must compile; every other case must not.
#include "variables/channels.h"
#include "variables/parameter.h"

namespace quendal::variables {

#if QUENDAL_CASE == 0
// Control: a registered variable, a channel member that exists for both
// channels, and a device parameter named in a method step.
constexpr VarDef kRow{.name = "Param_WHG", .unit = UnitOf("Param_AI_Unit_0")};
constexpr VarDef kMembers[] = {{.member = "Damping"}};
constexpr auto kChannel = channels::Generate(kMembers, "Param_AI_", "_1");
constexpr Parameter kStep = "Param_WHG";
#elif QUENDAL_CASE == 1
// A row naming an unregistered variable.
constexpr VarDef kRow{.name = "Param_WHGG"};
#elif QUENDAL_CASE == 3
// A channel member that gives an unregistered name.
constexpr VarDef kMembers[] = {{.member = "Dampning"}};
constexpr auto kChannel = channels::Generate(kMembers, "Param_AI_", "_1");
#elif QUENDAL_CASE == 4
// A method step naming a variable the device holds under no index.
constexpr Parameter kStep = "loc_isOnline";
#endif

}  // namespace quendal::variables
