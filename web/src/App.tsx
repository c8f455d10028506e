import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { api, eventsUrl, hasToken } from './api';
import { translator } from './i18n';
import { readSample, TrendBuffer } from './trend';
import type { Connection, Identity, JobProgress, TreeNode } from './types';
import { Header } from './components/Header';
import { ParametersView } from './components/ParametersView';
import { LiveView } from './components/LiveView';
import { TableView } from './components/TableView';
import { TransferView } from './components/TransferView';
import { AuditView } from './components/AuditView';

const VIEWS = [
  ['parameters', 'Parameters'],
  ['live', 'Live values'],
  ['table', 'Linearisation'],
  ['transfer', 'Upload / download'],
  ['audit', 'Audit trail'],
] as const;
type View = typeof VIEWS[number][0];

function variablesOf(node: TreeNode, out: { name: string; text: string }[] = []) {
  if (node.kind === 'variable') out.push({ name: node.name, text: node.text });
  if (node.kind === 'menu') node.entries.forEach((e) => variablesOf(e, out));
  return out;
}

function viewFromHash(): View {
  const h = window.location.hash.slice(1);
  return (VIEWS.find(([v]) => v === h)?.[0]) ?? 'parameters';
}

export function App() {
  const [identity, setIdentity] = useState<Identity | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [connection, setConnection] = useState<Connection>('offline');
  const [lang, setLang] = useState(() => sessionStorage.getItem('ddhost.lang') ?? 'en');
  const [view, setView] = useState<View>(viewFromHash);
  const [revision, setRevision] = useState(0);
  const [progress, setProgress] = useState<JobProgress | null>(null);
  const [streaming, setStreaming] = useState(false);
  const [observe, setObserve] = useState<{ name: string; text: string }[]>([]);
  const buffer = useRef(new TrendBuffer(null)).current;
  const t = useMemo(() => translator(lang), [lang]);
  const changed = () => setRevision((r) => r + 1);

  useEffect(() => {
    api.identity().then((id) => {
      setIdentity(id);
      setConnection(id.connection);
      if (!id.module.languages.includes(lang)) setLang(id.module.languages[0] ?? 'en');
    }).catch((e: Error) => setError(e.message));
  }, [revision]);

  useEffect(() => { sessionStorage.setItem('ddhost.lang', lang); document.documentElement.lang = lang; }, [lang]);

  useEffect(() => {
    const onHash = () => setView(viewFromHash());
    window.addEventListener('hashchange', onHash);
    return () => window.removeEventListener('hashchange', onHash);
  }, []);

  // The observe and trend menus say which live values to list and to draw.
  useEffect(() => {
    api.menu('observe', lang).then((m) => setObserve(variablesOf(m))).catch(() => setObserve([]));
    api.menu('trend', lang).then((m) => buffer.setNames(variablesOf(m).map((v) => v.name)))
      .catch(() => buffer.setNames(null));
  }, [lang]);

  useEffect(() => {
    if (!hasToken()) return;
    const source = new EventSource(eventsUrl());
    source.addEventListener('sample', (e) => {
      const sample = readSample((e as MessageEvent).data);
      if (sample && buffer.add(sample)) setStreaming(true);
    });
    source.addEventListener('progress', (e) => {
      try { setProgress({ ...JSON.parse((e as MessageEvent).data), at: performance.now() }); } catch { /* a damaged event changes nothing */ }
    });
    source.addEventListener('connection', (e) => {
      try {
        const state = JSON.parse((e as MessageEvent).data).state as Connection;
        setConnection(state);
      } catch { /* as above */ }
    });
    // The stream breaks when ddhost stops or the network goes; the browser tries
    // again, and a new stream starts with the connection state.
    source.onerror = () => { setStreaming(false); setConnection('lost'); };
    return () => source.close();
  }, []);

  const go = (v: View) => { window.location.hash = v; setView(v); };

  return (
    <>
      <a class="skip" href="#main">Skip to content</a>
      <Header t={t} identity={identity} connection={connection} lang={lang} onLang={setLang} />
      <nav class="views" aria-label="Views">
        <ul role="tablist">
          {VIEWS.map(([v, label]) => (
            <li key={v} role="presentation">
              <button type="button" role="tab" aria-selected={view === v} data-testid={`tab-${v}`}
                      onClick={() => go(v)}>{t(label)}</button>
            </li>
          ))}
        </ul>
      </nav>
      <main id="main" tabIndex={-1}>
        {!hasToken() && (
          <p class="error" role="alert" data-testid="no-session">
            This page has no session: open the address that <code>ddhost web</code> printed when it started
            (it ends in <code>?token=…</code>). Values can be seen, but nothing can be changed.
          </p>
        )}
        {error && <p class="error" role="alert" data-testid="fatal">{error}</p>}
        {identity && view === 'parameters' && (
          <ParametersView t={t} lang={lang} revision={revision} hasDevice={identity.device !== null}
                          progress={progress} onChanged={changed} />
        )}
        {view === 'live' && <LiveView t={t} buffer={buffer} observe={observe} streaming={streaming} />}
        {view === 'table' && <TableView t={t} progress={progress} onChanged={changed} />}
        {view === 'transfer' && <TransferView t={t} identity={identity} connection={connection} progress={progress} onChanged={changed} />}
        {view === 'audit' && <AuditView t={t} revision={revision} />}
      </main>
    </>
  );
}
