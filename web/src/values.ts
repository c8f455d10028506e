// What a technician types, checked against the variable's type before it goes
// to ddhost (which checks again with the module): numbers within their limits,
// an enumeration only as one of its entries, text no longer than the device holds.
import type { Raw, VariableType } from './types';

export type Parsed = { ok: true; value: Raw } | { ok: false; reason: string };

const NUMBER = /^[+-]?(\d+([.]\d*)?|[.]\d+)([eE][+-]?\d+)?$/;

/** A number as people write it: "12.5", "12,5" (decimal comma), "-3", "1e3". */
export function readNumber(text: string): number | null {
  let t = text.trim();
  if (!t.includes('.') && (t.match(/,/g) ?? []).length === 1) t = t.replace(',', '.');
  if (!NUMBER.test(t)) return null;
  const n = Number(t);
  return Number.isFinite(n) ? n : null;
}

export function limitsText(type: Pick<VariableType, 'min' | 'max'>): string | null {
  const { min, max } = type;
  if (min !== null && max !== null) return `${min} to ${max}`;
  if (min !== null) return `at least ${min}`;
  if (max !== null) return `at most ${max}`;
  return null;
}

function withinLimits(n: number, type: VariableType): string | null {
  const outside = (type.min !== null && n < type.min) || (type.max !== null && n > type.max);
  return outside ? `${n} is outside the limits (${limitsText(type)})` : null;
}

const DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

export function parseInput(type: VariableType, text: string): Parsed {
  switch (type.kind) {
    case 'float': {
      const n = readNumber(text);
      if (n === null) return { ok: false, reason: `"${text.trim()}" is not a number` };
      const out = withinLimits(n, type);
      return out ? { ok: false, reason: out } : { ok: true, value: n };
    }
    case 'integer': {
      const n = readNumber(text);
      if (n === null) return { ok: false, reason: `"${text.trim()}" is not a number` };
      if (!Number.isInteger(n)) return { ok: false, reason: `${n} is not a whole number` };
      const out = withinLimits(n, type);
      return out ? { ok: false, reason: out } : { ok: true, value: n };
    }
    case 'enumeration': {
      const n = readNumber(text);
      const entry = n === null ? undefined : type.entries.find((e) => e.value === n);
      return entry ? { ok: true, value: entry.value }
                   : { ok: false, reason: 'choose one of the offered entries' };
    }
    case 'bit_enumeration': {
      const n = readNumber(text);
      if (n === null || !Number.isInteger(n) || n < 0) return { ok: false, reason: 'choose the bits to set' };
      const known = type.entries.reduce((all, e) => all | e.value, 0);
      return (n & ~known) === 0 ? { ok: true, value: n }
                                : { ok: false, reason: 'a chosen bit is not one of the offered entries' };
    }
    case 'string': {
      if (/[\u0000-\u001f\u007f]/.test(text)) return { ok: false, reason: 'the text holds a control character' };
      const length = [...text].length;
      if (type.length !== null && length > type.length) {
        return { ok: false, reason: `the text has ${length} characters; the device holds at most ${type.length}` };
      }
      return { ok: true, value: text };
    }
    case 'date': {
      const m = DATE.exec(text.trim());
      const d = m ? new Date(Date.UTC(+m[1], +m[2] - 1, +m[3])) : null;
      if (!m || !d || d.getUTCDate() !== +m[3] || d.getUTCMonth() !== +m[2] - 1) {
        return { ok: false, reason: 'give the date as YYYY-MM-DD' };
      }
      return { ok: true, value: text.trim() };
    }
  }
}

/** The text an input starts with for the value the host holds. */
export function inputText(value: Raw): string {
  if (value === null || value === undefined) return '';
  return String(value);
}

/** A raw value as the page shows it in change lists and diffs. */
export function showRaw(value: Raw | undefined, unit?: string | null, display?: string): string {
  if (display !== undefined && display !== null) return unit ? `${display} ${unit}` : display;
  if (value === null || value === undefined) return '–';
  const text = typeof value === 'string' ? `"${value}"` : String(value);
  return unit ? `${text} ${unit}` : text;
}
