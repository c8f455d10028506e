// The trend keeps the last samples of the trend values as columns that the
// chart draws directly: one time column (seconds) and one column per value.
// Samples come from the event stream as the host reads them; a repeated or
// older time (a reconnect replays the last sample) is not drawn twice.
import type { Sample, SampleValue } from './types';

export interface Series { name: string; label: string; unit: string | null }

export class TrendBuffer {
  readonly times: number[] = [];
  readonly columns = new Map<string, (number | null)[]>();
  readonly series: Series[] = [];
  latest: Record<string, SampleValue> = {};
  status: string[] = [];

  private listeners = new Set<() => void>();

  /** names: the values to draw (the trend menu); null draws every numeric value. */
  constructor(private names: string[] | null, readonly capacity = 600) {}

  /** Calls back after every sample added; only the live view redraws, not the whole page. */
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** The trend menu may arrive after the first samples: drop what it does not name. */
  setNames(names: string[] | null) {
    this.names = names;
    if (!names) return;
    for (let i = this.series.length - 1; i >= 0; i--) {
      if (!names.includes(this.series[i].name)) {
        this.columns.delete(this.series[i].name);
        this.series.splice(i, 1);
      }
    }
    for (const listener of this.listeners) listener();
  }

  /** Adds one sample; false when it was not newer than the last one and was dropped. */
  add(sample: Sample): boolean {
    const t = Date.parse(sample.time);
    if (!Number.isFinite(t)) return false;
    const seconds = t / 1000;
    if (this.times.length && seconds <= this.times[this.times.length - 1]) return false;
    this.latest = { ...this.latest, ...sample.values };
    this.status = sample.status ?? [];

    for (const [name, v] of Object.entries(sample.values)) {
      if (!this.wanted(name, v)) continue;
      if (!this.columns.has(name)) {
        this.columns.set(name, new Array(this.times.length).fill(null));
        this.series.push({ name, label: v.label, unit: v.unit });
      }
    }
    this.times.push(seconds);
    for (const [name, column] of this.columns) {
      const v = sample.values[name];
      column.push(v && typeof v.value === 'number' && Number.isFinite(v.value) ? v.value : null);
    }
    if (this.times.length > this.capacity) {
      const drop = this.times.length - this.capacity;
      this.times.splice(0, drop);
      for (const column of this.columns.values()) column.splice(0, drop);
    }
    for (const listener of this.listeners) listener();
    return true;
  }

  /** The chart's data: [times, column of series 0, column of series 1, …]. */
  data(): (number | null)[][] {
    return [this.times, ...this.series.map((s) => this.columns.get(s.name)!)];
  }

  private wanted(name: string, v: SampleValue): boolean {
    if (this.names) return this.names.includes(name);
    return typeof v.value === 'number';
  }
}

/** Reads one `sample` event's data; null for anything that is not one. */
export function readSample(data: string): Sample | null {
  try {
    const doc = JSON.parse(data);
    if (!doc || typeof doc !== 'object' || typeof doc.time !== 'string') return null;
    if (!doc.values || typeof doc.values !== 'object') return null;
    return { time: doc.time, values: doc.values, status: Array.isArray(doc.status) ? doc.status : [] };
  } catch {
    return null;
  }
}
