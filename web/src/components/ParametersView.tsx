import { useEffect, useState } from 'preact/hooks';
import { api } from '../api';
import type { JobProgress, MenuNode, MethodNode, VariableNode } from '../types';
import type { T } from '../i18n';
import { findMenu, MenuNav, MenuSection, visibleEntries } from './MenuTree';
import { Outcome, type OutcomeState } from './Outcome';

interface Props {
  t: T;
  lang: string;
  revision: number;
  hasDevice: boolean;
  progress: JobProgress | null;
  onChanged: () => void;
}

function firstMenu(root: MenuNode): string {
  const m = visibleEntries(root).find((e) => e.kind === 'menu');
  return m ? m.name : root.name;
}

export function ParametersView({ t, lang, revision, hasDevice, progress, onChanged }: Props) {
  const [tree, setTree] = useState<'online' | 'offline'>(hasDevice ? 'online' : 'offline');
  const [root, setRoot] = useState<MenuNode | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [selected, setSelected] = useState<string>('');
  const [editing, setEditing] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [running, setRunning] = useState<string | null>(null);
  const [outcome, setOutcome] = useState<OutcomeState | null>(null);
  const [since, setSince] = useState(0);

  useEffect(() => { if (!hasDevice) setTree('offline'); }, [hasDevice]);

  // The module computes the tree under the current values: fetch it again after
  // every change, in the chosen language.
  useEffect(() => {
    let live = true;
    api.menu(tree, lang).then((node) => {
      if (!live) return;
      const menu = node.kind === 'menu' ? node : null;
      setRoot(menu);
      setLoadError(menu ? null : 'ddhost sent no menu');
      if (menu) setSelected((s) => (s && findMenu(menu, s) && visibleEntries(findMenu(menu, s)!).length ? s : firstMenu(menu)));
    }).catch((e: Error) => live && setLoadError(e.message));
    return () => { live = false; };
  }, [tree, lang, revision]);

  async function apply(v: VariableNode, value: VariableNode['value']) {
    setBusy(true);
    try {
      const r = await api.edit(v.name, value);
      setOutcome({ title: `${t('Changed')}: ${v.text}`, changes: r.changes, messages: r.messages });
      setEditing(null);
    } catch (e) {
      setOutcome({ title: v.text, error: (e as Error).message });
    } finally {
      setBusy(false);
      onChanged();
    }
  }

  async function run(m: MethodNode) {
    setBusy(true);
    setRunning(m.name);
    setSince(performance.now());
    setOutcome(null);
    try {
      const r = await api.method(m.name);
      setOutcome(r.ok ? { title: m.text, changes: r.changes, messages: r.messages }
                      : { title: m.text, error: r.messages.join(' ') || 'the method did not finish', changes: r.changes });
    } catch (e) {
      setOutcome({ title: m.text, error: (e as Error).message });
    } finally {
      setBusy(false);
      setRunning(null);
      onChanged();
    }
  }

  const shown = root ? findMenu(root, selected) ?? root : null;
  return (
    <div class="parameters" data-testid="view-parameters">
      <div class="toolbar" role="group" aria-label="Values">
        <label><input type="radio" name="tree" checked={tree === 'online'} disabled={!hasDevice}
                      data-testid="tree-online" onChange={() => setTree('online')} /> {t('Online values')}</label>
        <label><input type="radio" name="tree" checked={tree === 'offline'}
                      data-testid="tree-offline" onChange={() => setTree('offline')} /> {t('Offline values')}</label>
        <button type="button" class="secondary" onClick={onChanged}>{t('Refresh')}</button>
      </div>
      <Outcome state={outcome} t={t} onClose={() => setOutcome(null)} />
      {loadError && <p class="error" role="alert">{loadError}</p>}
      {!root && !loadError && <p class="quiet">{t('Loading…')}</p>}
      {root && shown && (
        <div class="split">
          <nav class="tree" aria-label={root.text} data-testid="tree-nav">
            <button type="button" class={selected === root.name ? 'nav-item root current' : 'nav-item root'}
                    onClick={() => setSelected(root.name)}>{root.text}</button>
            <MenuNav root={root} selected={selected} onSelect={(n) => { setSelected(n); setEditing(null); }} />
          </nav>
          <div class="content" data-testid="tree-content">
            <MenuSection menu={shown} level={2} actions={{
              t, editing, busy, running, progress: progress && progress.at >= since ? progress : null, onEdit: setEditing, onApply: apply, onMethod: run,
            }} />
          </div>
        </div>
      )}
    </div>
  );
}
