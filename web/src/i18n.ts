// The page's own words. The device's texts (labels, help, enumeration texts,
// units) come from the module in the chosen language; these are only the
// page's frame, in English and German, English for every other language.
const de: Record<string, string> = {
  'Parameters': 'Parameter',
  'Live values': 'Messwerte',
  'Linearisation': 'Linearisierung',
  'Upload / download': 'Upload / Download',
  'Audit trail': 'Änderungsprotokoll',
  'Language': 'Sprache',
  'online': 'online',
  'offline': 'offline',
  'lost': 'Verbindung verloren',
  'Online values': 'Online-Werte',
  'Offline values': 'Offline-Werte',
  'Edit': 'Ändern',
  'Apply': 'Übernehmen',
  'Cancel': 'Abbrechen',
  'Run': 'Ausführen',
  'read only': 'nur lesen',
  'Changed': 'Geändert',
  'Refused': 'Abgelehnt',
  'Device': 'Gerät',
  'Dataset': 'Datensatz',
  'Tag': 'Messstellenkennzeichen',
  'Device ID': 'Geräte-ID',
  'Loading…': 'Wird geladen…',
  'Trend': 'Trend',
  'Read from device': 'Aus dem Gerät lesen',
  'Write to device': 'In das Gerät schreiben',
  'Table': 'Tabelle',
  'Upload to a file': 'Upload in eine Datei',
  'Download from a file': 'Download aus einer Datei',
  'Download now': 'Jetzt herunterladen',
  'Refresh': 'Aktualisieren',
  'Time span': 'Zeitfenster',
  'Time': 'Zeit',
  'Value': 'Wert',
  'Old': 'Alt',
  'New': 'Neu',
  'Job': 'Auftrag',
  'User': 'Benutzer',
  'No value changed.': 'Kein Wert wurde geändert.',
  'No change has been recorded for this device.': 'Für dieses Gerät ist keine Änderung aufgezeichnet.',
  'Waiting for values from ddhost…': 'Warte auf Werte von ddhost…',
  'Upload and download need the device online.': 'Upload und Download brauchen das Gerät online.',
  "Reads the device's configuration and saves it as a dataset file on this computer.":
    'Liest die Konfiguration des Geräts und speichert sie als Datensatzdatei auf diesem Rechner.',
  'Choose a dataset file; the differences to the device are shown before anything is written.':
    'Wählen Sie eine Datensatzdatei; die Unterschiede zum Gerät werden gezeigt, bevor etwas geschrieben wird.',
};

const tables: Record<string, Record<string, string>> = { de };

export function translator(lang: string) {
  const table = tables[lang] ?? {};
  return (text: string) => table[text] ?? text;
}

export type T = ReturnType<typeof translator>;
