/*
 * Defines, as compile-time tables, variables that exist only in the module. kRows holds the
 * reserved and bookkeeping entries, the temperature texts and the output and relay unit texts.
 * kToolRows holds the settings of two linearisation tables and the tool variables around them.
 * Rows ending in _00 belong to the first table and _01 to the second, and each pair points at the
 * same enum tables and shared label and help views, or at kInstanceKeys instantiated with 0 or 1.
 * The Type helpers and string views sit above the arrays because a constant initialiser can only
 * call constexpr functions that are already defined.
 */
#pragma once
// Variables local to the module, never exchanged with the device: the
// generator's reserved variables, the parameter index of commands 170 and
// 171, the work-mode flag, the unit texts of outputs and relays and the
// variables of the tank-linearisation and table tools.
#include "variables/model.h"

namespace quendal::variables::locals {

// --- reserved and bookkeeping -------------------------------------------------

inline constexpr EnumEntry kAbortReasons[] = {
    {0, "Continue"},
    {1,
     "Download aborted, selected value in parameter \"Device specification\" does not fit "
     "to the connected device|de|Das Schreiben an das Gerät wurde abgebrochen, die "
     "Einstellung im Parameter \"Geräteausprägung\" passt nicht zum angeschlossenen Gerät."},
    {2, "Download aborted, device is locked."},
    {3,
     "Download aborted, device has activated the WHG- overfill protection.|de|Das Schreiben "
     "an das Gerät wurde abgebrochen, im Gerät ist die Überfüllsicherung (WHG- Mode) "
     "aktiviert."},
    {4,
     "Download aborted, device has wrong identification data|de|Das Schreiben an das Gerät "
     "wurde abgebrochen. Es ist nicht das richtige Gerät angeschlossen."},
    {5,
     "Upload aborted, device has wrong identification data|de|Das Lesen vom Gerät wurde "
     "abgebrochen. Es ist nicht das richtige Gerät angeschlossen."},
};
// Values are refresh intervals in seconds, matching their texts (5 is after 5 sec), and 0 is the
// no-refresh choice. __DDC__DynAvailTime reads it through Enum(2, ...), so only these six values
// have descriptions.
inline constexpr EnumEntry kDynamicRefresh[] = {
    {0, "No Refresh|de|keine Aktualisierung"}, {5, "after 5 sec|de|nach 5 Sek."},
    {10, "after 10 sec|de|nach 10 Sek."},      {20, "after 20 sec|de|nach 20 Sek."},
    {30, "after 30 sec|de|nach 30 Sek."},      {60, "after 60 sec|de|nach 60 Sek."},
};
// Static intervals, also in seconds: 120 / 60 gives the 2 minutes of its text, and 3600 / 60 gives
// the 60 minutes. Entry 0 has the same text as in kDynamicRefresh, so both refresh settings are
// switched off with value 0.
inline constexpr EnumEntry kStaticRefresh[] = {
    {0, "No Refresh|de|keine Aktualisierung"}, {120, "after 2 min|de|nach 2 Min."},
    {300, "after 5 min|de|nach 5 Min."},       {600, "after 10 min|de|nach 10 Min."},
    {1200, "after 20 min|de|nach 20 Min."},    {1800, "after 30 min|de|nach 30 Min."},
    {3600, "after 60 min|de|nach 60 Min."},
};
// "Refresh" comes before "no refresh".
inline constexpr EnumEntry kRefreshOnConnect[] = {
    {1, "Refresh Data Set|de|Datensatz Aktualisieren"},
    {0, "No Refresh|de|keine Aktualisierung "},
};

// Signed Type with an optional minimum and never a maximum. variable_array_index passes L(384) as
// its minimum; every other caller here passes only a size.
constexpr Type Signed(std::int16_t size, Limit min = kNoLimit) {
  return {.code = kSigned, .size = size, .min = min};
}
// Unlike hart_universal::Unsigned, takes no limits at all, so loc_isOnline and the two
// DDCsingleStorage rows get an unbounded kUnsigned type. The two functions live in different
// namespaces and do not collide.
constexpr Type Unsigned(std::int16_t size) { return {.code = kUnsigned, .size = size}; }

// --- tank linearisation and table tools -----------------------------------------

inline constexpr EnumEntry kLengthUnits[] = {
    {0, "No tanklinearization|de|Keine Tanklinearisierung"},
    {1, "Meter|de|Meter"},
    {2, "Centimeter|de|Zentimeter"},
    {3, "Inch|de|Inch (Zoll)"},
    {4, "Feet|de|Feet (Fuß)"},
};
// Value 0 has the same text as in kLengthUnits, so both unit enums of a table can express no tank
// linearisation. Volume has five real units (1 to 5), against four for length.
inline constexpr EnumEntry kVolumeUnits[] = {
    {0, "No tanklinearization|de|Keine Tanklinearisierung"},
    {1, "Meter^3|de|Meter^3"},
    {2, "Liter|de|Liter"},
    {3, "Inch^3|de|Inch^3 (Zoll^3)"},
    {4, "Feet^3|de|Feet^3 (Fuß^3)"},
    {5, "US Gallon|de|US Gallonen"},
};
// One entry, 0, whose text begins with an empty default part followed by en, de, fr and it parts.
// HeightUnit, VolumeUnit, MassUnit and Pressure1Unit all use it, so each of them can show only
// this one value.
inline constexpr EnumEntry kUserUnit[] = {
    {0, "|en|User unit|de|Benutzereinheit|fr|Unité utilisateur|it|LIMITI UTENTE"}};
// Single value 2 for LevelType; values 0 and 1 have no entry.
inline constexpr EnumEntry kLevelType[] = {{2, "|en|Height Linearized|de|Höhe mit Kennlinie"}};
// Single value 0, read by the MeasurandCombined row.
inline constexpr EnumEntry kMeasurandCombined[] = {
    {0, "|en|Height and Volume|de|Höhe und Volumen|fr|Niveau et Volume|it|Altezza e volume"}};
// Single value 0 for MeasurandLinearized. Its row carries kToolFlag instead of kLocal.
inline constexpr EnumEntry kMeasurandLinearized[] = {
    {0,
     "|en|Pressure and Volume|de|Druck und Volumen|fr|Pression et Volume|it|Pressione e volume"}};
// Shape values start at 5, and nothing is listed for 0 to 4. LinTankList_00 and LinTankList_01
// both point at this table, and neither sets a label.
inline constexpr EnumEntry kTankShapes[] = {
    {5, "HydrostaticCircularModules"},    {6, "HydrostaticCylinder"}, {7, "HydrostaticCylinder90"},
    {8, "HydrostaticRectangularModules"}, {9, "HydrostaticSphere"},
};
// Read by TableDisplayType, which, like the tank lists, has no label; 0 is Undefined.
inline constexpr EnumEntry kTableDisplayTypes[] = {{0, "Undefined"}, {1, "Standard"}, {2, "DipTable"}};
// Used by LocalTableKey. Entry 1 carries language parts, while entries 0 and 2 are plain texts.
// The template that follows is instantiated twice, with 0 for LocalInstanceKey_00 and with 1 for
// LocalInstanceKey_01, each instantiation a separate inline array.
inline constexpr EnumEntry kTableKeys[] = {
    {0, "LinTable"},
    {1,
     "|en|linearisation table|de|Linearisierungs Tabelle|fr|Table de "
     "Linéar.|it|Lineariz.tabella"},
    {2, "not monoton"}};
// The instance keys of the two tables differ only in entry 1.
template <int Table>
inline constexpr EnumEntry kInstanceKeys[] = {
    {0, "HA_F3_A9_0401"}, {1, Table == 0 ? "LE:1" : "LE:2"}, {2, "Quendal|de|Quendal"}, {3, ""},
    {4, "01.01"},         {5, "|en|Tables|de|Tabellen"},
};
// Twenty-two states, numbered 0 to 21 with no gaps, for StatusCallback_00 and _01. Apart from the
// start, end and cancel states of upload and download and the two activate states, they come in
// ENTRY and EXIT pairs, ENTRY on an odd value and EXIT on the next even one; reading a table, for
// example, is 7 then 8. The last value, 21, is INVALID.
inline constexpr EnumEntry kTransferStates[] = {
    {0, "IDLE"},
    {1, "UPLOAD_STARTED"},
    {2, "UPLOAD_ENDED"},
    {3, "UPLOAD_CANCELED"},
    {4, "DOWNLOAD_STARTED"},
    {5, "DOWNLOAD_ENDED"},
    {6, "DOWNLOAD_CANCELED"},
    {7, "ENTRY_READ_TABLE"},
    {8, "EXIT_READ_TABLE"},
    {9, "ENTRY_WRITE_TABLE"},
    {10, "EXIT_WRITE_TABLE"},
    {11, "ENTRY_PRE_UPLOAD"},
    {12, "EXIT_PRE_UPLOAD"},
    {13, "ENTRY_POST_UPLOAD"},
    {14, "EXIT_POST_UPLOAD"},
    {15, "ENTRY_PRE_DOWNLOAD"},
    {16, "EXIT_PRE_DOWNLOAD"},
    {17, "ENTRY_POST_DOWNLOAD"},
    {18, "EXIT_POST_DOWNLOAD"},
    {19, "PRE_ACTIVATE"},
    {20, "POST_ACTIVATE"},
    {21, "INVALID"},
};

// Float Type whose display and edit formats are the same string. min_before_max defaults to false,
// and only UnitFactor passes true.
constexpr Type Float(std::string_view format, Limit min = kNoLimit, Limit max = kNoLimit,
                     bool min_before_max = false) {
  // No size is named, so every Float row keeps the default size of Type.
  return {.code = kFloat,
          .display = format,
          .edit = format,
          .min = min,
          .max = max,
          .min_before_max = min_before_max};
}
// Custom unit factors of mass and pressure: the minimum goes first.
constexpr Type UnitFactor() { return Float(".6f", LDouble(1e-06), L(1000000), true); }
// Points of the table tool.
constexpr Type TablePoint() { return Float("5.3f", L(-1000000), L(1000000)); }
// Uses kDouble rather than kFloat and, unlike Float, two different formats: display ".12g" and
// edit "%G", only the latter with a percent sign. No limits are set. Only the two _00 scale rows
// use it; their _01 counterparts use Float(".6f").
constexpr Type ScaleOfTableOne() { return {.code = kDouble, .display = ".12g", .edit = "%G"}; }

// Class value for every row of kRows and for all kToolRows except the kToolFlag ones. As a
// constexpr variable it is a compile-time constant that the arrays can use in their initialisers.
inline constexpr std::uint16_t kLocal = C({12});
// Four of the tool variables carry flag 2 instead.
inline constexpr std::uint16_t kToolFlag = C({2});

// Reserved rows first, then the bookkeeping values and unit texts. Only __DDC__INVOKEFUNCTIONID
// sets kAlwaysValid here. It and the two DDCsingleStorage rows are kReadWrite, the temperature and
// unit texts are kReadOnly, and the refresh rows and __DDC__abort_process keep the default
// handling. __DDC__abort_process reads kAbortReasons, where 0 means continue and 1 to 5 each name
// a reason for stopping a download or upload. The temperature rows are Ascii(5) and the four unit
// assignment rows Ascii(2).
inline constexpr VarDef kRows[] = {
    {.name = "__DDC__INVOKEFUNCTIONID",
     .label = "__DDC__INVOKEFUNCTIONID",
     .classes = kLocal,
     .handling = kReadWrite,
     .type = Signed(1),
     .validity = kAlwaysValid},
    {.name = "__DDC__abort_process",
     .label = "abort",
     .classes = kLocal,
     .type = Enum(1, kAbortReasons)},
    {.name = "__DDC__DynAvailTime",
     .label = "Dynamic Parameter Refresh|de|Aktualisierung dynamischer Parameter",
     .help = "timer interval for refresh of dynamic parameters|de|Zeitintervall für die "
             "Aktualisierung dynamischer Parameter",
     .classes = kLocal,
     .type = Enum(2, kDynamicRefresh)},
    {.name = "__DDC__StaticAvailTime",
     .label = "Static Parameter Refresh|de|Aktualisierung statischer Parameter",
     .help = "timer interval for refresh of static parameters|de|Zeitintervall für die "
             "Aktualisierung statischer Parameter",
     .classes = kLocal,
     .type = Enum(2, kStaticRefresh)},
    {.name = "__DDC__RefreshOnConnect",
     .label = "Refresh on Connect|de|Aktualisierung beim Verbindungsaufbau",
     .help = "Sets the behavior for the connect.\nIf refresh is switched off, data that was loaded "
             "from the device in a previous session is not loaded from the device again. Update of "
             "the data is then dependend only from the refresh intervalls.\nIf refresh is switched "
             "on, all data will be loaded from the device.|de|Legt das Verhalten während eines "
             "Verbindungsaufbaus fest.\nWird die Aktualisierung ausgeschaltet, werden die zuletzt "
             "gelesenen Daten weiter verwendet. Die Aktualiserung der Daten ist dann abhängig von "
             "der Einstellung der Aktualisierungsintervalle.\nWird die Aktualisierung "
             "eingeschaltet, werden alle benötigten Daten direkt vom Gerät neu geladen.",
     .classes = kLocal,
     .type = Enum(1, kRefreshOnConnect)},
    {.name = "DDCsingleStorage_pre_uploadHasRun",
     .label = "DDCsingleStorage_pre_uploadHasRun",
     .help = "",
     .classes = kLocal,
     .handling = kReadWrite,
     .type = Unsigned(4)},
    {.name = "DDCsingleStorage_copy_of_Param_FC_HW_Options",
     .label = "DDCsingleStorage copy of Param FC HW Options",
     .help = "",
     .classes = kLocal,
     .handling = kReadWrite,
     .type = Unsigned(4)},
    {.name = "variable_array_index", .label = "", .classes = kLocal, .type = Signed(2, L(384))},
    {.name = "loc_isOnline", .label = "is Online", .classes = kLocal, .type = Unsigned(1)},
    // All three temperature texts carry the same label.
    {.name = "loc_Celsuis_string",
     .label = "loc Celsuis string",
     .help = "",
     .classes = kLocal,
     .handling = kReadOnly,
     .type = Ascii(5)},
    {.name = "loc_Fahrenheit_string",
     .label = "loc Celsuis string",
     .help = "",
     .classes = kLocal,
     .handling = kReadOnly,
     .type = Ascii(5)},
    {.name = "loc_Kelvin_string",
     .label = "loc Celsuis string",
     .help = "",
     .classes = kLocal,
     .handling = kReadOnly,
     .type = Ascii(5)},

    // Unit texts that methods fill from the source of each output and relay.
    {.name = "Param_AnaOut_Unit_Assignment_0",
     .label = "loc analog out unit",
     .help = "",
     .classes = kLocal,
     .handling = kReadOnly,
     .type = Ascii(2)},
    {.name = "Param_AnaOut_Unit_Assignment_1",
     .label = "loc analog out unit",
     .help = "",
     .classes = kLocal,
     .handling = kReadOnly,
     .type = Ascii(2)},
    {.name = "Param_Relay_Unit_Assignment_0",
     .label = "loc relay unit",
     .help = "",
     .classes = kLocal,
     .handling = kReadOnly,
     .type = Ascii(2)},
    {.name = "Param_Relay_Unit_Assignment_1",
     .label = "loc relay unit",
     .help = "",
     .classes = kLocal,
     .handling = kReadOnly,
     .type = Ascii(2)},
};

// The two tables share the texts of their units.
inline constexpr std::string_view kHeightUnitLabel =
    "Length unit of tank linearization|de|Längeneinheit der Tanklinearisierung";
// Help shared by Param_HeightUnit_00 and _01, as kHeightUnitLabel is. Both rows are kReadWrite and
// kAlwaysValid, and each runs its own post_edit routine, post_edit_Param_HeightUnit_00 or
// post_edit_Param_HeightUnit_01.
inline constexpr std::string_view kHeightUnitHelp =
    "Length unit for correct calculation of linearization points considering the adjusted "
    "volume and height unit. This parameter only has affect on the calculation of "
    "linearization points using the tool tank linearization and will not be transfered to "
    "the device.|de|Längeneinheit zur korrekten Berechnung der Stützstellen unter "
    "Berücksichtigung der eingestellten Längen- und Volumeneinheit. Dieser Parameter hat "
    "nur Auswirkungen auf die Berechnung der Stützstellen durch das Modul "
    "Tanklinearisierung und wird nicht ans Gerät übertragen.";
// Label of Param_VolumeUnit_00 and _01, which read kVolumeUnits. A std::string_view over a string
// literal refers to static storage, so the view stays valid for the whole run of the program in
// every row that holds it.
inline constexpr std::string_view kVolumeUnitLabel =
    "Volume unit of tank linearization|de|Volumeneinheit der Tanklinearisierung";
// Help of both volume unit rows. In kToolRows, the four unit rows are followed by the scale, unit,
// text and user-value rows. The four LinType rows use Shape::HandlingLast with TablePoint, whose
// limits are L(-1000000) and L(1000000). The tank descriptions are kNeverValid. StatusCallback_00
// is valid only when when::CalcOneLinearisesInput holds, and StatusCallback_01 only when
// when::CalcTwoLinearises holds.
inline constexpr std::string_view kVolumeUnitHelp =
    "Volume unit for correct calculation of linearization points considering the adjusted "
    "volume and height unit. This parameter only has affect on the calculation of "
    "linearization points using the tool tank linearization and will not be transfered to "
    "the device.|de|Volumeneinheit zur korrekten Berechnung der Stützstellen unter "
    "berücksichtigung der eingestellten Längen- und Volumeneinheit. Dieser Parameter hat "
    "nur Auswirkungen auf die Berechnung der Stützstellen durch das Modul "
    "Tanklinearisierung und wird nicht ans Gerät übertragen.";

// Tank linearisation: the settings of the two tables and the tool's own
// variables.
inline constexpr VarDef kToolRows[] = {
    {.name = "Param_HeightUnit_00",
     .label = kHeightUnitLabel,
     .help = kHeightUnitHelp,
     .classes = kLocal,
     .handling = kReadWrite,
     .type = Enum(1, kLengthUnits),
     .post_edit = Named("post_edit_Param_HeightUnit_00"),
     .validity = kAlwaysValid},
    {.name = "Param_HeightUnit_01",
     .label = kHeightUnitLabel,
     .help = kHeightUnitHelp,
     .classes = kLocal,
     .handling = kReadWrite,
     .type = Enum(1, kLengthUnits),
     .post_edit = Named("post_edit_Param_HeightUnit_01"),
     .validity = kAlwaysValid},
    {.name = "Param_VolumeUnit_00",
     .label = kVolumeUnitLabel,
     .help = kVolumeUnitHelp,
     .classes = kLocal,
     .handling = kReadWrite,
     .type = Enum(1, kVolumeUnits),
     .post_edit = Named("post_edit_Param_VolumeUnit_00"),
     .validity = kAlwaysValid},
    {.name = "Param_VolumeUnit_01",
     .label = kVolumeUnitLabel,
     .help = kVolumeUnitHelp,
     .classes = kLocal,
     .handling = kReadWrite,
     .type = Enum(1, kVolumeUnits),
     .post_edit = Named("post_edit_Param_VolumeUnit_01"),
     .validity = kAlwaysValid},
    {.name = "Param_HeightUnitScale_00",
     .label = "Param_HeightUnitScale_00",
     .classes = kLocal,
     .type = ScaleOfTableOne()},
    {.name = "Param_VolumeUnitScale_00",
     .label = "Param_VolumeUnitScale_00",
     .classes = kLocal,
     .type = ScaleOfTableOne()},
    {.name = "Param_HeightUnitScale_01",
     .label = "|en|CUST.UNIT FACT.H|de|FAKT.BEN.EINH. H|fr|FACT.UNITÉ UT.H|it|FATT.UNITA LIB.H",
     .classes = kLocal,
     .type = Float(".6f")},
    {.name = "Param_VolumeUnitScale_01",
     .label = "|en|CUST.UNIT FACT.V|de|FAKT.BEN.EINH. V|fr|FACT.UNITÉ VOL|it|FATT.UNITÀ LIB.V",
     .classes = kLocal,
     .type = Float(".6f")},
    {.name = "MassUnitScale",
     .label = "|en|CUST.UNIT FACT.M|de|FAKT.BEN.EINH. M|fr|FACT.UNITÉ MAS|it|FATT.UNITÀ LIB.M",
     .classes = kToolFlag,
     .type = UnitFactor()},
    {.name = "Pressure1UnitScale",
     .label = "|en|CUST.UNIT FACT.P|de|FAKT.BEN.EINH. P|fr|FACT. UNITÉ UT.P|it|FATT.UNITÀ LIB.P",
     .classes = kLocal,
     .type = UnitFactor()},
    {.name = "HeightUnit",
     .label = "|en|HEIGHT UNIT|de|EINHEIT HÖHE|fr|UNITÉ HAUTEUR|it|UNITA' ALTEZZA",
     .classes = kLocal,
     .type = Enum(1, kUserUnit)},
    {.name = "VolumeUnit",
     .label = "|en|UNIT VOLUME|de|EINHEIT VOLUMEN|fr|UNITÉ VOLUME|it|UNITÀ VOLUMI",
     .classes = kLocal,
     .type = Enum(1, kUserUnit)},
    {.name = "MassUnit",
     .label = "|en|MASS UNIT|de|EINHEIT MASSE|fr|UNITÉ MASSE|it|UNITA' MASSA",
     .classes = kToolFlag,
     .type = Enum(1, kUserUnit)},
    {.name = "Pressure1Unit",
     .label = "|en|PRESS. ENG. UNIT|de|EINHEIT DRUCK|fr|UNITÉ PRESSION|it|UNITÀ PRESSIONE",
     .classes = kLocal,
     .type = Enum(1, kUserUnit)},
    {.name = "HeightUnitText_00",
     .label = "|en|CUSTOMER UNIT H|de|BEN. EINHEIT H|fr|UNITÉ UTILISAT.H|it|UNITÀ LIBERA H",
     .classes = kLocal,
     .type = Ascii(8)},
    {.name = "HeightUnitText_01",
     .label = "|en|CUSTOMER UNIT H|de|BEN. EINHEIT H|fr|UNITÉ UTILISAT.H|it|UNITÀ LIBERA H",
     .classes = kLocal,
     .type = Ascii(8)},
    {.name = "VolumeUnitText_00",
     .label = "|en|CUSTOMER UNIT V|de|BEN. EINHEIT V|fr|UNITÉ UTILISAT.V|it|UNITÀ LIBERA V",
     .classes = kLocal,
     .type = Ascii(8)},
    {.name = "VolumeUnitText_01",
     .label = "|en|CUSTOMER UNIT V|de|BEN. EINHEIT V|fr|UNITÉ UTILISAT.V|it|UNITÀ LIBERA V",
     .classes = kLocal,
     .type = Ascii(8)},
    {.name = "MassUnitText",
     .label = "|en|CUSTOMER UNIT M|de|BEN. EINHEIT M|fr|UNITÉ UTILISAT.M|it|UNITÀ LIBERA M",
     .classes = kToolFlag,
     .type = Ascii(8)},
    {.name = "Pressure1UnitText",
     .label = "|en|CUSTOMER UNIT P|de|BEN. EINHEIT P|fr|UNITÉ UTILISAT.P|it|UNITÀ LIBERA P",
     .classes = kLocal,
     .type = PackedAscii(8)},
    {.name = "HeightUnitUserValue",
     .label = "HeightUnitUserValue",
     .classes = kLocal,
     .type = Signed(1)},
    {.name = "VolumeUnitUserValue",
     .label = "VolumeUnitUserValue",
     .classes = kLocal,
     .type = Signed(1)},
    {.name = "MassUnitUserValue",
     .label = "MassUnitUserValue",
     .classes = kLocal,
     .type = Signed(1)},
    {.name = "Pressure1UnitUserValue",
     .label = "Pressure1UnitUserValue",
     .classes = kLocal,
     .type = Signed(1)},
    {.name = "LevelType", .label = "LevelType", .classes = kLocal, .type = Enum(1, kLevelType)},
    {.name = "MeasurandCombined",
     .label = "MeasurandCombined",
     .classes = kLocal,
     .type = Enum(1, kMeasurandCombined)},
    {.name = "MeasurandLinearized",
     .label = "MeasurandLinearized",
     .classes = kToolFlag,
     .type = Enum(1, kMeasurandLinearized)},
    // The handling of the table points follows their type description.
    {.name = "LinTypeX_00",
     .shape = Shape::HandlingLast,
     .label = "X-Values",
     .classes = kLocal,
     .handling = kReadWrite,
     .type = TablePoint()},
    {.name = "LinTypeY_00",
     .shape = Shape::HandlingLast,
     .label = "Y-Values",
     .classes = kLocal,
     .handling = kReadWrite,
     .type = TablePoint()},
    {.name = "LinTypeX_01",
     .shape = Shape::HandlingLast,
     .label = "X-Values",
     .classes = kLocal,
     .handling = kReadWrite,
     .type = TablePoint()},
    {.name = "LinTypeY_01",
     .shape = Shape::HandlingLast,
     .label = "Y-Values",
     .classes = kLocal,
     .handling = kReadWrite,
     .type = TablePoint()},
    {.name = "LinTankList_00", .classes = kLocal, .type = Enum(1, kTankShapes)},
    {.name = "LinTankList_01", .classes = kLocal, .type = Enum(1, kTankShapes)},
    {.name = "LevelTankDescription_LOCAL_00",
     .label = "|en|TANK DESCRIPTION|de|TANKBESCHREIBUNG|fr|DESCRIPTION CUVE|it|DESCR. SERBATOIO",
     .classes = kLocal,
     .handling = kReadOnly,
     .type = PackedAscii(32),
     .validity = kNeverValid},
    {.name = "LevelTankDescription_LOCAL_01",
     .label = "|en|TANK DESCRIPTION|de|TANKBESCHREIBUNG|fr|DESCRIPTION CUVE|it|DESCR. SERBATOIO",
     .classes = kLocal,
     .handling = kReadOnly,
     .type = PackedAscii(32),
     .validity = kNeverValid},
    {.name = "TableDisplayType", .classes = kLocal, .type = Enum(1, kTableDisplayTypes)},
    {.name = "LocalTableKey", .label = "Table Key", .classes = kLocal, .type = Enum(1, kTableKeys)},
    {.name = "LocalInstanceKey_00",
     .label = "Instance Key",
     .classes = kLocal,
     .type = Enum(1, kInstanceKeys<0>)},
    {.name = "LocalInstanceKey_01",
     .label = "Instance Key",
     .classes = kLocal,
     .type = Enum(1, kInstanceKeys<1>)},
    {.name = "parLocalTableModified",
     .label = "Trigger table modified",
     .classes = kLocal,
     .type = Signed(2)},
    {.name = "StatusCallback_00",
     .label = "Status Callback 00",
     .classes = kLocal,
     .type = Enum(1, kTransferStates),
     .validity = ValidWhen(&when::CalcOneLinearisesInput)},
    {.name = "StatusCallback_01",
     .label = "Status Callback 01",
     .classes = kLocal,
     .type = Enum(1, kTransferStates),
     .validity = ValidWhen(&when::CalcTwoLinearises)},
    {.name = "ProgressCallback_00",
     .label = "Progress Callback",
     .classes = kLocal,
     .type = Signed(1)},
    {.name = "ProgressCallback_01",
     .label = "Progress Callback",
     .classes = kLocal,
     .type = Signed(1)},
};


}  // namespace quendal::variables::locals
