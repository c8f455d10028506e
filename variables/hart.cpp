// HART universal variables, HART code tables and the module-local variables.
#include "variables/catalog.h"

namespace quendal::variables {
namespace {

constexpr VarDef kRows[] = {
    {.name = "response_code",
     .shape = Shape::HartUniversal,
     .help = "Command Specific Response Code- Data that is returned in the Field Device response, "
             "that indicates the relative success of the Command sent in the Host request. This "
             "information may relate to the Data of the Host request or to the command itself.",
     .classes = C({10, 12}),
     .type = Enum(1, std::span<const EnumEntry>{})},
};

}  // namespace

std::span<const VarDef> HartAndLocalRows() { return kRows; }

}  // namespace quendal::variables
