/*
 * Value-to-label tables for the enumerated device parameters that belong to no channel. Each entry
 * pairs the raw number with an English label, followed by the German one after "|de|". Values are
 * not always contiguous, so a value can only be shown through its table.
 */
#pragma once
// Enumerations of the device parameters that belong to no channel. Help is
// empty for every entry; the bound passed is the largest value.
#include "variables/model.h"

namespace quendal::variables::enums {

// The diagnostic memory's codes: an ordinary enumeration, not a bit
// enumeration, and the device reports no code 8388608.
inline constexpr EnumEntry kDiagnosticCodes[] = {
    {0, "Good|de|Gut"},
    {1, "Failure flash|de|Fehler Flash"},
    {2, "Failure RAM|de|Fehler RAM"},
    {4, "Failure EEPROM|de|Fehler EEPROM"},
    {8, "Failure A/DC 1|de|Fehler A/DC 1"},
    {16, "Failure A/DC 2|de|Fehler A/DC 2"},
    {32, "Failure hardwrae verification|de|Fehler Hardwareerkennung"},
    {64, "Failure parameter data|de|Fehler Parameterdaten"},
    {128, "Failure storage|de|Fehler Speicherung"},
    {256, "Open circuit at AI1|de|Leitungsbruch am AI1"},
    {512, "Open circuit at AI2|de|Leitungsbruch am AI2"},
    {1024, "Working range 1|de|Arbeitsbereich 1"},
    {2048, "Working range 2|de|Arbeitsbereich 2"},
    {4096, "Initialization|de|Initialisierung"},
    {8192, "Underrange at AI1|de|Unterbereich am AI1"},
    {16384, "Underrange at AI2|de|Unterbereich am AI2"},
    {32768, "Overrange at AI1|de|Überbereich am AI1"},
    {65536, "Overrange at AI2|de|Überbereich am AI2"},
    {131072, "Failure reference junction AI1|de|Fehler Vergleichsmessstelle AI1"},
    {262144, "Failure reference junction AI2|de|Fehler Vergleichsmessstelle AI2"},
    {524288, "Failure calibration AI1|de|Fehler Abgleich AI1"},
    {1048576, "Failure calibration AI2|de|Fehler Abgleich AI2"},
    {2097152, "Failure calibration AO1|de|Fehler Abgleich AO1"},
    {4194304, "Failure calibration AO2|de|Fehler Abgleich AO2"},
    {16777216, "Calibration ongoing|de|Kalibrierung aktiv"},
    {33554432, "Simulation AO1|de|Simulation AO1"},
    {67108864, "Simulation AO2|de|Simulation AO2"},
    {134217728, "Simulation relay|de|Simulation Relais"},
    {268435456, "Display overflow|de|Displayüberlauf"},
    {536870912, "Download active|de|Download aktiv"},
};

// Value 0 switches simulation off. Values 1 to 7 simulate output currents and 8 to 10 output
// voltages.
inline constexpr EnumEntry kOutputSimulation[] = {
    {0, "Off|de|aus"},
    {1, "0 mA|de|0 mA"},
    {2, "3.6 mA|de|3.6 mA"},
    {3, "4 mA|de|4 mA"},
    {4, "10 mA|de|10 mA"},
    {5, "12 mA|de|12 mA"},
    {6, "20 mA|de|20 mA"},
    {7, "21 mA|de|21 mA"},
    {8, "0 V|de|0 V"},
    {9, "5 V|de|5 V"},
    {10, "10 V|de|10 V"},
};
// Value 0 switches relay simulation off. Values 1 and 2 force the contact open or closed.
inline constexpr EnumEntry kRelaySimulation[] = {
    {0, "Off|de|aus"},
    {1, "opened|de|geöffnet"},
    {2, "closed|de|geschlossen"},
};
// Value 0 is the differential pressure application. rules::ApplicationNotDifferential tests for a
// nonzero value, and only then offers the RTD and thermocouple signal types.
inline constexpr EnumEntry kApplications[] = {
    {0, "Differential pressure|de|Differenzdruck"},
    {1, "2-channel|de|2-Kanal"},
    {2, "1-channel|de|1-Kanal"},
};
// The values are 0, 1, 4 and 5, so 2 and 3 have no label. By the labels, 4 and 5 are the channel
// counts of 0 and 1 with the relay added. The largest value, 5, is the bound.
inline constexpr EnumEntry kHardwareOptions[] = {
    {0, "1-channel|de|1-Kanal"},
    {1, "2-channel|de|2-Kanal"},
    {4, "1-channel + relay|de|1-Kanal + Relais"},
    {5, "2-channel + relay|de|2-Kanal + Relais"},
};
// Value 0 is no and 1 is yes.
inline constexpr EnumEntry kNoYes[] = {
    {0, "No|de|nein"},
    {1, "Yes|de|ja"},
};
// Value 0 requests no reset. Values 1 and 2 select the factory or the user settings.
inline constexpr EnumEntry kResets[] = {
    {0, "No|de|Nein"},
    {1, "Factory reset|de|Werkseinstellungen"},
    {2, "User reset|de|Benutzerdef. Einstellungen"},
};
inline constexpr EnumEntry kOverfillProtection[] = {
    {0, "No|de|nein"},
    {1, "German WHG|de|Deutsches WHG"},
};
inline constexpr EnumEntry kChannelDisplay[] = {
    {0, "Off|de|aus"},
    {1, "Unit|de|Einheit"},
    {2, "Bargraph|de|Bargraph"},
    {3, "Bargraph + unit|de|Bargraph + Einheit"},
    {4, "Tag + unit|de|Kanalbez. + Einheit"},
};
// The stored value is one less than the level shown: 0 shows "1" and 6 shows "7".
inline constexpr EnumEntry kLevels[] = {
    {0, "1|de|1"},
    {1, "2|de|2"},
    {2, "3|de|3"},
    {3, "4|de|4"},
    {4, "5|de|5"},
    {5, "6|de|6"},
    {6, "7|de|7"},
};
// The stored values 0 to 2 stand for 3, 5 and 10 seconds, not for the seconds themselves.
inline constexpr EnumEntry kAlternatingTimes[] = {
    {0, "3 seconds|de|3 Sekunden"},
    {1, "5 seconds|de|5 Sekunden"},
    {2, "10 seconds|de|10 Sekunden"},
};
inline constexpr EnumEntry kStatusLight[] = {
    {0, "OK|de|OK"},
    {1, "Fehler|de|Fehler"},
};

}  // namespace quendal::variables::enums
