// The session token arrives once in the address (`?token=…`, as `ddhost web`
// prints it). It is kept for this tab only and taken out of the address bar so
// that it does not end up in bookmarks, history or a screenshot.
const KEY = 'ddhost.token';

export function takeToken(loc: Location = window.location, hist: History = window.history,
                          store: Storage = window.sessionStorage): string | null {
  const url = new URL(loc.href);
  const fromUrl = url.searchParams.get('token');
  if (fromUrl) {
    store.setItem(KEY, fromUrl);
    url.searchParams.delete('token');
    hist.replaceState(hist.state, '', url.pathname + url.search + url.hash);
    return fromUrl;
  }
  return store.getItem(KEY);
}
