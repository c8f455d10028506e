import type { MenuNode, MethodNode, Progress, TreeNode, VariableNode } from '../types';
import type { T } from '../i18n';
import { ValueEditor } from './ValueEditor';

/** What the page shows of a menu: invalid variables and methods are left out, and so are menus left empty. */
export function visibleEntries(menu: MenuNode): TreeNode[] {
  return menu.entries.filter((e) => (e.kind === 'menu' ? visibleEntries(e).length > 0 : e.valid));
}

export function findMenu(node: TreeNode, name: string): MenuNode | null {
  if (node.kind !== 'menu') return null;
  if (node.name === name) return node;
  for (const e of node.entries) {
    const found = findMenu(e, name);
    if (found) return found;
  }
  return null;
}

export interface TreeActions {
  t: T;
  editing: string | null;
  busy: boolean;
  running: string | null;
  progress: Progress | null;
  onEdit: (name: string | null) => void;
  onApply: (variable: VariableNode, value: VariableNode['value']) => void;
  onMethod: (method: MethodNode) => void;
}

/** The menus as a navigation list; the chosen one is shown beside it. */
export function MenuNav({ root, selected, onSelect }:
  { root: MenuNode; selected: string; onSelect: (name: string) => void }) {
  const menus = visibleEntries(root).filter((e): e is MenuNode => e.kind === 'menu');
  if (!menus.length) return null;
  return (
    <ul>
      {menus.map((m) => (
        <li key={m.name}>
          <button type="button" class={m.name === selected ? 'nav-item current' : 'nav-item'}
                  aria-current={m.name === selected ? 'true' : undefined}
                  data-testid={`nav-${m.name}`} onClick={() => onSelect(m.name)}>{m.text}</button>
          <MenuNav root={m} selected={selected} onSelect={onSelect} />
        </li>
      ))}
    </ul>
  );
}

function VariableRow({ v, actions }: { v: VariableNode; actions: TreeActions }) {
  const { t } = actions;
  const editing = actions.editing === v.name;
  return (
    <div class={v.read_only ? 'row read-only' : 'row'} role="row" data-testid={`var-${v.name}`} data-name={v.name}>
      <span class="label" role="rowheader" title={v.help || undefined}>
        {v.text}
        {v.help && v.help !== v.text && <span class="help" aria-label={v.help} title={v.help}>?</span>}
      </span>
      <span class="value" role="cell">
        {editing ? (
          <ValueEditor variable={v} t={t} busy={actions.busy}
                       onApply={(value) => actions.onApply(v, value)} onCancel={() => actions.onEdit(null)} />
        ) : (
          <>
            <output data-testid={`value-${v.name}`}>{v.display}</output>
            {v.unit && <span class="unit" data-testid={`unit-${v.name}`}> {v.unit}</span>}
          </>
        )}
      </span>
      <span class="act" role="cell">
        {v.read_only ? <span class="badge" data-testid={`ro-${v.name}`}>{t('read only')}</span>
          : !editing && (
            <button type="button" class="secondary" data-testid={`edit-${v.name}`} disabled={actions.busy}
                    aria-label={`${t('Edit')}: ${v.text}`} onClick={() => actions.onEdit(v.name)}>{t('Edit')}</button>
          )}
      </span>
    </div>
  );
}

function MethodRow({ m, actions }: { m: MethodNode; actions: TreeActions }) {
  const running = actions.running === m.name;
  const p = running ? actions.progress : null;
  return (
    <div class="row method" role="row" data-testid={`method-${m.name}`}>
      <span class="label" role="rowheader">{m.text}</span>
      <span class="value" role="cell">
        {running && (
          <span class="running" data-testid={`progress-${m.name}`}>
            {p && p.total > 0 ? <progress max={p.total} value={p.done}>{p.done}/{p.total}</progress> : <progress />}
            {p?.item && <span class="quiet"> {p.item}</span>}
          </span>
        )}
      </span>
      <span class="act" role="cell">
        <button type="button" data-testid={`run-${m.name}`} disabled={actions.busy}
                onClick={() => actions.onMethod(m)}>{actions.t('Run')}</button>
      </span>
    </div>
  );
}

/** One menu: its variables and methods as rows, its submenus as sections below. */
export function MenuSection({ menu, level, actions }: { menu: MenuNode; level: number; actions: TreeActions }) {
  const entries = visibleEntries(menu);
  const H = (level <= 2 ? 'h2' : level === 3 ? 'h3' : 'h4') as 'h2';
  const rows = entries.filter((e) => e.kind !== 'menu');
  const submenus = entries.filter((e): e is MenuNode => e.kind === 'menu');
  return (
    <section class="menu" data-testid={`menu-${menu.name}`} aria-labelledby={`h-${menu.name}`}>
      <H id={`h-${menu.name}`}>{menu.text}</H>
      {rows.length > 0 && (
        <div class="rows" role="table" aria-label={menu.text}>
          {rows.map((e) => e.kind === 'variable'
            ? <VariableRow key={e.name} v={e} actions={actions} />
            : <MethodRow key={e.name} m={e as MethodNode} actions={actions} />)}
        </div>
      )}
      {submenus.map((m) => <MenuSection key={m.name} menu={m} level={level + 1} actions={actions} />)}
    </section>
  );
}
