import type { Connection, Identity } from '../types';
import type { T } from '../i18n';

const LANGUAGE_NAMES: Record<string, string> = {
  en: 'English', de: 'Deutsch', fr: 'Français', es: 'Español', it: 'Italiano', kt: 'Nihongo (kt)',
};

interface Props {
  t: T;
  identity: Identity | null;
  connection: Connection;
  lang: string;
  onLang: (lang: string) => void;
}

export function Header({ t, identity, connection, lang, onLang }: Props) {
  const m = identity?.module;
  const d = identity?.device;
  return (
    <header class="top" data-testid="header">
      <img class="icon" src="/api/icon/device.png" alt="Device" width={48} height={48} data-testid="icon-device" />
      <div class="who">
        <h1 data-testid="device-name">{m?.device_name ?? 'ddhost'}</h1>
        <p class="quiet">
          <span data-testid="manufacturer">{d?.manufacturer ?? m?.manufacturer ?? ''}</span>
          {m?.version && <span> · module {m.version.trim()}</span>}
        </p>
      </div>
      <dl class="ident" data-testid="identity">
        {d ? (
          <>
            <div><dt>{t('Tag')}</dt><dd data-testid="device-tag">{d.tag || '–'}</dd></div>
            <div><dt>{t('Device ID')}</dt><dd data-testid="device-id">{d.device_id}</dd></div>
            <div><dt>{t('Device')}</dt><dd>{d.device_type}</dd></div>
          </>
        ) : (
          <div><dt>{t('Dataset')}</dt><dd data-testid="dataset-name">{identity?.dataset ?? '–'}</dd></div>
        )}
      </dl>
      <span class={`conn ${connection}`} data-testid="connection" role="status" aria-live="polite">
        <span aria-hidden="true">●</span> {t(connection)}
      </span>
      <label class="lang">{t('Language')}{' '}
        <select data-testid="lang-select" value={lang} onChange={(e) => onLang(e.currentTarget.value)}>
          {(m?.languages ?? ['en']).map((l) => <option key={l} value={l}>{LANGUAGE_NAMES[l] ?? l}</option>)}
        </select>
      </label>
      <img class="icon" src="/api/icon/manufacturer.png" alt={d?.manufacturer ?? m?.manufacturer ?? 'Manufacturer'}
           width={32} height={32} data-testid="icon-manufacturer" />
    </header>
  );
}
