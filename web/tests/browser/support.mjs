// What every browser test needs: the page's address and token (a running
// `ddhost web` named by DDHOST_WEB_URL and DDHOST_WEB_TOKEN, or else the mock
// server started here), Debian's Chromium driven by playwright-core, and a
// folder for screenshots (DDHOST_WEB_SHOTS, or build/web-screenshots).
import { mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startMockServer } from '../mock-server.mjs';

const web = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const shotsDir = resolve(process.env.DDHOST_WEB_SHOTS ?? join(web, '..', 'build', 'web-screenshots'));
mkdirSync(shotsDir, { recursive: true });

// Without the background-networking flags Chromium keeps trying hosts that
// this machine's closed network refuses.
const FLAGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-dev-shm-usage'];

export async function launch() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: true,
    args: FLAGS,
    timeout: 30_000,
  });
}

/** The server under test: the one named in the environment, or a fresh mock. */
export async function target(mockOptions = {}) {
  if (process.env.DDHOST_WEB_URL) {
    return { url: process.env.DDHOST_WEB_URL.replace(/\/$/, ''), token: process.env.DDHOST_WEB_TOKEN ?? '',
             mock: null, close: async () => {} };
  }
  const s = await startMockServer({ port: 0, sampleMs: 150, ...mockOptions });
  return { url: s.url, token: s.token, mock: s, close: () => s.close() };
}

/** Opens the page as the printed address does, with the token in it. */
export async function openPage(browser, server, { hash = '', lang } = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 860 }, acceptDownloads: true });
  const page = await context.newPage();
  page.setDefaultTimeout(20_000);  // generous: CTest runs this beside the C++ suites on two cores
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (/Content Security Policy/i.test(m.text())) errors.push(m.text()); });
  if (lang) await context.addInitScript((l) => sessionStorage.setItem('ddhost.lang', l), lang);
  await page.goto(`${server.url}/?token=${encodeURIComponent(server.token)}${hash}`);
  await page.getByTestId('device-name').waitFor();
  return { page, context, errors };
}

export async function shot(page, name) {
  const file = join(shotsDir, `${name}.png`);
  await page.screenshot({ path: file, fullPage: true });
  return file;
}

/** Asks the server directly, as a second witness beside the page. */
export async function call(server, method, path, body) {
  const res = await fetch(`${server.url}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${server.token}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: res.status, body: await res.json() };
}

export const testid = (page, id) => page.getByTestId(id);
