import { describe, expect, it } from 'vitest';
import { parseInput, readNumber } from '../../src/values';
import type { VariableType } from '../../src/types';

const type = (t: Partial<VariableType>): VariableType =>
  ({ kind: 'float', min: null, max: null, length: null, entries: [], ...t });

describe('readNumber', () => {
  it.each([
    ['12.5', 12.5], [' -3 ', -3], ['12,5', 12.5], ['1e3', 1000], ['.5', 0.5], ['+7', 7],
    ['', null], ['abc', null], ['1.2.3', null], ['1,000.5', null], ['12,5,1', null], ['Infinity', null],
    ['0x10', null], ['1e999', null],
  ])('%j reads as %j', (text, expected) => expect(readNumber(text)).toBe(expected));
});

describe('parseInput', () => {
  const damping = type({ kind: 'float', min: 0, max: 999.9 });
  const code = type({ kind: 'integer', min: 0, max: 9999 });
  const signal = type({ kind: 'enumeration', entries: [{ value: 0, text: 'Off' }, { value: 1, text: 'Current' }, { value: 4, text: 'Thermocouple' }] });
  const flags = type({ kind: 'bit_enumeration', entries: [{ value: 1, text: 'A' }, { value: 4, text: 'C' }] });
  const unit = type({ kind: 'string', length: 5 });
  const date = type({ kind: 'date' });

  it.each<[string, VariableType, string, unknown]>([
    ['float inside', damping, '1,5', 1.5],
    ['float at max', damping, '999.9', 999.9],
    ['integer', code, '8261', 8261],
    ['enumeration by value', signal, '4', 4],
    ['bits', flags, '5', 5],
    ['no bits', flags, '0', 0],
    ['text at its length', unit, 'm³/h ', 'm³/h '],
    ['empty text', unit, '', ''],
    ['date', date, '2026-02-28', '2026-02-28'],
  ])('accepts %s', (_, t, text, value) => expect(parseInput(t, text)).toEqual({ ok: true, value }));

  it.each<[string, VariableType, string, RegExp]>([
    ['float above max', damping, '1000', /outside the limits \(0 to 999.9\)/],
    ['float below min', damping, '-0.1', /outside the limits/],
    ['not a number', damping, '12 s', /is not a number/],
    ['fraction for integer', code, '1.5', /not a whole number/],
    ['integer above max', code, '10000', /outside/],
    ['value not offered', signal, '2', /offered entries/],
    ['unknown bit', flags, '2', /not one of the offered/],
    ['text too long', unit, 'mbar g', /at most 5/],
    ['control character', unit, 'a\tb', /control character/],
    ['impossible date', date, '2026-02-30', /YYYY-MM-DD/],
    ['date in another form', date, '28.02.2026', /YYYY-MM-DD/],
  ])('refuses %s', (_, t, text, reason) => {
    const r = parseInput(t, text);
    expect(r.ok).toBe(false);
    if (!r.ok) expect(r.reason).toMatch(reason);
  });

  it('counts characters, not bytes, against the length', () => {
    expect(parseInput(unit, '°C°C°').ok).toBe(true);
    const r = parseInput(unit, 'mbar/s');
    expect(r).toEqual({ ok: false, reason: 'the text has 6 characters; the device holds at most 5' });
  });

  it('takes a number without limits as it is', () => {
    expect(parseInput(type({ kind: 'float' }), '-1e6')).toEqual({ ok: true, value: -1e6 });
  });
});
