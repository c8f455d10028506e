import { useEffect, useRef, useState } from 'preact/hooks';
import type { VariableNode } from '../types';
import { inputText, limitsText, parseInput } from '../values';
import type { T } from '../i18n';

interface Props {
  variable: VariableNode;
  t: T;
  busy: boolean;
  onApply: (value: VariableNode['value']) => void;
  onCancel: () => void;
}

/** An input fitted to the variable's type; Apply stays off while the value does not fit. */
export function ValueEditor({ variable, t, busy, onApply, onCancel }: Props) {
  const { type, name } = variable;
  const [text, setText] = useState(inputText(variable.value));
  const parsed = parseInput(type, text);
  const id = `input-${name}`;
  const hintId = `hint-${name}`;
  const form = useRef<HTMLFormElement>(null);
  useEffect(() => { form.current?.querySelector<HTMLElement>('input, select')?.focus(); }, []);

  let input;
  switch (type.kind) {
    case 'enumeration':
      input = (
        <select id={id} data-testid={id} value={text} onChange={(e) => setText(e.currentTarget.value)}>
          {!type.entries.some((e) => String(e.value) === text) && <option value={text} disabled>{variable.display}</option>}
          {type.entries.map((e) => <option key={e.value} value={String(e.value)}>{e.text}</option>)}
        </select>
      );
      break;
    case 'bit_enumeration': {
      const bits = Number(text) || 0;
      input = (
        <fieldset id={id} data-testid={id} class="bits">
          <legend class="sr-only">{variable.text}</legend>
          {type.entries.map((e) => (
            <label key={e.value}>
              <input type="checkbox" checked={(bits & e.value) !== 0}
                     onChange={(ev) => setText(String(ev.currentTarget.checked ? bits | e.value : bits & ~e.value))} />
              {e.text}
            </label>
          ))}
        </fieldset>
      );
      break;
    }
    case 'string':
      input = <input id={id} data-testid={id} type="text" value={text} maxLength={type.length ?? undefined}
                     onInput={(e) => setText(e.currentTarget.value)} aria-describedby={hintId} />;
      break;
    case 'date':
      input = <input id={id} data-testid={id} type="date" value={text}
                     onInput={(e) => setText(e.currentTarget.value)} aria-describedby={hintId} />;
      break;
    default:
      // Free text rather than type=number: the browser's number field silently
      // drops what it cannot read, and a technician must see why a value is refused.
      input = <input id={id} data-testid={id} type="text" inputMode="decimal" value={text}
                     onInput={(e) => setText(e.currentTarget.value)} aria-describedby={hintId}
                     aria-invalid={!parsed.ok} />;
  }

  const limits = (type.kind === 'float' || type.kind === 'integer') ? limitsText(type) : null;
  const hint = !parsed.ok ? parsed.reason
    : limits ? `${limits}${variable.unit ? ' ' + variable.unit : ''}`
    : type.kind === 'string' && type.length !== null ? `at most ${type.length} characters` : '';

  return (
    <form class="editor" ref={form} data-testid={`editor-${name}`}
          onSubmit={(e) => { e.preventDefault(); if (parsed.ok && !busy) onApply(parsed.value); }}
          onKeyDown={(e) => { if (e.key === 'Escape') onCancel(); }}>
      <label class="sr-only" for={id}>{variable.text}</label>
      {input}
      {variable.unit && <span class="unit">{variable.unit}</span>}
      <button type="submit" data-testid={`apply-${name}`} disabled={!parsed.ok || busy}>{t('Apply')}</button>
      <button type="button" class="secondary" onClick={onCancel}>{t('Cancel')}</button>
      <small id={hintId} class={parsed.ok ? 'hint' : 'hint bad'} data-testid={`hint-${name}`}>{hint}</small>
    </form>
  );
}
