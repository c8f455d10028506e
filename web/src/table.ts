// A linearisation table: 32 points, the used ones first, unused points 0:0 at
// the end. The device maps the measured value (x) to the output (y) along the
// used points, so x must rise strictly from one used point to the next.
import type { Point } from './types';

export const TABLE_POINTS = 32;
/** The limits every linearisation point carries in the device description. */
export const POINT_MIN = -99999;
export const POINT_MAX = 99999;

export interface Cell { x: string; y: string }

export interface TableCheck {
  ok: boolean;
  /** One line per fault, naming the point as the device counts it (1 to 32). */
  problems: string[];
  /** The used points, in order: what is written and drawn. */
  used: Point[];
  /** Every point, 32 entries, the unused 0:0 — what is sent when ok. */
  points: Point[];
}

const isZero = (c: Cell) => readCell(c.x) === 0 && readCell(c.y) === 0;

function readCell(text: string): number | null {
  const t = text.trim().replace(/^([+-]?\d*),(\d+)$/, '$1.$2');
  if (t === '' || !/^[+-]?(\d+([.]\d*)?|[.]\d+)([eE][+-]?\d+)?$/.test(t)) return null;
  const n = Number(t);
  return Number.isFinite(n) ? n : null;
}

export function cellsFromPoints(points: Point[]): Cell[] {
  const cells = points.slice(0, TABLE_POINTS).map((p) => ({ x: String(p.x), y: String(p.y) }));
  while (cells.length < TABLE_POINTS) cells.push({ x: '0', y: '0' });
  return cells;
}

/** Points after the last one that is not 0:0 are unused; an empty cell counts as 0. */
export function usedCount(cells: Cell[]): number {
  let n = cells.length;
  while (n > 0 && isZero({ x: cells[n - 1].x || '0', y: cells[n - 1].y || '0' })) n--;
  return n;
}

export function checkTable(cells: Cell[]): TableCheck {
  const problems: string[] = [];
  if (cells.length !== TABLE_POINTS) problems.push(`the table has ${cells.length} points, not ${TABLE_POINTS}`);
  const count = usedCount(cells);
  const used: Point[] = [];
  for (let i = 0; i < count; i++) {
    const x = readCell(cells[i].x);
    const y = readCell(cells[i].y);
    if (x === null) problems.push(`point ${i + 1}: x "${cells[i].x}" is not a number`);
    if (y === null) problems.push(`point ${i + 1}: y "${cells[i].y}" is not a number`);
    for (const [axis, v] of [['x', x], ['y', y]] as const) {
      if (v !== null && (v < POINT_MIN || v > POINT_MAX)) {
        problems.push(`point ${i + 1}: ${axis} ${v} is outside ${POINT_MIN} to ${POINT_MAX}`);
      }
    }
    if (x !== null && y !== null) used.push({ x, y });
  }
  for (let i = 1; i < count; i++) {
    const a = readCell(cells[i - 1].x);
    const b = readCell(cells[i].x);
    if (a !== null && b !== null && !(b > a)) {
      problems.push(`point ${i + 1}: x ${b} must be greater than x ${a} of point ${i}`);
    }
  }
  if (count === 1) problems.push('a curve needs at least 2 points');
  const points: Point[] = [...used];
  while (points.length < TABLE_POINTS) points.push({ x: 0, y: 0 });
  return { ok: problems.length === 0, problems, used, points };
}
