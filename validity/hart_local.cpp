// Validity of the HART universal and module-local variables. Apart from
// the two status callbacks of the table transfer, which follow the
// calculation that uses their table, these rules are constants or leave the
// validity as the host holds it.
#include "validity/predicates.h"
#include "validity/rules.h"

namespace quendal::validity {
namespace {

using namespace when;
// The aliases keep the rows short. Only the two status callbacks have a predicate; every other row
// gives just a name and a kind.
constexpr Kind kConditional = Kind::Conditional;
constexpr Kind kAlways = Kind::Always;
// This is the only one of the three rule sets that uses Never.
constexpr Kind kNever = Kind::Never;
// Untouched is used for most rows here, against a single linearisation point in the channel rules.
constexpr Kind kUntouched = Kind::Untouched;

// StatusCallback_00 needs Param_Calc_Type_0 to equal exactly 4, unlike CalcFromTypeFour, which
// accepts 4 and above. StatusCallback_01 is valid for Param_Calc_Type_1 of 5 or 6. For example,
// type 6 makes input_two false and calc_one true, so the callback is valid, while type 4 on the
// second calculation leaves it invalid. Both predicates are plain functions bound to a fixed
// index, not templates. The Param_HeightUnit and Param_VolumeUnit rows are Always, while their
// Scale counterparts at the end are Untouched.
constexpr Rule kRules[] = {
    {"StatusCallback_00", kConditional, &CalcOneLinearisesInput},
    {"StatusCallback_01", kConditional, &CalcTwoLinearises},

    {"__DDC__INVOKEFUNCTIONID", kAlways},
    {"Param_HeightUnit_00", kAlways},
    {"Param_VolumeUnit_00", kAlways},
    {"Param_HeightUnit_01", kAlways},
    {"Param_VolumeUnit_01", kAlways},

    // The tank descriptions are invalid whatever the values.
    {"LevelTankDescription_LOCAL_00", kNever},
    {"LevelTankDescription_LOCAL_01", kNever},

    // The rest keep the validity the host gives them.
    // HART universal variables.
    {"manufacturer_id", kUntouched},
    {"device_type", kUntouched},
    {"request_preambles", kUntouched},
    {"universal_revision", kUntouched},
    {"transmitter_revision", kUntouched},
    {"software_revision", kUntouched},
    {"hardware_revision", kUntouched},
    {"physical_signaling_code", kUntouched},
    {"device_flags", kUntouched},
    {"device_id", kUntouched},
    {"polling_address", kUntouched},
    {"tag", kUntouched},
    {"descriptor", kUntouched},
    {"date", kUntouched},
    {"response_code", kUntouched},
    {"device_status", kUntouched},

    // Code tables.
    {"units_code", kUntouched},
    {"company_identification_code", kUntouched},
    {"material_code", kUntouched},
    {"transfer_function_code", kUntouched},
    {"alarm_selection_code", kUntouched},
    {"write_protect_code", kUntouched},
    {"burst_mode_control_code", kUntouched},
    {"operating_mode_code", kUntouched},
    {"analog_output_numbers_code", kUntouched},
    {"physical_signaling_codes", kUntouched},
    {"flag_assignment", kUntouched},
    {"unique_device_type_code", kUntouched},
    {"rosemount_model_code", kUntouched},
    {"rosemount_analytical_model_code", kUntouched},
    {"kayray_model_code", kUntouched},
    {"micro_motion_model_code", kUntouched},

    // Reserved and bookkeeping variables, unit strings of outputs and relays.
    {"__DDC__DynAvailTime", kUntouched},
    {"__DDC__RefreshOnConnect", kUntouched},
    {"__DDC__StaticAvailTime", kUntouched},
    {"__DDC__abort_process", kUntouched},
    {"DDCsingleStorage_copy_of_Param_FC_HW_Options", kUntouched},
    {"DDCsingleStorage_pre_uploadHasRun", kUntouched},
    {"variable_array_index", kUntouched},
    {"loc_Celsuis_string", kUntouched},
    {"loc_Fahrenheit_string", kUntouched},
    {"loc_Kelvin_string", kUntouched},
    {"loc_isOnline", kUntouched},
    {"Param_AnaOut_Unit_Assignment_0", kUntouched},
    {"Param_AnaOut_Unit_Assignment_1", kUntouched},
    {"Param_Relay_Unit_Assignment_0", kUntouched},
    {"Param_Relay_Unit_Assignment_1", kUntouched},

    // Unit helpers and table tools.
    {"ProgressCallback_00", kUntouched},
    {"ProgressCallback_01", kUntouched},
    {"LinTypeX_00", kUntouched},
    {"LinTypeY_00", kUntouched},
    {"LinTypeX_01", kUntouched},
    {"LinTypeY_01", kUntouched},
    {"MeasurandCombined", kUntouched},
    {"MeasurandLinearized", kUntouched},
    {"LevelType", kUntouched},
    {"TableDisplayType", kUntouched},
    {"LocalInstanceKey_00", kUntouched},
    {"LocalInstanceKey_01", kUntouched},
    {"LocalTableKey", kUntouched},
    {"LinTankList_00", kUntouched},
    {"LinTankList_01", kUntouched},
    {"MassUnitUserValue", kUntouched},
    {"MassUnitScale", kUntouched},
    {"MassUnitText", kUntouched},
    {"MassUnit", kUntouched},
    {"VolumeUnitUserValue", kUntouched},
    {"VolumeUnitText_00", kUntouched},
    {"VolumeUnitText_01", kUntouched},
    {"VolumeUnit", kUntouched},
    {"HeightUnitUserValue", kUntouched},
    {"HeightUnitText_00", kUntouched},
    {"HeightUnitText_01", kUntouched},
    {"HeightUnit", kUntouched},
    {"Pressure1UnitUserValue", kUntouched},
    {"Pressure1UnitScale", kUntouched},
    {"Pressure1UnitText", kUntouched},
    {"Pressure1Unit", kUntouched},
    {"parLocalTableModified", kUntouched},
    {"Param_VolumeUnitScale_00", kUntouched},
    {"Param_HeightUnitScale_00", kUntouched},
    {"Param_VolumeUnitScale_01", kUntouched},
    {"Param_HeightUnitScale_01", kUntouched},
};

}  // namespace

// As with the device parameters, the static constexpr array is returned as a span. Callers get a
// view that stays valid for the program's lifetime and costs nothing to build.
std::span<const Rule> HartAndLocalRules() { return kRules; }

}  // namespace quendal::validity
