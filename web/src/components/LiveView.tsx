import { useEffect, useMemo, useState } from 'preact/hooks';
import type uPlot from 'uplot';
import type { TrendBuffer } from '../trend';
import type { T } from '../i18n';
import { Chart } from './Chart';

const COLOURS = ['#0b6bcb', '#c2410c', '#15803d', '#7e22ce', '#b91c1c', '#0f766e'];
const SPANS = [60, 120, 300, 600];

interface Props {
  t: T;
  buffer: TrendBuffer;
  /** The observe menu's variables in its order (name, label); empty shows every value the samples carry. */
  observe: { name: string; text: string }[];
  streaming: boolean;
}

export function LiveView({ t, buffer, observe, streaming }: Props) {
  const [tick, setTick] = useState(0);
  const [span, setSpan] = useState(120);
  useEffect(() => buffer.subscribe(() => setTick((n) => n + 1)), [buffer]);
  const latest = buffer.latest;
  const rows = observe.length ? observe.filter((o) => latest[o.name])
    : Object.keys(latest).map((name) => ({ name, text: latest[name].label || name }));
  const seriesKey = buffer.series.map((s) => s.name).join(',');

  const options = useMemo<Omit<uPlot.Options, 'width' | 'height'>>(() => ({
    // A strip chart: the newest sample at the right edge, the chosen span to its left.
    scales: { x: { time: true, range: (_u, _min, max) => [max - span, max] } },
    legend: { live: true },
    series: [
      {},
      ...buffer.series.map((s, i) => ({
        label: s.unit ? `${s.label} (${s.unit})` : s.label,
        stroke: COLOURS[i % COLOURS.length],
        width: 2,
        spanGaps: false,
      })),
    ],
    axes: [{}, { size: 60 }],
  }), [seriesKey, t, span]);

  const data = useMemo(() => buffer.data() as uPlot.AlignedData, [tick, seriesKey]);

  return (
    <div class="live" data-testid="view-live">
      <section aria-labelledby="h-observe">
        <h2 id="h-observe">{t('Live values')}</h2>
        {!streaming && <p class="quiet" role="status">{t('Waiting for values from ddhost…')}</p>}
        <div class="rows" role="table" aria-label={t('Live values')} data-testid="observe">
          {rows.map((r) => {
            const v = latest[r.name];
            return (
              <div class="row" role="row" key={r.name} data-testid={`live-${r.name}`}>
                <span class="label" role="rowheader">{r.text}</span>
                <span class="value" role="cell"><output>{v.display}</output>{v.unit && <span class="unit"> {v.unit}</span>}</span>
              </div>
            );
          })}
        </div>
        {buffer.status.length > 0 && (
          <ul class="status" data-testid="device-status" aria-label="Device status">
            {buffer.status.map((s, i) => <li key={i}>{s}</li>)}
          </ul>
        )}
      </section>
      <section aria-labelledby="h-trend">
        <h2 id="h-trend">{t('Trend')}</h2>
        <label>{t('Time span')}{' '}
          <select data-testid="trend-span" value={String(span)} onChange={(e) => setSpan(Number(e.currentTarget.value))}>
            {SPANS.map((s) => <option key={s} value={String(s)}>{s / 60} min</option>)}
          </select>
        </label>
        <Chart options={options} data={data} testid="trend-chart" label={`${t('Trend')}: ${buffer.series.map((s) => s.label).join(', ')}`} />
      </section>
    </div>
  );
}
