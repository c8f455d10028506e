#!/usr/bin/env node
// Runs the browser tests against a real `ddhost web` instead of the mock:
// starts it on a free loopback port over a fresh simulated Quendal (its
// state and audit trail in a scratch folder), hands its printed address and
// token to the tests, and stops it with Ctrl-C's signal when they end.
//
//   node tests/with-ddhost.mjs PATH/TO/ddhost
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

const ddhost = process.argv[2];
if (!ddhost) {
  console.error('usage: node tests/with-ddhost.mjs PATH/TO/ddhost');
  process.exit(2);
}
const scratch = await mkdtemp(join(tmpdir(), 'ddhost-web-real-'));
const server = spawn(ddhost, ['--device', `sim:${join(scratch, 'quendal.json')}`, 'web', '--listen', '127.0.0.1:0',
  '--interval', '0.3'], { env: { ...process.env, DDHOST_AUDIT_LOG: join(scratch, 'audit.jsonl') },
  stdio: ['ignore', 'pipe', 'inherit'] });

const address = await new Promise((resolve, reject) => {
  const timer = setTimeout(() => reject(new Error('ddhost web printed no address within 30 s')), 30_000);
  server.on('exit', (code) => reject(new Error(`ddhost web ended (exit status ${code}) before it printed its address`)));
  createInterface({ input: server.stdout }).once('line', (line) => { clearTimeout(timer); resolve(line); });
});
const url = new URL(address);
const token = url.searchParams.get('token');
console.log(`ddhost web at ${url.origin}`);

const tests = spawn(process.execPath, ['--test', '--test-concurrency=1', 'tests/browser/'], {
  env: { ...process.env, DDHOST_WEB_URL: url.origin, DDHOST_WEB_TOKEN: token }, stdio: 'inherit',
});
const status = await new Promise((resolve) => tests.on('exit', (code) => resolve(code ?? 1)));

server.kill('SIGINT');
const stopped = await new Promise((resolve) => {
  const timer = setTimeout(() => { server.kill('SIGKILL'); resolve(null); }, 20_000);
  server.on('exit', (code) => { clearTimeout(timer); resolve(code); });
});
await rm(scratch, { recursive: true, force: true });
if (stopped !== 0) console.error(`ddhost web did not stop cleanly (exit status ${stopped})`);
process.exit(status !== 0 ? status : stopped === 0 ? 0 : 1);
