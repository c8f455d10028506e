import { afterEach, describe, expect, it, vi } from 'vitest';
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { ValueEditor } from '../../src/components/ValueEditor';
import { translator } from '../../src/i18n';
import type { VariableNode } from '../../src/types';

let host: HTMLElement;
afterEach(() => { render(null, host); host.remove(); });

const damping: VariableNode = {
  kind: 'variable', name: 'Param_AI_Damping_0', text: 'Damping', help: 'Damping', value: 0, display: '0.0',
  unit: 's', read_only: false, valid: true, type: { kind: 'float', min: 0, max: 999.9, length: null, entries: [] },
};

function open(v: VariableNode, onApply = vi.fn()) {
  host = document.createElement('div');
  document.body.append(host);
  act(() => render(<ValueEditor variable={v} t={translator('en')} busy={false} onApply={onApply} onCancel={() => {}} />, host));
  const input = host.querySelector(`[data-testid="input-${v.name}"]`) as HTMLInputElement;
  const apply = host.querySelector(`[data-testid="apply-${v.name}"]`) as HTMLButtonElement;
  const hint = () => host.querySelector(`[data-testid="hint-${v.name}"]`)!.textContent;
  const type = (text: string) => act(() => { input.value = text; input.dispatchEvent(new Event('input', { bubbles: true })); });
  return { input, apply, hint, type, onApply };
}

describe('value editor', () => {
  it('shows the limits and sends the number read from the input', () => {
    const e = open(damping);
    expect(e.hint()).toBe('0 to 999.9 s');
    e.type('2,5');
    act(() => e.apply.click());
    expect(e.onApply).toHaveBeenCalledWith(2.5);
  });

  it('keeps Apply off and says why while the value does not fit', () => {
    const e = open(damping);
    e.type('1000');
    expect(e.apply.disabled).toBe(true);
    expect(e.hint()).toMatch(/outside the limits/);
    expect(e.input.getAttribute('aria-invalid')).toBe('true');
  });

  it('limits a text to the length the device holds', () => {
    const e = open({ ...damping, name: 'Param_AI_Unit_0', value: 'mbar', unit: null,
                     type: { kind: 'string', min: null, max: null, length: 5, entries: [] } });
    expect(e.input.maxLength).toBe(5);
    expect(e.hint()).toBe('at most 5 characters');
  });
});
