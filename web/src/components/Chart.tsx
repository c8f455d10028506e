import { useEffect, useRef } from 'preact/hooks';
import uPlot from 'uplot';
import 'uplot/dist/uPlot.min.css';

interface Props {
  /** Rebuilds the chart when it changes (series added, axes changed). */
  options: Omit<uPlot.Options, 'width' | 'height'>;
  data: uPlot.AlignedData;
  height?: number;
  testid: string;
  label: string;
}

/** A uPlot chart sized to its box; new data is drawn without rebuilding it. */
export function Chart({ options, data, height = 280, testid, label }: Props) {
  const box = useRef<HTMLDivElement>(null);
  const plot = useRef<uPlot | null>(null);

  useEffect(() => {
    const el = box.current!;
    const u = new uPlot({ ...options, width: Math.max(el.clientWidth, 300), height }, data, el);
    plot.current = u;
    const resize = new ResizeObserver(() => u.setSize({ width: Math.max(el.clientWidth, 300), height }));
    resize.observe(el);
    return () => { resize.disconnect(); u.destroy(); plot.current = null; };
  }, [options, height]);

  useEffect(() => { plot.current?.setData(data); }, [data]);

  return <div class="chart" ref={box} data-testid={testid} role="img" aria-label={label}
              data-points={data[0]?.length ?? 0} />;
}
