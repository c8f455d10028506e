import { useEffect, useState } from 'preact/hooks';
import { api } from '../api';
import type { AuditRecord } from '../types';
import type { T } from '../i18n';
import { showRaw } from '../values';

/** The record's time in the technician's local time, seconds included. */
export function localTime(iso: string): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return iso;
  const p = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())} ${p(d.getHours())}:${p(d.getMinutes())}:${p(d.getSeconds())}`;
}

export function AuditView({ t, revision }: { t: T; revision: number }) {
  const [records, setRecords] = useState<AuditRecord[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [again, setAgain] = useState(0);

  useEffect(() => {
    let live = true;
    api.audit().then((r) => { if (live) { setRecords(r.records); setError(null); } })
      .catch((e: Error) => live && setError(e.message));
    return () => { live = false; };
  }, [revision, again]);

  return (
    <div class="audit" data-testid="view-audit">
      <div class="toolbar"><button type="button" class="secondary" onClick={() => setAgain((n) => n + 1)}>{t('Refresh')}</button></div>
      {error && <p class="error" role="alert">{error}</p>}
      {records && records.length === 0 && <p class="quiet">{t('No change has been recorded for this device.')}</p>}
      {records && records.length > 0 && (
        <table class="records" data-testid="audit-table">
          <caption class="sr-only">{t('Audit trail')}</caption>
          <thead>
            <tr><th scope="col">{t('Time')}</th><th scope="col">{t('Tag')}</th><th scope="col">{t('Value')}</th>
                <th scope="col">{t('Old')}</th><th scope="col">{t('New')}</th><th scope="col">{t('Job')}</th><th scope="col">{t('User')}</th></tr>
          </thead>
          <tbody>
            {[...records].reverse().map((r, i) => (
              <tr key={i}>
                <td><time dateTime={r.time} title={r.time}>{localTime(r.time)}</time></td>
                <td title={`${t('Device ID')} ${r.device_id}`}>{r.tag}</td>
                <th scope="row" title={r.parameter}>{r.label || r.parameter}</th>
                <td>{showRaw(r.old)}</td><td>{showRaw(r.new)}</td><td>{r.job}</td><td>{r.user}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}
