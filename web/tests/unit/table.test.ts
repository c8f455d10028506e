import { describe, expect, it } from 'vitest';
import { cellsFromPoints, checkTable, usedCount, type Cell } from '../../src/table';

const table = (...pairs: [string, string][]): Cell[] => {
  const cells = pairs.map(([x, y]) => ({ x, y }));
  while (cells.length < 32) cells.push({ x: '0', y: '0' });
  return cells;
};

describe('checkTable', () => {
  it('accepts a rising curve and sends 32 points, the unused ones 0:0', () => {
    const r = checkTable(table(['4', '0'], ['12', '50'], ['20', '100']));
    expect(r.problems).toEqual([]);
    expect(r.used).toEqual([{ x: 4, y: 0 }, { x: 12, y: 50 }, { x: 20, y: 100 }]);
    expect(r.points).toHaveLength(32);
    expect(r.points[3]).toEqual({ x: 0, y: 0 });
  });

  it('keeps a first point at 0:0 as used when later points follow', () => {
    const r = checkTable(table(['0', '0'], ['100', '100']));
    expect(r.ok).toBe(true);
    expect(r.used).toEqual([{ x: 0, y: 0 }, { x: 100, y: 100 }]);
  });

  it('accepts a falling y and decimal commas', () => {
    expect(checkTable(table(['0,5', '10'], ['1,5', '-10'])).ok).toBe(true);
  });

  it.each<[string, Cell[], RegExp]>([
    ['an equal x', table(['4', '0'], ['4', '50']), /point 2: x 4 must be greater than x 4 of point 1/],
    ['a falling x', table(['4', '0'], ['12', '50'], ['8', '60']), /point 3: x 8 must be greater than x 12/],
    ['a 0:0 point in the middle', table(['4', '0'], ['0', '0'], ['20', '100']), /point 2: x 0 must be greater/],
    ['text in a cell', table(['4', '0'], ['twelve', '50']), /point 2: x "twelve" is not a number/],
    ['an empty cell among used points', table(['4', ''], ['12', '50']), /point 1: y "" is not a number/],
    ['a value beyond the limits', table(['4', '0'], ['12', '100000']), /point 2: y 100000 is outside -99999 to 99999/],
    ['a single point', table(['4', '7']), /at least 2 points/],
  ])('refuses %s', (_, cells, problem) => {
    const r = checkTable(cells);
    expect(r.ok).toBe(false);
    expect(r.problems.join('\n')).toMatch(problem);
  });

  it('refuses a table that is not 32 points long', () => {
    expect(checkTable(table(['1', '1'], ['2', '2']).slice(0, 31)).problems[0]).toMatch(/31 points, not 32/);
  });

  it('takes an all-zero table as empty', () => {
    const r = checkTable(table());
    expect(r.ok).toBe(true);
    expect(r.used).toEqual([]);
  });
});

describe('cells', () => {
  it('fills a short answer up to 32 points and counts the used ones', () => {
    const cells = cellsFromPoints([{ x: 0, y: 0 }, { x: 100, y: 100 }]);
    expect(cells).toHaveLength(32);
    expect(usedCount(cells)).toBe(2);
  });
  it('treats empty cells at the end as unused', () => {
    const cells = table(['1', '2'], ['3', '4']);
    cells[2] = { x: '', y: '' };
    expect(usedCount(cells)).toBe(2);
  });
});
