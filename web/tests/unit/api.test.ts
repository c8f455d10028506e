import { afterEach, describe, expect, it, vi } from 'vitest';
import { api, ApiError, eventsUrl, setToken } from '../../src/api';
import { takeToken } from '../../src/token';

afterEach(() => { vi.unstubAllGlobals(); setToken(null); });

function answer(status: number, body: string) {
  const f = vi.fn(async () => new Response(body, { status, headers: { 'Content-Type': 'application/json' } }));
  vi.stubGlobal('fetch', f);
  return f;
}

describe('api', () => {
  it('sends the token with requests that change something, not with reads', async () => {
    setToken('abc-_1');
    const f = answer(200, '{"changes":[],"messages":[]}');
    await api.edit('Param_AI_Damping_0', 1.5);
    const [path, init] = f.mock.calls[0] as unknown as [string, RequestInit];
    expect(path).toBe('/api/edit');
    expect((init.headers as Record<string, string>).Authorization).toBe('Bearer abc-_1');
    expect(JSON.parse(init.body as string)).toEqual({ name: 'Param_AI_Damping_0', value: 1.5 });
    answer(200, '{"records":[]}');
    await api.audit();
    const [, read] = (fetch as unknown as ReturnType<typeof vi.fn>).mock.calls[0] as unknown as [string, RequestInit];
    expect((read.headers as Record<string, string>).Authorization).toBeUndefined();
  });

  it('passes on the refusal in the words ddhost wrote', async () => {
    answer(422, '{"error":"The device refused the lower range value 300."}');
    await expect(api.edit('Param_AI_LowerRange_0', 300)).rejects.toEqual(
      expect.objectContaining({ message: 'The device refused the lower range value 300.', status: 422 }));
  });

  it('says what happened when the answer is no JSON', async () => {
    answer(502, '<html>Bad gateway</html>');
    await expect(api.identity()).rejects.toBeInstanceOf(ApiError);
    await expect(api.identity()).rejects.toHaveProperty('message', 'ddhost answered 502');
  });

  it('says so when ddhost does not answer at all', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => { throw new TypeError('Failed to fetch'); }));
    await expect(api.identity()).rejects.toHaveProperty('message', expect.stringMatching(/does not answer/));
  });

  it('names menus and values safely in the path', async () => {
    const f = answer(200, '{"name":"x","value":1}');
    await api.value('a/b?c');
    expect((f.mock.calls[0] as unknown[])[0]).toBe('/api/value/a%2Fb%3Fc');
  });

  it('gives the event stream the token in its address', () => {
    setToken('t k');
    expect(eventsUrl()).toBe('/api/events?token=t%20k');
  });
});

describe('token', () => {
  it('takes the token out of the address and keeps it for the tab', () => {
    history.replaceState(null, '', '/?token=abc_DEF-1&lang=de#live');
    const store = new Map<string, string>();
    const storage = { getItem: (k: string) => store.get(k) ?? null, setItem: (k: string, v: string) => { store.set(k, v); } } as unknown as Storage;
    expect(takeToken(location, history, storage)).toBe('abc_DEF-1');
    expect(location.search).toBe('?lang=de');
    expect(location.hash).toBe('#live');
    expect(takeToken(location, history, storage)).toBe('abc_DEF-1');
  });
});
