import { useState } from 'preact/hooks';
import { api } from '../api';
import type { Connection, Dataset, Difference, Identity, JobProgress } from '../types';
import type { T } from '../i18n';
import { showRaw } from '../values';
import { Busy, Outcome, type OutcomeState } from './Outcome';

/** A file name that says which device and when: quendal-TAG-20261213-1530.json */
export function datasetFileName(identity: Identity | null, now = new Date()): string {
  const tag = (identity?.device?.tag ?? '').trim().replace(/[^A-Za-z0-9._-]+/g, '_') || 'device';
  const p = (n: number) => String(n).padStart(2, '0');
  const stamp = `${now.getFullYear()}${p(now.getMonth() + 1)}${p(now.getDate())}-${p(now.getHours())}${p(now.getMinutes())}`;
  return `quendal-${tag}-${stamp}.json`;
}

function saveFile(name: string, doc: unknown) {
  const blob = new Blob([JSON.stringify(doc, null, 2) + '\n'], { type: 'application/json' });
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

interface Pending { file: string; dataset: Dataset; differences: Difference[] }

interface Props {
  t: T;
  identity: Identity | null;
  connection: Connection;
  progress: JobProgress | null;
  onChanged: () => void;
}

export function TransferView({ t, identity, connection, progress, onChanged }: Props) {
  const [busy, setBusy] = useState<string | null>(null);
  const [since, setSince] = useState(0);
  const start = (label: string) => { setBusy(label); setSince(performance.now()); };
  const [outcome, setOutcome] = useState<OutcomeState | null>(null);
  const [pending, setPending] = useState<Pending | null>(null);
  const online = identity?.device != null && connection === 'online';

  async function upload() {
    start(t('Upload to a file'));
    setOutcome(null);
    try {
      const doc = await api.upload();
      const name = datasetFileName(identity);
      saveFile(name, doc);
      setOutcome({ title: `Saved the device's configuration as ${name}` });
    } catch (e) {
      setOutcome({ title: t('Upload to a file'), error: (e as Error).message });
    } finally { setBusy(null); }
  }

  async function choose(file: File | undefined) {
    if (!file) return;
    setPending(null);
    setOutcome(null);
    let dataset: Dataset;
    try {
      const doc = JSON.parse(await file.text());
      if (!doc || typeof doc !== 'object' || Array.isArray(doc)) throw new Error();
      dataset = doc;
    } catch {
      setOutcome({ title: file.name, error: `${file.name} is not a dataset file (JSON as an upload saves it)` });
      return;
    }
    start(`${file.name}: comparing with the device`);
    try {
      const r = await api.diff(dataset);
      setPending({ file: file.name, dataset, differences: r.differences });
    } catch (e) {
      setOutcome({ title: file.name, error: (e as Error).message });
    } finally { setBusy(null); }
  }

  async function download() {
    if (!pending) return;
    start(`${t('Download from a file')}: ${pending.file}`);
    try {
      const r = await api.download(pending.dataset);
      setOutcome({ title: `${pending.file}: ${r.written.length} values written`, changes: r.changes });
      setPending(null);
    } catch (e) {
      setOutcome({ title: pending.file, error: (e as Error).message });
    } finally { setBusy(null); onChanged(); }
  }

  return (
    <div class="transfer" data-testid="view-transfer">
      {busy && <Busy label={busy} progress={progress} since={since} />}
      <Outcome state={outcome} t={t} onClose={() => setOutcome(null)} />
      {!online && <p class="quiet" data-testid="transfer-offline">{t('Upload and download need the device online.')}</p>}
      <section aria-labelledby="h-upload">
        <h2 id="h-upload">{t('Upload to a file')}</h2>
        <p class="quiet">{t("Reads the device's configuration and saves it as a dataset file on this computer.")}</p>
        <button type="button" data-testid="upload" disabled={busy !== null || !online} onClick={upload}>{t('Upload to a file')}</button>
      </section>
      <section aria-labelledby="h-download">
        <h2 id="h-download">{t('Download from a file')}</h2>
        <p class="quiet">{t('Choose a dataset file; the differences to the device are shown before anything is written.')}</p>
        <label class="file">Dataset file{' '}
          <input type="file" accept=".json,application/json" data-testid="dataset-file" disabled={busy !== null || !online}
                 onChange={(e) => { choose(e.currentTarget.files?.[0]); e.currentTarget.value = ''; }} />
        </label>
        {pending && (
          <div class="pending" data-testid="diff">
            {pending.differences.length === 0 ? (
              <p data-testid="no-differences">{pending.file} holds the values the device has: nothing to write.</p>
            ) : (
              <table class="diff">
                <caption>{pending.differences.length} values differ between the device and {pending.file}</caption>
                <thead><tr><th scope="col">{t('Value')}</th><th scope="col">{t('Device')}</th><th scope="col">{t('Dataset')}</th></tr></thead>
                <tbody>
                  {pending.differences.map((d) => (
                    <tr key={d.name} data-name={d.name}>
                      <th scope="row" title={d.name}>{d.label || d.name}</th>
                      <td>{showRaw(d.device, d.unit, d.device_display)}</td>
                      <td>{showRaw(d.dataset, d.unit, d.dataset_display)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            )}
            <div class="confirm" role="group" aria-label="Confirm the download">
              <span>Write {pending.file} into the device?</span>
              <button type="button" class="danger" data-testid="download-confirm" disabled={busy !== null} onClick={download}>{t('Download now')}</button>
              <button type="button" class="secondary" data-testid="download-cancel" onClick={() => setPending(null)}>{t('Cancel')}</button>
            </div>
          </div>
        )}
      </section>
    </div>
  );
}
