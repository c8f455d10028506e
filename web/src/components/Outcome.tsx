import type { Change, JobProgress } from '../types';
import { showRaw } from '../values';
import type { T } from '../i18n';

/** What a job did (old → new per value, the messages the device's actions wrote) or why it was refused. */
export interface OutcomeState {
  title: string;
  changes?: Change[];
  messages?: string[];
  error?: string;
}

export function ChangeList({ changes, t }: { changes: Change[]; t: T }) {
  if (!changes.length) return <p class="quiet">{t('No value changed.')}</p>;
  return (
    <ul class="changes" data-testid="changes">
      {changes.map((c) => (
        <li key={c.name} data-name={c.name}>
          <span class="label">{c.label || c.name}</span>{' '}
          <span class="old">{showRaw(c.old, c.unit, c.old_display)}</span>
          <span aria-hidden="true"> → </span><span class="sr-only"> changed to </span>
          <span class="new">{showRaw(c.new, c.unit, c.new_display)}</span>
        </li>
      ))}
    </ul>
  );
}

export function Outcome({ state, t, onClose }: { state: OutcomeState | null; t: T; onClose?: () => void }) {
  if (!state) return null;
  const failed = state.error !== undefined;
  return (
    <section class={failed ? 'outcome refused' : 'outcome done'} data-testid="outcome"
             role={failed ? 'alert' : 'status'} aria-live="polite">
      <header>
        <strong>{failed ? `${t('Refused')}: ` : ''}{state.title}</strong>
        {onClose && <button type="button" class="link" onClick={onClose} aria-label="Close">×</button>}
      </header>
      {failed && <p class="error" data-testid="error">{state.error}</p>}
      {state.changes && <ChangeList changes={state.changes} t={t} />}
      {state.messages && state.messages.length > 0 && (
        <ul class="messages" data-testid="messages">
          {state.messages.map((m, i) => <li key={i}>{m}</li>)}
        </ul>
      )}
    </section>
  );
}

/** A job under way: its progress as the host reports it, or an indefinite bar until the first report. */
export function Busy({ label, progress, since }: { label: string; progress: JobProgress | null; since: number }) {
  const p = progress && progress.at >= since ? progress : null;
  return (
    <div class="busy" role="status" aria-live="polite" data-testid="job-progress">
      <span>{label}</span>{' '}
      {p && p.total > 0 ? <progress max={p.total} value={p.done}>{p.done}/{p.total}</progress> : <progress />}
      {p?.item && <span class="quiet"> {p.item}</span>}
    </div>
  );
}
