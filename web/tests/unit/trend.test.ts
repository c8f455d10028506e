import { describe, expect, it } from 'vitest';
import { readSample, TrendBuffer } from '../../src/trend';
import type { Sample } from '../../src/types';

const sample = (second: number, values: Record<string, number | string | null>): Sample => ({
  time: new Date(Date.UTC(2026, 11, 13, 10, 0, second)).toISOString(),
  values: Object.fromEntries(Object.entries(values).map(([name, value]) =>
    [name, { value, display: String(value), unit: 'mbar', label: name.replace('Param_', '') }])),
  status: ['Device OK'],
});

describe('TrendBuffer', () => {
  it('draws only the trend values, one column each, aligned to the times', () => {
    const b = new TrendBuffer(['Param_ActAI1', 'Param_ActAI2']);
    expect(b.add(sample(1, { Param_ActAI1: 1, Param_MinAI1: 0 }))).toBe(true);
    expect(b.add(sample(2, { Param_ActAI1: 2, Param_ActAI2: 20 }))).toBe(true);
    const t0 = Date.UTC(2026, 11, 13, 10, 0, 1) / 1000;
    expect(b.data()).toEqual([[t0, t0 + 1], [1, 2], [null, 20]]);
    expect(b.series.map((s) => s.name)).toEqual(['Param_ActAI1', 'Param_ActAI2']);
    expect(Object.keys(b.latest)).toContain('Param_MinAI1');
  });

  it('drops a sample that is not newer than the last one', () => {
    const b = new TrendBuffer(null);
    b.add(sample(5, { A: 1 }));
    expect(b.add(sample(5, { A: 2 }))).toBe(false);
    expect(b.add(sample(4, { A: 3 }))).toBe(false);
    expect(b.data()).toEqual([[b.times[0]], [1]]);
    expect(b.latest.A.value).toBe(1);
  });

  it('leaves a gap where a value is missing or not a number', () => {
    const b = new TrendBuffer(['A']);
    b.add(sample(1, { A: 1 }));
    b.add(sample(2, { A: 'broken' }));
    b.add(sample(3, {}));
    b.add(sample(4, { A: 4 }));
    expect(b.data()[1]).toEqual([1, null, null, 4]);
  });

  it('drops what the trend menu does not name when it arrives after the first samples', () => {
    const b = new TrendBuffer(null);
    b.add(sample(1, { Param_ActAI1: 1, Param_MinAI1: 0 }));
    b.setNames(['Param_ActAI1']);
    b.add(sample(2, { Param_ActAI1: 2, Param_MinAI1: 0 }));
    expect(b.series.map((s) => s.name)).toEqual(['Param_ActAI1']);
    expect(b.data()).toEqual([b.times, [1, 2]]);
  });

  it('without a trend menu draws every numeric value', () => {
    const b = new TrendBuffer(null);
    b.add(sample(1, { A: 1, Tag: 'PI-101' }));
    expect(b.series.map((s) => s.name)).toEqual(['A']);
  });

  it('keeps the newest samples up to its capacity', () => {
    const b = new TrendBuffer(['A'], 3);
    for (let s = 1; s <= 5; s++) b.add(sample(s, { A: s }));
    expect(b.data()[1]).toEqual([3, 4, 5]);
    expect(b.times).toHaveLength(3);
  });

  it('ignores a sample with a time it cannot read', () => {
    const b = new TrendBuffer(null);
    expect(b.add({ ...sample(1, { A: 1 }), time: 'yesterday' })).toBe(false);
    expect(b.times).toEqual([]);
  });
});

describe('readSample', () => {
  it('reads the event data', () => {
    const s = readSample(JSON.stringify(sample(1, { A: 1 })));
    expect(s?.values.A.value).toBe(1);
    expect(s?.status).toEqual(['Device OK']);
  });
  it.each(['', 'not json', '[]', '{"values":{}}', '{"time":"x"}', 'null'])('rejects %j', (data) => {
    expect(readSample(data)).toBeNull();
  });
});

describe('TrendBuffer listeners', () => {
  it('tells its listeners about each sample it keeps, and only those', () => {
    const b = new TrendBuffer(null);
    let calls = 0;
    const stop = b.subscribe(() => { calls += 1; });
    b.add(sample(1, { A: 1 }));
    b.add(sample(1, { A: 1 }));
    stop();
    b.add(sample(2, { A: 2 }));
    expect(calls).toBe(1);
  });
});
