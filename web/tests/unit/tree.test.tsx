import { afterEach, describe, expect, it, vi } from 'vitest';
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { MenuSection, MenuNav, visibleEntries, type TreeActions } from '../../src/components/MenuTree';
import { translator } from '../../src/i18n';
import type { MenuNode } from '../../src/types';
import online from '../fixtures/menu-online.json';

const root = online as MenuNode;
let host: HTMLElement;

function show(node: preact.ComponentChild) {
  host = document.createElement('div');
  document.body.append(host);
  act(() => render(node, host));
  return host;
}
afterEach(() => { render(null, host); host.remove(); });

function actions(over: Partial<TreeActions> = {}): TreeActions {
  return { t: translator('en'), editing: null, busy: false, running: null, progress: null,
           onEdit: vi.fn(), onApply: vi.fn(), onMethod: vi.fn(), ...over };
}
const $ = (el: HTMLElement, id: string) => el.querySelector(`[data-testid="${id}"]`);

describe('menu tree', () => {
  it('shows each valid variable with its label, formatted value, unit and help', () => {
    const el = show(<MenuSection menu={root} level={2} actions={actions()} />);
    const row = $(el, 'var-Param_AI_LowerRange_0') as HTMLElement;
    expect(row.querySelector('.label')!.getAttribute('title')).toBe('Lower range value');
    expect($(el, 'value-Param_AI_LowerRange_0')!.textContent).toBe('0.0');
    expect($(el, 'unit-Param_AI_LowerRange_0')!.textContent!.trim()).toBe('mbar');
    expect($(el, 'value-Param_AI_SignalType_0')!.textContent).toBe('Current');
  });

  it('leaves out invalid variables and methods, and menus left with nothing', () => {
    const el = show(<MenuSection menu={root} level={2} actions={actions()} />);
    expect($(el, 'var-Param_AI_RefJunction_0')).toBeNull();
    expect($(el, 'method-ReadTableFromDevice_00')).toBeNull();
    expect($(el, 'menu-Menu_52_On')).toBeNull();
    expect($(el, 'method-WriteTableToDevice_00')).not.toBeNull();
  });

  it('shows submenus as sections with headings, nested as the menus are', () => {
    const el = show(<MenuSection menu={root} level={2} actions={actions()} />);
    const sections = [...el.querySelectorAll('section.menu')].map((s) => s.getAttribute('data-testid'));
    expect(sections).toEqual(['menu-root_menu_online', 'menu-Menu_41_0_On', 'menu-Menu_50_On']);
    expect($(el, 'menu-Menu_41_0_On')!.querySelector('h3')!.textContent).toBe('Analog input 1');
  });

  it('marks read-only values and offers no edit for them', () => {
    const el = show(<MenuSection menu={root} level={2} actions={actions()} />);
    expect($(el, 'ro-Param_Op_Hour')!.textContent).toBe('read only');
    expect($(el, 'edit-Param_Op_Hour')).toBeNull();
    expect($(el, 'edit-Param_AI_SignalType_0')).not.toBeNull();
  });

  it('opens an editor fitted to an enumeration, with its texts', () => {
    const el = show(<MenuSection menu={root} level={2} actions={actions({ editing: 'Param_AI_SignalType_0' })} />);
    const select = $(el, 'input-Param_AI_SignalType_0') as HTMLSelectElement;
    expect(select.tagName).toBe('SELECT');
    expect([...select.options].map((o) => o.textContent)).toEqual(['Off', 'Current', 'Voltage']);
    expect(select.value).toBe('1');
  });

  it('runs a method and shows its progress while it runs', () => {
    const onMethod = vi.fn();
    const el = show(<MenuSection menu={root} level={2} actions={actions({
      onMethod, running: 'WriteTableToDevice_00', progress: { job: 'WriteTableToDevice_00', item: 'X-value 3', done: 3, total: 8 },
    })} />);
    const bar = $(el, 'progress-WriteTableToDevice_00')!.querySelector('progress')!;
    expect(bar.getAttribute('value')).toBe('3');
    expect(bar.getAttribute('max')).toBe('8');
    act(() => ($(el, 'run-WriteTableToDevice_00') as HTMLButtonElement).click());
    expect(onMethod).toHaveBeenCalledWith(expect.objectContaining({ name: 'WriteTableToDevice_00' }));
  });

  it('lists only menus that show something in the navigation', () => {
    expect(visibleEntries(root).map((e) => e.name)).toEqual(['Menu_41_0_On', 'Menu_50_On']);
    const el = show(<MenuNav root={root} selected="Menu_50_On" onSelect={() => {}} />);
    expect([...el.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Analog input 1', 'Diagnostics']);
    expect($(el, 'nav-Menu_50_On')!.getAttribute('aria-current')).toBe('true');
  });
});
