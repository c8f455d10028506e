import { useMemo, useState } from 'preact/hooks';
import type uPlot from 'uplot';
import { api } from '../api';
import { cellsFromPoints, checkTable, TABLE_POINTS, type Cell } from '../table';
import type { T } from '../i18n';
import { Chart } from './Chart';
import { Busy, Outcome, type OutcomeState } from './Outcome';
import type { JobProgress } from '../types';

const empty = (): Cell[] => cellsFromPoints([]);

export function TableView({ t, progress, onChanged }: { t: T; progress: JobProgress | null; onChanged: () => void }) {
  const [table, setTable] = useState<1 | 2>(1);
  const [cells, setCells] = useState<Cell[]>(empty);
  const [busy, setBusy] = useState<string | null>(null);
  const [since, setSince] = useState(0);
  const start = (label: string) => { setBusy(label); setSince(performance.now()); };
  const [outcome, setOutcome] = useState<OutcomeState | null>(null);
  const check = checkTable(cells);

  async function read() {
    start(`${t('Read from device')}: ${t('Table')} ${table}`);
    try {
      const r = await api.tableRead(table);
      setCells(cellsFromPoints(r.points));
      setOutcome(null);
    } catch (e) {
      setOutcome({ title: `${t('Read from device')} (${t('Table')} ${table})`, error: (e as Error).message });
    } finally { setBusy(null); }
  }

  async function write() {
    if (!check.ok) return;
    start(`${t('Write to device')}: ${t('Table')} ${table}`);
    try {
      await api.tableWrite(table, check.points);
      // Show what the device holds now, not what was typed.
      const back = await api.tableRead(table);
      setCells(cellsFromPoints(back.points));
      setOutcome({ title: `${t('Table')} ${table}: ${check.used.length} points written` });
    } catch (e) {
      setOutcome({ title: `${t('Write to device')} (${t('Table')} ${table})`, error: (e as Error).message });
    } finally { setBusy(null); onChanged(); }
  }

  const set = (i: number, axis: 'x' | 'y', text: string) =>
    setCells((cs) => cs.map((c, j) => (j === i ? { ...c, [axis]: text } : c)));

  const options = useMemo<Omit<uPlot.Options, 'width' | 'height'>>(() => ({
    title: `${t('Table')} ${table}`,
    scales: { x: { time: false } },
    series: [{ label: 'x' }, { label: 'y', stroke: '#0b6bcb', width: 2, points: { show: true, size: 7 } }],
    axes: [{ label: 'x' }, { label: 'y', size: 60 }],
  }), [table, t]);
  const shown = check.ok ? check.used : check.used.filter((p, i, all) => i === 0 || p.x > all[i - 1].x);
  const data = useMemo(() => [shown.map((p) => p.x), shown.map((p) => p.y)] as uPlot.AlignedData,
    [JSON.stringify(shown)]);

  return (
    <div class="tables" data-testid="view-table">
      <div class="toolbar">
        <label>{t('Table')}{' '}
          <select data-testid="table-choice" value={String(table)}
                  onChange={(e) => { setTable(Number(e.currentTarget.value) as 1 | 2); setCells(empty()); }}>
            <option value="1">1 (calculated value 1)</option>
            <option value="2">2 (calculated value 2)</option>
          </select>
        </label>
        <button type="button" data-testid="table-read" disabled={busy !== null} onClick={read}>{t('Read from device')}</button>
        <button type="button" data-testid="table-write" disabled={busy !== null || !check.ok} onClick={write}>{t('Write to device')}</button>
      </div>
      {busy && <Busy label={busy} progress={progress} since={since} />}
      <Outcome state={outcome} t={t} onClose={() => setOutcome(null)} />
      {!check.ok && (
        <ul class="problems" data-testid="table-problems" role="alert">
          {check.problems.map((p) => <li key={p}>{p}</li>)}
        </ul>
      )}
      <div class="split">
        <table class="points" data-testid="table-points">
          <caption class="sr-only">{TABLE_POINTS} points; unused points stay 0:0 at the end</caption>
          <thead><tr><th scope="col">#</th><th scope="col">x</th><th scope="col">y</th></tr></thead>
          <tbody>
            {cells.map((c, i) => (
              <tr key={i} class={i < check.used.length ? 'used' : 'unused'}>
                <th scope="row">{i + 1}</th>
                {(['x', 'y'] as const).map((axis) => (
                  <td key={axis}>
                    <input type="text" inputMode="decimal" value={c[axis]} aria-label={`${axis} ${i + 1}`}
                           data-testid={`point-${axis}-${i + 1}`}
                           onInput={(e) => set(i, axis, e.currentTarget.value)} />
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
        <Chart options={options} data={data} testid="table-chart" height={360}
               label={`${t('Table')} ${table}: ${shown.map((p) => `${p.x}:${p.y}`).join(', ')}`} />
      </div>
    </div>
  );
}
