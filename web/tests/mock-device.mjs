// A small stand-in for the simulated Quendal behind `ddhost web`: enough of its
// menus, rules and texts for the page's browser tests to run before the real
// server exists. Texts are written "English|de|Deutsch" as the module writes them.

export function pick(text, lang) {
  const parts = text.split('|');
  if (lang !== 'en') {
    for (let i = 1; i + 1 < parts.length; i += 2) if (parts[i] === lang) return parts[i + 1];
  }
  return parts[0];
}

const OFF_CURRENT_VOLTAGE = [
  [0, 'Off|de|aus'], [1, 'Current|de|Strom'], [2, 'Voltage|de|Spannung'],
  [3, 'Resistance therm., RTD|de|Widerstandstherm.'], [4, 'Thermocouple|de|Thermoelement'],
];
const RANGES = {
  1: [[0, '4-20 mA'], [1, '4-20mA square'], [2, '0-20mA'], [3, '0-20mA square']],
  2: [[4, '0-10V'], [5, '0-10V square'], [6, '0-5V'], [7, '2-10V'], [8, '1-5V']],
  3: [[17, 'Pt46GOST'], [19, 'Pt100IEC'], [23, 'Pt1000IEC'], [41, '3000Ohm']],
  4: [[29, 'Typ B'], [30, 'Typ J'], [31, 'Typ K']],
};
const NO_YES = [[0, 'No|de|Nein'], [1, 'Yes|de|Ja']];

const aiOn = (v) => v.Param_AI_SignalType_0 !== 0;

/** One row per variable: label, help, type, unit, when it is valid, when read only. */
const VARIABLES = {
  Param_DispContrast: { label: 'Contrast|de|Kontrast', help: 'Display contrast|de|Kontrast der Anzeige',
    type: { kind: 'integer', min: 1, max: 7 } },
  Param_DispBrightness: { label: 'Brightness|de|Helligkeit', help: 'Display brightness|de|Helligkeit der Anzeige',
    type: { kind: 'integer', min: 1, max: 7 } },
  Param_DispToggle: { label: 'Alternating time|de|Anzeigedauer', help: 'Alternating time|de|Anzeigedauer',
    type: { kind: 'integer', min: 3, max: 10 }, unit: 's' },
  Param_Application: { label: 'Application|de|Applikation', help: 'Application|de|Applikation',
    type: { kind: 'enumeration', entries: [[0, 'Differential pressure|de|Differenzdruck'], [1, '2-channel|de|2-Kanal'], [2, '1-channel|de|1-Kanal']] } },
  Param_AI_SignalType_0: { label: 'Signal type|de|Signaltyp', help: 'Signal type of analog input 1|de|Signaltyp Analogeingang 1',
    type: { kind: 'enumeration', entries: OFF_CURRENT_VOLTAGE } },
  Param_AI_SignalRange_0: { label: 'Range|de|Messbereich', help: 'Signal range|de|Signalbereich', valid: aiOn,
    type: { kind: 'enumeration', entries: (v) => RANGES[v.Param_AI_SignalType_0] ?? [] } },
  Param_AI_LowerRange_0: { label: 'Lower range value|de|Anfang Messbereich', help: 'Value shown at the start of the signal range|de|Anzeigewert am Anfang des Signalbereichs',
    valid: aiOn, type: { kind: 'float', min: -19999, max: 99999 }, unit: (v) => v.Param_AI_Unit_0, decimals: 1 },
  Param_AI_UpperRange_0: { label: 'Upper range value|de|Ende Messbereich', help: 'Value shown at the end of the signal range|de|Anzeigewert am Ende des Signalbereichs',
    valid: aiOn, type: { kind: 'float', min: -19999, max: 99999 }, unit: (v) => v.Param_AI_Unit_0, decimals: 1 },
  Param_AI_Tag_0: { label: 'Channel tag|de|Messstellenbezeichnung', help: 'Channel tag|de|Messstellenbezeichnung',
    valid: aiOn, type: { kind: 'string', length: 8 } },
  Param_AI_Unit_0: { label: 'Unit|de|Einheit', help: 'Unit|de|Einheit', valid: aiOn, type: { kind: 'string', length: 5 } },
  Param_AI_Damping_0: { label: 'Damping|de|Dämpfung', help: 'Damping|de|Dämpfung', valid: aiOn,
    type: { kind: 'float', min: 0, max: 999.9 }, unit: 's', decimals: 1 },
  Param_AI_LowerBar_0: { label: 'Bargraph 0%|de|Bargraph 0%', help: 'Bargraph 0%|de|Bargraph 0%', valid: aiOn,
    type: { kind: 'float', min: -19999, max: 99999 }, unit: (v) => v.Param_AI_Unit_0, decimals: 1 },
  Param_AI_UpperBar_0: { label: 'Bargraph 100%|de|Bargraph 100%', help: 'Bargraph 100%|de|Bargraph 100%', valid: aiOn,
    type: { kind: 'float', min: -19999, max: 99999 }, unit: (v) => v.Param_AI_Unit_0, decimals: 1 },
  Param_AI_Namur_0: { label: 'NAMUR|de|NAMUR', help: 'Error limits after NAMUR NE43|de|Fehlergrenzen nach NAMUR NE43',
    valid: (v) => v.Param_AI_SignalType_0 === 1, type: { kind: 'enumeration', entries: NO_YES } },
  Param_Calc_Type_0: { label: 'Calculation|de|Berechnung', help: 'Calculation|de|Berechnung',
    type: { kind: 'enumeration', entries: (v) => [[0, 'Off|de|aus'], ...(aiOn(v) ? [[4, 'Linearization AI1|de|Linearisierung AI1']] : [])] } },
  Param_System_AccessCode: { label: 'Access code|de|Zugriffscode', help: 'User code that locks the setup|de|Benutzercode zum Sperren des Setups',
    type: { kind: 'integer', min: 0, max: 9999 } },
  Param_Curr_FC_Diag_Text: { label: 'Current diagnostics text|de|Aktuelle Diagnose Text', help: 'Current diagnostics text|de|Aktuelle Diagnose Text',
    type: { kind: 'string', length: 24 }, readOnly: true },
  Param_Op_Hour: { label: 'Total operating time|de|Betriebsstunden', help: 'Total operating time|de|Betriebsstunden',
    type: { kind: 'integer', min: null, max: null }, unit: 'h', readOnly: true },
  Param_ActAI1: { label: 'Analog input 1|de|Analogeingang 1', help: 'Current Value at analoge input 1|de|Aktueller Wert am Analogeingang 1',
    type: { kind: 'float' }, unit: (v) => v.Param_AI_Unit_0, decimals: 2, readOnly: true },
  Param_ActAI2: { label: 'Analog input 2|de|Analogeingang 2', help: 'Current Value at analoge input 2|de|Aktueller Wert am Analogeingang 2',
    type: { kind: 'float' }, unit: '°C', decimals: 2, readOnly: true },
  Param_MinAI1: { label: 'Min. AI1|de|Min. AI1', help: 'Minimum of analog input 1|de|Minimum Analogeingang 1',
    type: { kind: 'float' }, unit: (v) => v.Param_AI_Unit_0, decimals: 2, readOnly: true },
  Param_MaxAI1: { label: 'Max. AI1|de|Max. AI1', help: 'Maximum of analog input 1|de|Maximum Analogeingang 1',
    type: { kind: 'float' }, unit: (v) => v.Param_AI_Unit_0, decimals: 2, readOnly: true },
};

const menu = (name, label, entries) => ({ kind: 'menu', name, label, entries });
const method = (name, label, valid = () => true) => ({ kind: 'method', name, label, valid });

const SETUP = (suffix) => menu(`Menu_40_${suffix}`, 'Setup|de|Setup', [
  'Param_Application',
  menu(`Menu_41_0_${suffix}`, 'Analog input 1|de|Analogeingang 1', [
    'Param_AI_SignalType_0', 'Param_AI_SignalRange_0', 'Param_AI_LowerRange_0', 'Param_AI_UpperRange_0',
    'Param_AI_Tag_0', 'Param_AI_Unit_0', 'Param_AI_Damping_0',
  ]),
  menu(`Menu_43_0_${suffix}`, 'Calculated value 1|de|Berechneter Wert 1', [
    'Param_Calc_Type_0',
    ...(suffix === 'On' ? [
      method('ReadTableFromDevice_00', 'Read table from device|de|Tabelle aus dem Gerät lesen', (v) => v.Param_Calc_Type_0 === 4),
      method('WriteTableToDevice_00', 'Write table to device|de|Tabelle in das Gerät schreiben', (v) => v.Param_Calc_Type_0 === 4),
    ] : []),
  ]),
  menu(`Menu_410_${suffix}`, 'System|de|System', ['Param_System_AccessCode']),
]);

export const TREES = {
  online: menu('root_menu_online', 'Quendal|de|Quendal', [
    menu('Menu_10_On', 'Display|de|Anzeige', ['Param_DispContrast', 'Param_DispBrightness', 'Param_DispToggle']),
    SETUP('On'),
    menu('Menu_50_On', 'Diagnostics|de|Diagnose', ['Param_Curr_FC_Diag_Text', 'Param_Op_Hour']),
    // As the module has them: NAMUR and the bargraph under the expert settings.
    menu('Menu_60_On', 'Expert|de|Experte', [
      menu('Menu_62_On_Exp', 'Input|de|Eingang', [
        menu('Menu_41_0_On_Exp', 'Analog input 1|de|Analogeingang 1', [
          'Param_AI_SignalType_0', 'Param_AI_Unit_0', 'Param_AI_Namur_0', 'Param_AI_LowerBar_0', 'Param_AI_UpperBar_0',
        ]),
      ]),
    ]),
  ]),
  offline: menu('root_menu_offline', 'Quendal|de|Quendal', [
    menu('Menu_10_Off', 'Display|de|Anzeige', ['Param_DispContrast', 'Param_DispBrightness', 'Param_DispToggle']),
    SETUP('Off'),
  ]),
  observe: menu('observe_menu', 'Dynamic Variables|de|Beobachten', ['Param_ActAI1', 'Param_ActAI2', 'Param_MinAI1', 'Param_MaxAI1']),
  trend: menu('trend_menu', 'Process Trend|de|Trenddarstellung', ['Param_ActAI1', 'Param_ActAI2']),
};

export function factoryValues() {
  return {
    Param_DispContrast: 4, Param_DispBrightness: 5, Param_DispToggle: 3,
    Param_Application: 1,
    Param_AI_SignalType_0: 1, Param_AI_SignalRange_0: 0,
    Param_AI_LowerRange_0: 0, Param_AI_UpperRange_0: 250, Param_AI_Tag_0: 'AI1', Param_AI_Unit_0: 'mbar',
    Param_AI_Damping_0: 0, Param_AI_Namur_0: 1, Param_AI_LowerBar_0: 0, Param_AI_UpperBar_0: 250,
    Param_Calc_Type_0: 0, Param_System_AccessCode: 0,
    Param_Curr_FC_Diag_Text: 'No error|de|Kein Fehler', Param_Op_Hour: 1234,
    Param_ActAI1: 0, Param_ActAI2: 21.5, Param_MinAI1: 0, Param_MaxAI1: 0,
  };
}

export const get = (x, v) => (typeof x === 'function' ? x(v) : x);

function entriesOf(def, values, lang) {
  return (get(def.type.entries, values) ?? []).map(([value, text]) => ({ value, text: pick(text, lang) }));
}

export function display(name, values, lang) {
  const def = VARIABLES[name];
  const value = values[name];
  switch (def.type.kind) {
    case 'enumeration': {
      const entry = entriesOf(def, values, lang).find((e) => e.value === value);
      return entry ? entry.text : String(value);
    }
    case 'float': return Number(value).toFixed(def.decimals ?? 3);
    case 'string': return pick(String(value), lang);
    default: return String(value);
  }
}

export function labelOf(name, lang) { return pick(VARIABLES[name].label, lang); }
export function unitOf(name, values) { return get(VARIABLES[name].unit, values) ?? null; }

export function variableNode(name, values, lang) {
  const def = VARIABLES[name];
  return {
    kind: 'variable', name, text: labelOf(name, lang), help: pick(def.help, lang),
    value: values[name], display: display(name, values, lang), unit: unitOf(name, values),
    read_only: !!def.readOnly, valid: def.valid ? def.valid(values) : true,
    type: {
      kind: def.type.kind, min: def.type.min ?? null, max: def.type.max ?? null,
      length: def.type.length ?? null, entries: entriesOf(def, values, lang),
    },
  };
}

export function tree(which, values, lang) {
  const build = (node) => {
    if (typeof node === 'string') return variableNode(node, values, lang);
    if (node.kind === 'method') return { kind: 'method', name: node.name, text: pick(node.label, lang), valid: node.valid(values) };
    return { kind: 'menu', name: node.name, text: pick(node.label, lang), entries: node.entries.map(build) };
  };
  return build(TREES[which]);
}

/**
 * What the host does for one edit: check the value against the type, assign it,
 * then run the post-edit rules of the device. Returns the names that changed,
 * or throws an Error whose message is the refusal in the user's words.
 */
export function edit(values, name, value) {
  const def = VARIABLES[name];
  if (!def) throw new Error(`${name} is not a value of this device`);
  if (def.readOnly) throw new Error(`${pick(def.label, 'en')} is read only`);
  if (def.valid && !def.valid(values)) throw new Error(`${pick(def.label, 'en')} is not in use with the current settings`);
  const t = def.type;
  if (t.kind === 'float' || t.kind === 'integer') {
    if (typeof value !== 'number' || !Number.isFinite(value)) throw new Error(`${pick(def.label, 'en')} takes a number`);
    if (t.kind === 'integer' && !Number.isInteger(value)) throw new Error(`${pick(def.label, 'en')} takes a whole number`);
    if ((t.min != null && value < t.min) || (t.max != null && value > t.max)) {
      throw new Error(`${pick(def.label, 'en')} ${value} is outside its limits (${t.min} to ${t.max})`);
    }
  } else if (t.kind === 'enumeration') {
    if (!(get(t.entries, values) ?? []).some(([v]) => v === value)) {
      throw new Error(`${value} is not one of the entries of ${pick(def.label, 'en')}`);
    }
  } else if (t.kind === 'string') {
    if (typeof value !== 'string' || value.length > t.length) {
      throw new Error(`${pick(def.label, 'en')} holds at most ${t.length} characters`);
    }
  }
  // The device itself refuses a span that ends before it starts.
  if (name === 'Param_AI_LowerRange_0' && value >= values.Param_AI_UpperRange_0) {
    throw new Error(`The device refused the lower range value ${value}: it must be below the upper range value ${values.Param_AI_UpperRange_0}. Nothing was written.`);
  }
  if (name === 'Param_AI_UpperRange_0' && value <= values.Param_AI_LowerRange_0) {
    throw new Error(`The device refused the upper range value ${value}: it must be above the lower range value ${values.Param_AI_LowerRange_0}. Nothing was written.`);
  }
  const before = { ...values };
  values[name] = value;
  if (name === 'Param_AI_SignalType_0') {
    const s = value;
    const r = values.Param_AI_SignalRange_0;
    if (s === 1 && r > 3) values.Param_AI_SignalRange_0 = 0;
    if (s === 2 && (r > 16 || r < 4)) values.Param_AI_SignalRange_0 = 4;
    if (s === 3 && (r > 28 || r < 17) && r !== 41) values.Param_AI_SignalRange_0 = 19;
    if (s === 4 && (r > 40 || r < 29)) values.Param_AI_SignalRange_0 = 29;
    if (s === 3 || s === 4) values.Param_AI_Unit_0 = '°C';
    if (s === 0 && values.Param_Calc_Type_0 > 0) values.Param_Calc_Type_0 = 0;
  }
  if (['Param_AI_SignalType_0', 'Param_AI_SignalRange_0', 'Param_AI_LowerRange_0', 'Param_AI_UpperRange_0'].includes(name)) {
    // The bar graph follows the measuring range.
    values.Param_AI_LowerBar_0 = values.Param_AI_LowerRange_0;
    values.Param_AI_UpperBar_0 = values.Param_AI_UpperRange_0;
  }
  return Object.keys(values).filter((k) => values[k] !== before[k]);
}
