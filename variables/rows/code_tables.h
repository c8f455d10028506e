/*
 * Declares the enumeration tables of the common code variables and the rows that bind each table
 * to its variable. The CodeTable shape makes the interpreter run only Type() and Class().
 * Enumeration fills the object's existing type spec with size 1 and the table's entries in order,
 * followed by any groups. Class() then leaves flag 12 as the only flag set. Table rows get their
 * largest value as bound and no further entries. WithShared rows get bound 253, with the four
 * shared entries appended after their own.
 */
#pragma once
// The code tables of the HART common tables that the identity data refer
// to. Their routines set the type description with all entries first and
// only then the class flags; they set no label, help or handling. Makers
// and device models carry neutral designations.
#include "variables/model.h"
#include "variables/units_code.h"

namespace quendal::variables::code_tables {

// Entries 250 to 253 close most tables.
inline constexpr EnumEntry kShared[] = {
    {250, "Not used|fr|Non utilisé|de|Nicht verwendet|kt|siyousinai"},
    {251, "None|fr|Néant|de|Kein|kt|nasi"},
    {252, "Unknown|fr|Inconnu|de|Unbekannt|kt|mikakuninn"},
    {253, "Spcl|fr|Spécial|de|Sonder|kt|supesyaru"},
};

// One group with a null predicate, so Enumeration appends kShared after each WithShared table's
// own entries without asking any rule.
inline constexpr EnumGroup kClosingEntries[] = {{nullptr, kShared}};

// Values jump from 5 to 230. Every entry here carries a help text as its third field, which
// AddEntry passes on; tables without one pass an empty help.
inline constexpr EnumEntry kTransferFunctionCode[] = {
    {0, "Linear|fr|Linéaire|de|Linear", "Linear"},
    {1, "Sq root|fr|Racine carrée|de|Radiziert", "Square root"},
    {2, "Sq root 3rd pwr", "Square root third power"},
    {3, "Sq root 5th pwr", "Square root fifth power"},
    {4, "Special curve|fr|Courbe spéciale|de|Sonderkurve", "Special curve"},
    {5, "Square|fr|Carré|de|Quadratisch", "Square"},
    {230, "Discrete", "Discrete (switch)"},
    {231, "Sq root + spcl crv", "Square root plus special curve"},
    {232, "Sq root 3rd pwr + spcl crv", "Square root third power plus special curve"},
    {233, "Sq root 5th pwr + spcl crv", "Square root fifth power plus special curve"},
};

// Its largest value, 239, stays below the shared values 250 to 253, as in every WithShared table
// here, so no value is added twice.
inline constexpr EnumEntry kAlarmSelectionCode[] = {
    {0, "High|fr|Haut|de|Hoch"},
    {1, "Low|fr|Bas|de|Niedrig"},
    {239, "Hold last output value"},
};

// Through WithShared, the enumeration offers 0, 1 and 250 to 253, with bound 253.
inline constexpr EnumEntry kWriteProtectCode[] = {
    {0, "No|fr|Non|de|Nein"},
    {1, "Yes|fr|Oui|de|Ja"},
};

inline constexpr EnumEntry kBurstModeControlCode[] = {
    {0, "Off|fr|Arrêt|de|Aus"},
    {1, "On|fr|Marche|de|Ein"},
};

// A single entry. WithShared still sets bound 253 and appends the four shared entries.
inline constexpr EnumEntry kOperatingModeCode[] = {
    {0, "Operating mode 0"},
};

// Starts at 1 with no entry for 0. Through Table its bound is 4.
inline constexpr EnumEntry kAnalogOutputNumbersCode[] = {
    {1, "Analog output 1|fr|Sortie analogique 1|de|Analogausgang 1"},
    {2, "Analog output 2|fr|Sortie analogique 2|de|Analogausgang 2"},
    {3, "Analog output 3|fr|Sortie analogique 3|de|Analogausgang 3"},
    {4, "Analog output 4|fr|Sortie analogique 4|de|Analogausgang 4"},
};

// Through Table the bound is the largest value, 254, one above the 253 that WithShared sets. Here
// 253 is one of this table's own entries.
inline constexpr EnumEntry kUniqueDeviceTypeCode[] = {
    {0, "Device type 0"},
    {253, "Device type 253"},
    {254, "Device type 254"},
};

// Values 4 and 5 have no entry. The largest value is 6, so Table gives bound 6. Only value 3
// carries a help text.
inline constexpr EnumEntry kPhysicalSignalingCodes[] = {
    {0, "Bell 202 current|fr|Courant Bell 202|de|Bell 202 Strom|kt|.b.Bell 202 .e.dennryuu"},
    {1, "Bell 202 voltage|fr|Tension Bell 202|de|Bell 202 Spannung|kt|.b.Bell 202 .e.dennatu"},
    {2, "RS-485|fr|RS 485|kt|.b.RS-485.e."},
    {3, "RS-232|fr|RS 232|de|RS-232|kt|.b.RS-232.e.",
     "Standards designation.|fr|Désignation standard.|de|Standard Schnittstelle.|kt|hyouzyunn "
     "meisyou"},
    {6, "Spcl|fr|Spécial|de|Sonder|kt|supesyaru"},
};

// Values 1, 2 and 4 are single bits, but Table makes a plain enumeration, so each value is one
// choice and a combination such as 3 has no entry. The bound is 4.
inline constexpr EnumEntry kFlagAssignment[] = {
    {1, "Multisnsr dev|fr|App multicapteur|de|Mehrsensorengerät|kt|marutisennsa- debaisu",
     "Multi Sensor Field Device|fr|Instrument multicapteur|de|Mehrfachsensor "
     "Feldgerät|kt|marutisennsa- fwi-rudodebaisu"},
    {2,
     "Command #39, EEPROM cntrl, required|fr|Cde 39, EEPROM req|de|Befehl #39, EEPROM "
     "Steuerung benöt.|kt|komanndo #39, .b.EEPROM .e.konntoro-ru, rikuesuto"},
    {4,
     "Protocol bridge dev|fr|Conv protocole|de|Ger.z.Protokollums.|kt|purotokoru buriltuzi "
     "debaisu"},
};

// Values 1 to 140 without gaps, followed by the shared entries through WithShared.
inline constexpr EnumEntry kCompanyIdentificationCode[] = {
    {1, "Manufacturer 1"},     {2, "Manufacturer 2"},     {3, "Manufacturer 3"},
    {4, "Manufacturer 4"},     {5, "Manufacturer 5"},     {6, "Manufacturer 6"},
    {7, "Manufacturer 7"},     {8, "Manufacturer 8"},     {9, "Manufacturer 9"},
    {10, "Manufacturer 10"},   {11, "Manufacturer 11"},   {12, "Manufacturer 12"},
    {13, "Manufacturer 13"},   {14, "Manufacturer 14"},   {15, "Manufacturer 15"},
    {16, "Manufacturer 16"},   {17, "Manufacturer 17"},   {18, "Manufacturer 18"},
    {19, "Manufacturer 19"},   {20, "Manufacturer 20"},   {21, "Manufacturer 21"},
    {22, "Manufacturer 22"},   {23, "Manufacturer 23"},   {24, "Manufacturer 24"},
    {25, "Manufacturer 25"},   {26, "Manufacturer 26"},   {27, "Manufacturer 27"},
    {28, "Manufacturer 28"},   {29, "Manufacturer 29"},   {30, "Manufacturer 30"},
    {31, "Manufacturer 31"},   {32, "Manufacturer 32"},   {33, "Manufacturer 33"},
    {34, "Manufacturer 34"},   {35, "Manufacturer 35"},   {36, "Manufacturer 36"},
    {37, "Manufacturer 37"},   {38, "Manufacturer 38"},   {39, "Manufacturer 39"},
    {40, "Manufacturer 40"},   {41, "Manufacturer 41"},   {42, "Manufacturer 42"},
    {43, "Manufacturer 43"},   {44, "Manufacturer 44"},   {45, "Manufacturer 45"},
    {46, "Manufacturer 46"},   {47, "Manufacturer 47"},   {48, "Manufacturer 48"},
    {49, "Manufacturer 49"},   {50, "Manufacturer 50"},   {51, "Manufacturer 51"},
    {52, "Manufacturer 52"},   {53, "Manufacturer 53"},   {54, "Manufacturer 54"},
    {55, "Manufacturer 55"},   {56, "Manufacturer 56"},   {57, "Manufacturer 57"},
    {58, "Manufacturer 58"},   {59, "Manufacturer 59"},   {60, "Manufacturer 60"},
    {61, "Manufacturer 61"},   {62, "Manufacturer 62"},   {63, "Manufacturer 63"},
    {64, "Manufacturer 64"},   {65, "Manufacturer 65"},   {66, "Manufacturer 66"},
    {67, "Manufacturer 67"},   {68, "Manufacturer 68"},   {69, "Manufacturer 69"},
    {70, "Manufacturer 70"},   {71, "Manufacturer 71"},   {72, "Manufacturer 72"},
    {73, "Manufacturer 73"},   {74, "Manufacturer 74"},   {75, "Manufacturer 75"},
    {76, "Manufacturer 76"},   {77, "Manufacturer 77"},   {78, "Manufacturer 78"},
    {79, "Manufacturer 79"},   {80, "Manufacturer 80"},   {81, "Manufacturer 81"},
    {82, "Manufacturer 82"},   {83, "Manufacturer 83"},   {84, "Manufacturer 84"},
    {85, "Manufacturer 85"},   {86, "Manufacturer 86"},   {87, "Manufacturer 87"},
    {88, "Manufacturer 88"},   {89, "Manufacturer 89"},   {90, "Manufacturer 90"},
    {91, "Manufacturer 91"},   {92, "Manufacturer 92"},   {93, "Manufacturer 93"},
    {94, "Manufacturer 94"},   {95, "Manufacturer 95"},   {96, "Manufacturer 96"},
    {97, "Manufacturer 97"},   {98, "Manufacturer 98"},   {99, "Manufacturer 99"},
    {100, "Manufacturer 100"}, {101, "Manufacturer 101"}, {102, "Manufacturer 102"},
    {103, "Manufacturer 103"}, {104, "Manufacturer 104"}, {105, "Manufacturer 105"},
    {106, "Manufacturer 106"}, {107, "Manufacturer 107"}, {108, "Manufacturer 108"},
    {109, "Manufacturer 109"}, {110, "Manufacturer 110"}, {111, "Manufacturer 111"},
    {112, "Manufacturer 112"}, {113, "Manufacturer 113"}, {114, "Manufacturer 114"},
    {115, "Manufacturer 115"}, {116, "Manufacturer 116"}, {117, "Manufacturer 117"},
    {118, "Manufacturer 118"}, {119, "Manufacturer 119"}, {120, "Manufacturer 120"},
    {121, "Manufacturer 121"}, {122, "Manufacturer 122"}, {123, "Manufacturer 123"},
    {124, "Manufacturer 124"}, {125, "Manufacturer 125"}, {126, "Manufacturer 126"},
    {127, "Manufacturer 127"}, {128, "Manufacturer 128"}, {129, "Manufacturer 129"},
    {130, "Manufacturer 130"}, {131, "Manufacturer 131"}, {132, "Manufacturer 132"},
    {133, "Manufacturer 133"}, {134, "Manufacturer 134"}, {135, "Manufacturer 135"},
    {136, "Manufacturer 136"}, {137, "Manufacturer 137"}, {138, "Manufacturer 138"},
    {139, "Manufacturer 139"}, {140, "Manufacturer 140"},
};

// Value 29 and the values 39 to 233 and 238 have no entry. WithShared sets bound 253 whatever the
// largest value, here 239.
inline constexpr EnumEntry kMaterialCode[] = {
    {0, "Material 0"},     {1, "Material 1"},     {2, "Material 2"},     {3, "Material 3"},
    {4, "Material 4"},     {5, "Material 5"},     {6, "Material 6"},     {7, "Material 7"},
    {8, "Material 8"},     {9, "Material 9"},     {10, "Material 10"},   {11, "Material 11"},
    {12, "Material 12"},   {13, "Material 13"},   {14, "Material 14"},   {15, "Material 15"},
    {16, "Material 16"},   {17, "Material 17"},   {18, "Material 18"},   {19, "Material 19"},
    {20, "Material 20"},   {21, "Material 21"},   {22, "Material 22"},   {23, "Material 23"},
    {24, "Material 24"},   {25, "Material 25"},   {26, "Material 26"},   {27, "Material 27"},
    {28, "Material 28"},   {30, "Material 30"},   {31, "Material 31"},   {32, "Material 32"},
    {33, "Material 33"},   {34, "Material 34"},   {35, "Material 35"},   {36, "Material 36"},
    {37, "Material 37"},   {38, "Material 38"},   {234, "Material 234"}, {235, "Material 235"},
    {236, "Material 236"}, {237, "Material 237"}, {239, "Material 239"},
};

// A model table made through Table, so its bound is its largest value, 45. Values 7 to 10, 43 and
// 44 have no entry.
inline constexpr EnumEntry kRosemountModelCode[] = {
    {1, "Model 1"},   {2, "Model 2"},   {3, "Model 3"},   {4, "Model 4"},   {5, "Model 5"},
    {6, "Model 6"},   {11, "Model 11"}, {12, "Model 12"}, {13, "Model 13"}, {14, "Model 14"},
    {15, "Model 15"}, {16, "Model 16"}, {17, "Model 17"}, {18, "Model 18"}, {19, "Model 19"},
    {20, "Model 20"}, {21, "Model 21"}, {22, "Model 22"}, {23, "Model 23"}, {24, "Model 24"},
    {25, "Model 25"}, {26, "Model 26"}, {27, "Model 27"}, {28, "Model 28"}, {29, "Model 29"},
    {30, "Model 30"}, {31, "Model 31"}, {32, "Model 32"}, {33, "Model 33"}, {34, "Model 34"},
    {35, "Model 35"}, {36, "Model 36"}, {37, "Model 37"}, {38, "Model 38"}, {39, "Model 39"},
    {40, "Model 40"}, {41, "Model 41"}, {42, "Model 42"}, {45, "Model 45"},
};

// Through Table its bound is 81.
inline constexpr EnumEntry kRosemountAnalyticalModelCode[] = {
    {6, "Model 6"},   {7, "Model 7"},   {10, "Model 10"}, {11, "Model 11"},
    {20, "Model 20"}, {21, "Model 21"}, {80, "Model 80"}, {81, "Model 81"},
};

// Through Table its bound is 15.
inline constexpr EnumEntry kKayrayModelCode[] = {
    {8, "Model 8"},
    {9, "Model 9"},
    {15, "Model 15"},
};

// Through Table its bound is 30.
inline constexpr EnumEntry kMicroMotionModelCode[] = {
    {7, "Model 7"},
    {20, "Model 20"},
    {21, "Model 21"},
    {30, "Model 30"},
};

// C({12}) is 4096: flag 12 alone, the highest flag that Class() clears and sets.
inline constexpr std::uint16_t kLocal = C({12});

// A table of these entries, then the shared entries 250 to 253.
constexpr Type WithShared(std::span<const EnumEntry> entries) {
  // The bound of 253 is fixed rather than derived from the entries. A table passed here must
  // therefore keep its values below 250, and a value above 253 would exceed the bound.
  return {.code = kEnum, .size = 1, .bound = 253, .entries = entries, .groups = kClosingEntries};
}
// Enum with size 1. The bound comes from LargestValue, which starts from 0, so an empty table, or
// one with only negative values, gets bound 0.
constexpr Type Table(std::span<const EnumEntry> entries) { return Enum(1, entries); }

constexpr VarDef Row(VariableName name, Type type) {
  // Index stays kNoIndex, so the device holds none of these variables. Validity stays the default
  // rule, which Compute still applies before Type().
  return {.name = name, .shape = Shape::CodeTable, .classes = kLocal, .type = type};
}

// All sixteen rows go through Row and so get the CodeTable shape and flag 12. Only the unit row
// builds its Type inline, with bound 253 but no closing group.
inline constexpr VarDef kRows[] = {
    Row("unique_device_type_code", Table(kUniqueDeviceTypeCode)),
    Row("rosemount_model_code", Table(kRosemountModelCode)),
    Row("rosemount_analytical_model_code", Table(kRosemountAnalyticalModelCode)),
    Row("kayray_model_code", Table(kKayrayModelCode)),
    Row("micro_motion_model_code", Table(kMicroMotionModelCode)),
    // The unit table carries its own closing entries, with help texts.
    Row("units_code", {.code = kEnum, .size = 1, .bound = 253, .entries = kUnitsCodeEntries}),
    Row("transfer_function_code", WithShared(kTransferFunctionCode)),
    Row("material_code", WithShared(kMaterialCode)),
    Row("alarm_selection_code", WithShared(kAlarmSelectionCode)),
    Row("write_protect_code", WithShared(kWriteProtectCode)),
    Row("company_identification_code", WithShared(kCompanyIdentificationCode)),
    Row("burst_mode_control_code", WithShared(kBurstModeControlCode)),
    Row("physical_signaling_codes", Table(kPhysicalSignalingCodes)),
    Row("flag_assignment", Table(kFlagAssignment)),
    Row("operating_mode_code", WithShared(kOperatingModeCode)),
    Row("analog_output_numbers_code", Table(kAnalogOutputNumbersCode)),
};


}  // namespace quendal::variables::code_tables
