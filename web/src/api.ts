import type {
  AuditRecord, Dataset, Difference, DownloadResult, EditResult, Identity, MethodResult,
  Point, Raw, TreeNode,
} from './types';

/** A refusal or failure, with the one line the host wrote for the user. */
export class ApiError extends Error {
  constructor(message: string, readonly status: number) { super(message); }
}

let token: string | null = null;
export function setToken(t: string | null) { token = t; }
export function hasToken() { return token !== null && token !== ''; }
export function eventsUrl(): string {
  return token ? `/api/events?token=${encodeURIComponent(token)}` : '/api/events';
}

async function request<T>(method: 'GET' | 'POST', path: string, body?: unknown): Promise<T> {
  const headers: Record<string, string> = { Accept: 'application/json' };
  if (method === 'POST') {
    headers['Content-Type'] = 'application/json';
    if (token) headers.Authorization = `Bearer ${token}`;
  }
  let res: Response;
  try {
    res = await fetch(path, {
      method, headers, body: body === undefined ? undefined : JSON.stringify(body),
      cache: 'no-store',
    });
  } catch {
    throw new ApiError('ddhost does not answer: is `ddhost web` still running?', 0);
  }
  const text = await res.text();
  let doc: unknown = null;
  try { doc = text ? JSON.parse(text) : null; } catch { /* handled below */ }
  if (!res.ok) {
    const said = doc && typeof doc === 'object' && typeof (doc as { error?: unknown }).error === 'string'
      ? (doc as { error: string }).error : `ddhost answered ${res.status} ${res.statusText}`.trim();
    throw new ApiError(said, res.status);
  }
  if (doc === null && text) throw new ApiError('ddhost sent an answer the page cannot read', res.status);
  return doc as T;
}

const q = (lang: string) => `?lang=${encodeURIComponent(lang)}`;

export const api = {
  identity: () => request<Identity>('GET', '/api/identity'),
  menu: (tree: string, lang: string) =>
    request<TreeNode>('GET', `/api/menu/${encodeURIComponent(tree)}${q(lang)}`),
  value: (name: string) => request<{ name: string; value: Raw }>('GET', `/api/value/${encodeURIComponent(name)}`),
  edit: (name: string, value: Raw) => request<EditResult>('POST', '/api/edit', { name, value }),
  method: (name: string) => request<MethodResult>('POST', `/api/method/${encodeURIComponent(name)}`),
  upload: () => request<Dataset>('POST', '/api/upload'),
  diff: (dataset: Dataset) => request<{ differences: Difference[] }>('POST', '/api/diff', dataset),
  download: (dataset: Dataset) => request<DownloadResult>('POST', '/api/download', dataset),
  tableRead: (n: 1 | 2) => request<{ points: Point[] }>('POST', `/api/table/${n}/read`),
  tableWrite: (n: 1 | 2, points: Point[]) =>
    request<{ ok: boolean }>('POST', `/api/table/${n}/write`, { points }),
  audit: () => request<{ records: AuditRecord[] }>('GET', '/api/audit'),
};
