#!/usr/bin/env node
// A stand-in for `ddhost web` that speaks web/API.md over a small simulated
// device (mock-device.mjs) and serves the built page from web/dist. The
// browser tests run against it until the real server exists.
//
//   node tests/mock-server.mjs [--port N] [--token T]
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { randomBytes } from 'node:crypto';
import { crc32, deflateSync } from 'node:zlib';
import { extname, join, normalize, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as device from './mock-device.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const fixture = async (name) => JSON.parse(await readFile(join(here, 'fixtures', name), 'utf8'));

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.png': 'image/png', '.svg': 'image/svg+xml', '.json': 'application/json' };

// Plain square PNGs standing in for the icons the module carries.
function png(size, [r, g, b]) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'ascii');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])) >>> 0, 0);
    return Buffer.concat([head, data, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.alloc(size * 3).map((_, i) => [r, g, b][i % 3])]);
  const raw = Buffer.concat(Array.from({ length: size }, () => row));
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}
const ICONS = { device: png(48, [11, 107, 203]), manufacturer: png(32, [194, 65, 12]) };

// What ddhost web should send with the page: it loads nothing from elsewhere.
export const CSP = "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; " +
  "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

class Refusal extends Error {
  constructor(status, message) { super(message); this.status = status; }
}

export async function startMockServer({ port = 0, token = randomBytes(18).toString('base64url'),
                                        dist = join(here, '..', 'dist'), sampleMs = 200, offline = false } = {}) {
  const identity = await fixture('identity.json');
  if (offline) Object.assign(identity, { device: null, connection: 'offline', dataset: 'quendal-PI-101.json' });
  const audit = (await fixture('audit.json')).records;
  const values = device.factoryValues();
  const tables = { 1: [{ x: 0, y: 0 }, { x: 100, y: 100 }], 2: [] };
  const streams = new Set();
  let clock = Date.parse('2026-12-13T10:00:00Z');
  let tickNo = 0;

  const send = (res, event, data) => res.write(`event: ${event}\ndata: ${JSON.stringify(data)}\n\n`);
  const broadcast = (event, data) => { for (const s of streams) send(s, event, data); };

  function sample() {
    tickNo += 1;
    clock += 1000;
    values.Param_ActAI1 = Math.round((125 + 100 * Math.sin(tickNo / 4)) * 100) / 100;
    values.Param_ActAI2 = Math.round((21.5 + Math.cos(tickNo / 6)) * 100) / 100;
    values.Param_MinAI1 = tickNo === 1 ? values.Param_ActAI1 : Math.min(values.Param_MinAI1, values.Param_ActAI1);
    values.Param_MaxAI1 = Math.max(values.Param_MaxAI1, values.Param_ActAI1);
    const v = {};
    for (const name of ['Param_ActAI1', 'Param_ActAI2', 'Param_MinAI1', 'Param_MaxAI1']) {
      v[name] = { value: values[name], display: device.display(name, values, 'en'),
                  unit: device.unitOf(name, values), label: device.labelOf(name, 'en') };
    }
    return { time: new Date(clock).toISOString(), values: v, status: ['Device OK'] };
  }
  const timer = setInterval(() => { if (streams.size) broadcast('sample', sample()); }, sampleMs);

  const changesOf = (names, before, lang = 'en') => names.map((name) => ({
    name, label: device.labelOf(name, lang), old: before[name], new: values[name], unit: device.unitOf(name, values),
    old_display: device.display(name, before, lang), new_display: device.display(name, values, lang),
  }));

  const wait = (ms) => new Promise((r) => setTimeout(r, ms));

  async function readBody(req) {
    const chunks = [];
    let size = 0;
    for await (const c of req) {
      size += c.length;
      if (size > 1 << 20) throw new Refusal(413, 'The request is too large.');
      chunks.push(c);
    }
    const text = Buffer.concat(chunks).toString('utf8');
    if (!text) return {};
    try { return JSON.parse(text); } catch { throw new Refusal(400, 'The request is not JSON.'); }
  }

  function checkDataset(ds) {
    if (!ds || typeof ds !== 'object' || !ds.values || typeof ds.values !== 'object') {
      throw new Refusal(400, 'The file is not a dataset: it has no values.');
    }
    // A readable dataset keeps each raw value beside its label, text and unit.
    for (const [n, v] of Object.entries(ds.values)) {
      if (v && typeof v === 'object' && 'raw' in v) ds.values[n] = v.raw;
    }
    if (ds.device && ds.device.device_type !== identity.device.device_type_id) {
      throw new Refusal(409, `The dataset belongs to another device type (${ds.device.device_type}); nothing was written.`);
    }
  }

  async function api(req, res, url) {
    const path = url.pathname;
    const lang = url.searchParams.get('lang') ?? 'en';
    if (req.method === 'POST') {
      if (req.headers.authorization !== `Bearer ${token}`) {
        throw new Refusal(401, 'This page has no valid session: open the address that ddhost web printed.');
      }
      const origin = req.headers.origin;
      if (origin && origin !== `http://${req.headers.host}`) throw new Refusal(403, 'Requests from another site are refused.');
    }
    let m;
    if (req.method === 'GET' && path === '/api/identity') return identity;
    if (req.method === 'GET' && (m = /^\/api\/menu\/(online|offline|observe|trend)$/.exec(path))) {
      if (m[1] !== 'offline' && !identity.device) throw new Refusal(409, 'No device is connected: only the dataset\'s values can be shown.');
      return device.tree(m[1], values, lang);
    }
    if (req.method === 'GET' && (m = /^\/api\/value\/(\w+)$/.exec(path))) {
      if (!(m[1] in values)) throw new Refusal(404, `${m[1]} is not a value of this device.`);
      return { name: m[1], value: values[m[1]] };
    }
    if (req.method === 'GET' && path === '/api/audit') return { records: audit };
    if (req.method === 'POST' && path === '/api/edit') {
      const body = await readBody(req);
      if (typeof body.name !== 'string' || !('value' in body)) throw new Refusal(400, 'An edit needs a name and a value.');
      const before = { ...values };
      let changed;
      try { changed = device.edit(values, body.name, body.value); } catch (e) { throw new Refusal(422, e.message); }
      for (const n of changed) {
        audit.push({ time: new Date(clock).toISOString(), device_id: identity.device?.device_id ?? null, tag: identity.device?.tag ?? '',
          parameter: n, label: device.labelOf(n, 'en'), old: before[n], new: values[n], job: 'edit', user: 'web' });
      }
      return { changes: changesOf(changed, before, lang), messages: [] };
    }
    if (req.method === 'POST' && (m = /^\/api\/method\/(\w+)$/.exec(path))) {
      const total = 8;
      for (let i = 1; i <= total; i++) {
        broadcast('progress', { job: m[1], item: `point ${i * 4}`, done: i, total });
        await wait(60);
      }
      return { ok: true, messages: ['Table transfer finished|de|Tabellenübertragung beendet'].map((t) => device.pick(t, lang)), changes: [] };
    }
    const needDevice = () => {
      if (!identity.device) throw new Refusal(409, 'No device is connected: start ddhost web with a device to upload or download.');
    };
    const steps = async (job, total) => {
      for (let i = 1; i <= total; i++) { broadcast('progress', { job, item: `step ${i}`, done: i, total }); await wait(40); }
    };
    if (req.method === 'POST' && path === '/api/upload') {
      needDevice();
      await steps('upload', 5);
      return { device: { manufacturer_id: identity.device.manufacturer_id, device_type: identity.device.device_type_id,
                         device_id: identity.device.device_id },
               values: Object.fromEntries(Object.entries(values).filter(([n]) => !device.variableNode(n, values, 'en').read_only)
                 .map(([n, v]) => [n, { raw: v, label: device.labelOf(n, 'en'), text: device.display(n, values, 'en'),
                                        unit: device.unitOf(n, values) ?? '' }])) };
    }
    if (req.method === 'POST' && path === '/api/diff') {
      const ds = await readBody(req);
      checkDataset(ds);
      const differences = Object.entries(ds.values).filter(([n, v]) => n in values && values[n] !== v)
        .map(([n, v]) => ({ name: n, label: device.labelOf(n, lang), device: values[n], dataset: v, unit: device.unitOf(n, values),
                          device_display: device.display(n, values, lang), dataset_display: device.display(n, { ...values, [n]: v }, lang) }));
      return { differences };
    }
    if (req.method === 'POST' && path === '/api/download') {
      needDevice();
      const ds = await readBody(req);
      checkDataset(ds);
      await steps('download', 5);
      const before = { ...values };
      const written = Object.keys(ds.values).filter((n) => n in values && !device.variableNode(n, values, 'en').read_only);
      for (const n of written) values[n] = ds.values[n];
      return { written, changes: changesOf(written.filter((n) => before[n] !== values[n]), before, lang) };
    }
    if (req.method === 'POST' && (m = /^\/api\/table\/([12])\/(read|write)$/.exec(path))) {
      const n = Number(m[1]);
      needDevice();
      await steps(`table ${m[2]}`, 4);
      if (m[2] === 'read') {
        const points = [...tables[n]];
        while (points.length < 32) points.push({ x: 0, y: 0 });
        return { points };
      }
      const body = await readBody(req);
      const points = body.points;
      if (!Array.isArray(points) || points.length !== 32 || points.some((p) => typeof p?.x !== 'number' || typeof p?.y !== 'number')) {
        throw new Refusal(400, 'A table has 32 points, each with a number x and y.');
      }
      let used = 32;
      while (used > 0 && points[used - 1].x === 0 && points[used - 1].y === 0) used--;
      for (let i = 1; i < used; i++) {
        if (!(points[i].x > points[i - 1].x)) throw new Refusal(422, `Point ${i + 1}: x must be greater than the x of point ${i}; nothing was written.`);
      }
      tables[n] = points.slice(0, used);
      return { ok: true };
    }
    if (req.method === 'GET' && (m = /^\/api\/icon\/(device|manufacturer)\.png$/.exec(path))) return ICONS[m[1]];
    throw new Refusal(404, `There is no ${req.method} ${path}.`);
  }

  function events(req, res, url) {
    if (url.searchParams.get('token') !== token) {
      res.writeHead(401, { 'Content-Type': 'application/json' });
      return res.end(JSON.stringify({ error: 'This page has no valid session.' }));
    }
    res.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-store', Connection: 'keep-alive' });
    res.write('retry: 1000\n\n');
    send(res, 'connection', { state: identity.connection });
    streams.add(res);
    req.on('close', () => streams.delete(res));
  }

  async function page(res, path) {
    const rel = path === '/' ? 'index.html' : normalize(path).replace(/^([/\\])+/, '');
    if (rel.startsWith('..') || !(rel === 'index.html' || rel.startsWith('assets/'))) {
      res.writeHead(404, { 'Content-Type': 'application/json' });
      return res.end(JSON.stringify({ error: `There is no ${path}.` }));
    }
    try {
      const body = await readFile(join(dist, rel));
      res.writeHead(200, { 'Content-Type': TYPES[extname(rel)] ?? 'application/octet-stream',
                           'Content-Security-Policy': CSP, 'X-Content-Type-Options': 'nosniff' });
      res.end(body);
    } catch {
      res.writeHead(404, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ error: `There is no ${path} (is the page built? npm run build).` }));
    }
  }

  const server = createServer(async (req, res) => {
    const url = new URL(req.url, 'http://localhost');
    try {
      if (url.pathname === '/api/events') return events(req, res, url);
      if (!url.pathname.startsWith('/api/')) return await page(res, url.pathname);
      const out = await api(req, res, url);
      if (Buffer.isBuffer(out)) {
        res.writeHead(200, { 'Content-Type': 'image/png' });
        return res.end(out);
      }
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify(out));
    } catch (e) {
      const status = e instanceof Refusal ? e.status : 500;
      if (status === 500) console.error(e);
      res.writeHead(status, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ error: e instanceof Refusal ? e.message : 'The mock server failed.' }));
    }
  });
  await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    url: base, token, values, tables, broadcast,
    async close() {
      clearInterval(timer);
      for (const s of streams) s.end();
      server.closeAllConnections?.();
      await new Promise((r) => server.close(r));
    },
  };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const arg = (name) => { const i = process.argv.indexOf(name); return i > 0 ? process.argv[i + 1] : undefined; };
  const s = await startMockServer({ port: Number(arg('--port') ?? 8080), token: arg('--token') });
  console.log(`${s.url}/?token=${s.token}`);
}
