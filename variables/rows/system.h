/*
 * Declares the device-level variables as one table of VarDef rows: identification, the diagnostic
 * memory, operating hours, simulation switches and system settings. The diagnostic memory comes
 * from three constexpr builders that share a read-only, always-valid template and differ only in
 * type and unit, so each event takes three calls in a row; every other row is written out in full.
 * How a row may be changed is set per row, either as a fixed handling mode or as a rule from the
 * rules namespace. Validity is conditional only for three of the four simulation switches and for
 * the application setting.
 */
#pragma once
// Identification and versions, the diagnostic memory, operating hours,
// simulation switches and system settings.
#include "variables/device_enums.h"
#include "variables/model.h"
#include "variables/rules.h"

namespace quendal::variables::system {

using namespace enums;

// Class set given to every diagnostic-memory row through the builders below. Only two hand-written
// rows, operating hours and Param_HW_Options, spell out the same C({8, 9}); every other row in
// kRows has class 8 alone, so changing this constant does not reach them.
inline constexpr std::uint16_t kDynamic = C({8, 9});

// The diagnostic memory holds the current, the last and five older events,
// each as a code, the code's text and a time stamp in operating hours. The
// device changes them by itself; they are never written.
constexpr VarDef DiagCode(VariableName name, std::int32_t index, std::string_view label,
                          std::optional<std::string_view> help = {}) {
  // Code field of an event, four ASCII characters. A call that leaves out help gets an empty
  // optional, as most rows of events 2 to 6 do. The three builders repeat the same classes,
  // read-only handling and kAlwaysValid, so a change to any of those has to be made in all three.
  // Events sit 0x30 apart and the code, text and time of one event 0x10 apart, from 0x1640 for the
  // current event's code to 0x1780 for event 6's time stamp: 7 events times 3 rows gives 21 rows,
  // 0x1640 + 20 × 0x10 = 0x1780.
  return {.name = name, .index = index, .label = label, .help = help, .classes = kDynamic, .handling = kReadOnly,
          .type = Ascii(4), .validity = kAlwaysValid};
}
// Text of an event's code, one index step above its code row. It shares DiagCode's template and
// optional help, differing only in the type, Enum(4, kDiagnosticCodes) instead of Ascii(4), so the
// value is shown through the kDiagnosticCodes list.
constexpr VarDef DiagText(VariableName name, std::int32_t index, std::string_view label,
                          std::optional<std::string_view> help = {}) {
  // Name, index, label and help pass through as the caller gives them; nothing here checks that
  // the index lies in the diagnostic block or follows the code row.
  return {.name = name, .index = index, .label = label, .help = help, .classes = kDynamic, .handling = kReadOnly,
          .type = Enum(4, kDiagnosticCodes), .validity = kAlwaysValid};
}
// Time stamp of an event in operating hours, one index step above the text row. It has the same
// type, display and unit as Param_Op_Hour in kRows, so a change of that row's format leaves the
// time stamps unchanged unless made here too.
constexpr VarDef DiagTime(VariableName name, std::int32_t index, std::string_view label,
                          std::optional<std::string_view> help = {}) {
  // The type is written inline rather than with Float(...), setting only code and display, so min
  // and max stay unset; the row is read-only, so no value is entered that a limit would bound.
  return {.name = name, .index = index, .label = label, .help = help, .classes = kDynamic, .handling = kReadOnly,
          .type = {.code = kFloat, .display = ".2f"}, .unit = UnitText("h"),
          .validity = kAlwaysValid};
}

// Hand-written rows, grouped as the section comments show but not sorted by index (0x0200 before
// 0x0180, 0x75B0 before 0x75A0). Handling: kReadOnly for both versions, operating hours and
// Param_HW_Options; rules::ServiceLock for order code, order identifier, serial number and the
// hardware refresh; rules::DeviceTagLock for the tag; rules::WriteLock for simulation,
// application, both configurable hardware options, both codes and both resets; kReadWrite for
// Param_WHG, Param_Download and Param_Calib_Mode. kPair runs after edit for the tag, application
// and both configurable options, after write for refresh and reset; only Param_FC_HW_Options names
// a post_read routine.
inline constexpr VarDef kRows[] = {
    // --- identification and versions ---
    {.name = "Param_Diag_ENPVersion", .index = 0x0200,
     .label = "ENP version|de|ENP Version",
     .help = "Electronic name plate|de|Elektronisches Typenschild",
     .classes = C({8}),
     .handling = kReadOnly,
     .type = Ascii(8),
     .validity = kAlwaysValid},
    {.name = "Param_Diag_FWVersion", .index = 0x0180,
     .label = "Firmware version|de|Firmware Version",
     .help = "Firmware version|de|Firmware Versionsnummer",
     .classes = C({8}),
     .handling = kReadOnly,
     .type = Ascii(8),
     .validity = kAlwaysValid},
    {.name = "Param_Diag_OrderCode", .index = 0x0320,
     .label = "Order code|de|Order code",
     .help = "Order code|de|Bestellcode",
     .classes = C({8}),
     .handling = ByRule(&rules::ServiceLock),
     .type = Ascii(20),
     .validity = kAlwaysValid},
    {.name = "Param_Diag_OrderIdent", .index = 0x01E0,
     .label = "Order identifier|de|Bestellkennung",
     .help = "Order identifier|de|Bestellkennung",
     .classes = C({8}),
     .handling = ByRule(&rules::ServiceLock),
     .type = Ascii(20),
     .validity = kAlwaysValid},
    {.name = "Param_Diag_SerialNo", .index = 0x01B0,
     .label = "Serial no.|de|Serial no.",
     .help = "Serial number|de|Seriennummer",
     .classes = C({8}),
     .handling = ByRule(&rules::ServiceLock),
     .type = Ascii(11),
     .validity = kAlwaysValid},
    {.name = "Param_Diag_DeviceTag", .index = 0x01F0,
     .label = "Device tag|de|Gerätebezeichnung",
     .help = "Device tag, the device tag will be copied from analog input 1 - please assign "
             "analog input 1 tag accordingly|de|Gerätebezeichnung, diese wird aus dem "
             "Analogkanal 1 übernommen, bitte wählen Sie den TAG des Analogkanals 1 "
             "entsprechend",
     .classes = C({8}),
     .handling = ByRule(&rules::DeviceTagLock),
     .type = Ascii(12),
     .post_edit = kPair,
     .validity = kAlwaysValid},

    // --- diagnostic memory ---
    DiagCode("Param_Curr_FC_Diag", 0x1640,
             "Current diagnostics|de|Aktuelle Diagnose",
             "Current diagnostics|de|Aktuelle Diagnose"),
    DiagText("Param_Curr_FC_Diag_Text", 0x1650,
             "Current diagnostics text|de|Aktuelle Diagnose Text",
             "Current diagnostics|de|Aktuelle Diagnose"),
    DiagTime("Param_Curr_FC_Diag_Time", 0x1660,
             "Current diagnostics timestamp|de|Aktuelle Diagnose Zeitpunkt",
             "Current diagnosis message|de|Aktuelle Diagnosemeldung"),
    DiagCode("Param_Last_FC_Diag", 0x1670,
             "Last diagnostics|de|Letzte Diagnose",
             "Last diagnostics|de|Letzte Diagnose"),
    DiagText("Param_Last_FC_Diag_Text", 0x1680,
             "Last diagnostics text|de|Letzte Diagnose Text",
             "Last diagnostics|de|Letzte Diagnose"),
    DiagTime("Param_Last_FC_Diag_Time", 0x1690,
             "Last diagnostics timestamp|de|Letzte Diagnose Zeit",
             "Last diagnosis message|de|Letzte Diagnosemeldung"),
    DiagCode("Param_FC_Diag_2", 0x16A0,
             "Diagnostics 2|de|Diagnose 2"),
    DiagText("Param_FC_Diag_Text_2", 0x16B0,
             "Diagnostics 2 text|de|Diagnose 2 Text"),
    DiagTime("Param_FC_Diag_Time_2", 0x16C0,
             "Diagnostics 2 timestamp|de|Diagnose 2 Zeit"),
    DiagCode("Param_FC_Diag_3", 0x16D0,
             "Diagnostics 3|de|Diagnose 3"),
    DiagText("Param_FC_Diag_Text_3", 0x16E0,
             "Diagnostics 3 text|de|Diagnose 3 Text"),
    DiagTime("Param_FC_Diag_Time_3", 0x16F0,
             "Diagnostics 3 timestamp|de|Diagnose 3 Zeit"),
    DiagCode("Param_FC_Diag_4", 0x1700,
             "Diagnostics 4|de|Diagnose 4"),
    DiagText("Param_FC_Diag_Text_4", 0x1710,
             "Diagnostics 4 text|de|Diagnose 4 Text"),
    DiagTime("Param_FC_Diag_Time_4", 0x1720,
             "Diagnostics 4 timestamp|de|Diagnose 4 Zeit"),
    DiagCode("Param_FC_Diag_5", 0x1730,
             "Diagnostics 5|de|Diagnose 5",
             "Current diagnostics|de|Aktuelle Diagnose"),
    DiagText("Param_FC_Diag_Text_5", 0x1740,
             "Diagnostics 5 text|de|Diagnose 5 Text"),
    DiagTime("Param_FC_Diag_Time_5", 0x1750,
             "Diagnostics 5 timestamp|de|Diagnose 5 Zeit"),
    DiagCode("Param_FC_Diag_6", 0x1760,
             "Diagnostics 6|de|Diagnose 6"),
    DiagText("Param_FC_Diag_Text_6", 0x1770,
             "Diagnostics 6 text|de|Diagnose 6 Text"),
    DiagTime("Param_FC_Diag_Time_6", 0x1780,
             "Diagnostics 6 timestamp|de|Diagnose 6 Zeit",
             "Current diagnosis message|de|Aktuelle Diagnosemeldung"),

    // --- operating hours ---
    {.name = "Param_Op_Hour", .index = 0x1250,
     .label = "Total operating time|de|Gesamtbetriebszeit",
     .help = "Total operating time|de|Gesamtbetriebszeit",
     .classes = C({8, 9}),
     .handling = kReadOnly,
     .type = {.code = kFloat, .display = ".2f"},
     .unit = UnitText("h"),
     .validity = kAlwaysValid},

    // --- simulation ---
    {.name = "Param_Diag_SimuAO1", .index = 0x7320,
     .label = "Simulation AO1|de|Simulation AO1",
     .help = "Activate simulation of analog output and choose simulated value|de|Simulation "
             "des Analogausgangs aktivieren und zu simulierenden Wert wählen",
     .classes = C({8}),
     .handling = ByRule(&rules::WriteLock),
     .type = Enum(2, kOutputSimulation),
     .validity = kAlwaysValid},
    {.name = "Param_Diag_SimuAO2", .index = 0x7330,
     .label = "Simulation AO2|de|Simulation AO2",
     .help = "Activate simulation of analog output and choose simulated value|de|Simulation "
             "des Analogausgangs aktivieren und zu simulierenden Wert wählen",
     .classes = C({8}),
     .handling = ByRule(&rules::WriteLock),
     .type = Enum(2, kOutputSimulation),
     .validity = ValidWhen(&when::SecondChannelConfigured)},
    {.name = "Param_Diag_SimuRelay1", .index = 0x7340,
     .label = "Simulation relay 1|de|Simulation Relais 1",
     .help = "Simulation of relay|de|Simulation des Relais",
     .classes = C({8}),
     .handling = ByRule(&rules::WriteLock),
     .type = Enum(2, kRelaySimulation),
     .validity = ValidWhen(&when::RelaysConfigured)},
    {.name = "Param_Diag_SimuRelay2", .index = 0x7350,
     .label = "Simulation relay 2|de|Simulation Relais 2",
     .help = "Simulation of relay|de|Simulation des Relais",
     .classes = C({8}),
     .handling = ByRule(&rules::WriteLock),
     .type = Enum(2, kRelaySimulation),
     .validity = ValidWhen(&when::RelaysConfigured)},

    // --- system settings ---
    {.name = "Param_Application", .index = 0x1320,
     .label = "Application|de|Applikation",
     .help = "Choose your application condition|de|Auswahl der Applikationsumgebung",
     .classes = C({8}),
     .handling = ByRule(&rules::WriteLock),
     .type = Enum(2, kApplications),
     .post_edit = kPair,
     .validity = ValidWhen(&when::SecondChannelFitted)},
    {.name = "Param_FC_HW_Options", .index = 0x75B0,
     .label = "Device specification|de|Geräteausprägung",
     .help = "Device specification to be configured|de|Ausprägung des zu parametrierenden Gerätes",
     .classes = C({8}),
     .handling = ByRule(&rules::WriteLock),
     .type = Enum(4, kHardwareOptions),
     .post_edit = kPair,
     .post_read = Named("post_read_Param_FC_HW_Options"),
     .validity = kAlwaysValid},
    {.name = "Param_FC_HW_Options2", .index = 0x75C0,
     .label = "Device specification|de|Geräteausprägung",
     .help = "Device specification to be configured, hardware options chosen|de|Ausprägung "
             "des zu parametrierenden Gerätes",
     .classes = C({8}),
     .handling = ByRule(&rules::WriteLock),
     .type = Enum(4, kHardwareOptions),
     .post_edit = kPair,
     .validity = kAlwaysValid},
    {.name = "Param_HW_Options", .index = 0x75A0,
     .label = "Device specification|de|Geräteausprägung",
     .help = "Hardware device specification to be configured|de|Hardwareausprägung des zu "
             "parametrierenden Gerätes",
     .classes = C({8, 9}),
     .handling = kReadOnly,
     .type = {.code = kUnsigned, .size = 4},
     .validity = kAlwaysValid},
    {.name = "Param_Refresh_HW_Config", .index = 0x10B0,
     .label = "Verify hardware setup|de|Hardwaresetup aktualisieren",
     .help = "Hardware configuration has to be reloaded after an integration of new modules "
             "e.g. upgrade of hardware|de|Laden einer neuen Hardwarekonfiguration nach Einbau "
             "von neuen Modulen oder einer optionalen Hardwareerweiterung",
     .classes = C({8}),
     .handling = ByRule(&rules::ServiceLock),
     .type = Enum(2, kNoYes),
     .post_write = kPair,
     .validity = kAlwaysValid},
    {.name = "Param_WHG", .index = 0x74B0,
     .label = "Overfill protection|de|Überfüllsicherung",
     .help = "By activating WHG-overfill functionality all relevant parameters will be locked "
             "for editing|de|Bei Aktivierung der WHG-Sicherungsfunktionalität werden alle "
             "relevanten Geräteparameter für Änderungen gesperrt.",
     .classes = C({8}),
     .handling = kReadWrite,
     .type = Enum(2, kOverfillProtection),
     .validity = kAlwaysValid},
    {.name = "Param_SERVICECODE", .index = 0x73D0,
     .label = "Service code|de|Service code",
     .help = "Please enter service code to gain write access to service parameters|de|Geben "
             "Sie hier den Servicecode ein um Schribzugriff auf Serviceparameter zu erhalten",
     .classes = C({8}),
     .handling = ByRule(&rules::WriteLock),
     .type = {.code = kUnsigned, .size = 2, .min = L(0), .max = L(9999)},
     .validity = kAlwaysValid},
    {.name = "Param_System_AccessCode", .index = 0x73C0,
     .label = "Access code|de|Freigabecode",
     .help = "With a defined access code all configuration parameters are securely "
             "locked|de|Wird ein Freigabecode definiert, sind die Geräteparameter hierdurch "
             "gesperrt",
     .classes = C({8}),
     .handling = ByRule(&rules::WriteLock),
     .type = {.code = kUnsigned, .size = 2},
     .validity = kAlwaysValid},
    {.name = "Param_Reset", .index = 0x10A0,
     .label = "Reset|de|Reset",
     .help = "Parameter reset to a defined setup. User reset loads a presafed user defined "
             "setup. Factory reset sets the parameters according to a default factory "
             "setup.|de|Zurücksetzen der Parameter auf ein definiertes Setup. "
             "Benutzerdefinierte Einstellung stellt das zuvor gesicherte Setup wieder her. "
             "Werkseinstellung setzt das Gerät auf Standardeinstellung des Werks zurück.",
     .classes = C({8}),
     .handling = ByRule(&rules::WriteLock),
     .type = Enum(2, kResets),
     .post_write = kPair,
     .validity = kAlwaysValid},
    {.name = "Param_Store_Reset", .index = 0x14B0,
     .label = "Save user setup|de|Benutzereinstellung speichern",
     .help = "Save current setup to reload if needed |de|Aktuelles Setup für zukünftige "
             "Wiederherstellung sichern",
     .classes = C({8}),
     .handling = ByRule(&rules::WriteLock),
     .type = Enum(2, kNoYes),
     .validity = kAlwaysValid},
    {.name = "Param_Download", .index = 0x7500,
     .label = "Download|de|Download",
     .help = "x|de|",
     .classes = C({8}),
     .handling = kReadWrite,
     .type = {.code = kUnsigned, .size = 1},
     .validity = kAlwaysValid},
    {.name = "Param_Calib_Mode", .index = 0x7460,
     .label = "Calib_Mode|de|Calib_Mode",
     .help = "x|de|",
     .classes = C({8}),
     .handling = kReadWrite,
     .type = {.code = kSigned, .size = 1},
     .validity = kAlwaysValid},
};


}  // namespace quendal::variables::system
