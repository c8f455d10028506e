// Device parameters that belong to no channel: identification, diagnostics,
// operating hours, simulation, system settings, display, live values and
// the minimum/maximum memories.
#include "variables/catalog.h"
#include "variables/rules.h"

namespace quendal::variables {
namespace {

constexpr EnumEntry kOverfillProtection[] = {{0, "No|de|nein"}, {1, "German WHG|de|Deutsches WHG"}};

constexpr VarDef kRows[] = {
    {.name = "Param_WHG",
     .label = "Overfill protection|de|Überfüllsicherung",
     .help = "By activating WHG-overfill functionality all relevant parameters will be locked for "
             "editing|de|Bei Aktivierung der WHG-Sicherungsfunktionalität werden alle relevanten "
             "Geräteparameter für Änderungen gesperrt.",
     .classes = C({8}),
     .handling = kReadWrite,
     .type = Enum(2, kOverfillProtection)},
};

}  // namespace

std::span<const VarDef> DeviceParameterRows() { return kRows; }

}  // namespace quendal::variables
