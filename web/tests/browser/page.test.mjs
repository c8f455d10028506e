// The page in a real browser: what a technician sees and does.
import { after, afterEach, before, beforeEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { call, launch, openPage, shot, shotsDir, target, testid } from './support.mjs';

let browser;
let server;
let session;
let scratch;

before(async () => {
  browser = await launch();
  scratch = await mkdtemp(join(tmpdir(), 'ddhost-web-'));
  console.log(`screenshots: ${shotsDir}`);
});
after(async () => {
  await browser?.close();
  await rm(scratch, { recursive: true, force: true });
});
beforeEach(async () => { server = await target(); });
afterEach(async () => {
  if (session) {
    assert.deepEqual(session.errors, [], 'the page threw no script error');
    await session.context.close();
  }
  session = null;
  await server.close();
});

async function open(options) {
  session = await openPage(browser, server, options);
  return session.page;
}

const text = async (locator) => (await locator.textContent()).trim();

async function showMenu(page, name) {
  await testid(page, `nav-${name}`).click();
  await testid(page, `menu-${name}`).waitFor();
}

describe('ddhost web page', () => {
  it('opens with the identity and both icons, and keeps the token out of the address', async () => {
    const page = await open();
    const identity = (await call(server, 'GET', '/api/identity')).body;
    assert.equal(await text(testid(page, 'device-name')), identity.module.device_name);
    assert.equal(await text(testid(page, 'device-tag')), identity.device.tag);
    assert.equal(await text(testid(page, 'device-id')), String(identity.device.device_id));
    assert.match(await text(testid(page, 'connection')), /online/);
    for (const icon of ['icon-device', 'icon-manufacturer']) {
      const width = await testid(page, icon).evaluate((img) => img.complete && img.naturalWidth);
      assert.ok(width > 0, `${icon} shows a picture`);
    }
    assert.ok(!page.url().includes('token'), `address ${page.url()} holds no token`);
    await shot(page, 'parameters');
  });

  it('browses the online tree: sections, read-only values, no invalid ones', async () => {
    const page = await open();
    await showMenu(page, 'Menu_41_0_On');
    assert.equal(await text(testid(page, 'value-Param_AI_SignalType_0')), 'Current');
    assert.equal(await text(testid(page, 'unit-Param_AI_UpperRange_0')), 'mbar');
    const help = await testid(page, 'var-Param_AI_SignalType_0').locator('.label').getAttribute('title');
    assert.ok(help && help.length > 0, 'help shows on hover');
    await showMenu(page, 'Menu_50_On');
    await testid(page, 'ro-Param_Op_Hour').waitFor();
    assert.equal(await testid(page, 'edit-Param_Op_Hour').count(), 0);
    // Settings of calculated value 1 offer the table transfers only while it linearises.
    await showMenu(page, 'Menu_43_0_On');
    assert.equal(await testid(page, 'method-ReadTableFromDevice_00').count(), 0);
  });

  it("changes analog input 1's signal type and shows the dependent settings change", async () => {
    try {
      await signalTypeChange();
    } finally {
      // A real server keeps its device for the next test: back to a current input.
      await call(server, 'POST', '/api/edit', { name: 'Param_AI_SignalType_0', value: 1 });
    }
  });

  async function signalTypeChange() {
    const page = await open();
    // NAMUR and the bargraph are expert settings of the input.
    await showMenu(page, 'Menu_41_0_On_Exp');
    await testid(page, 'var-Param_AI_Namur_0').waitFor();
    await showMenu(page, 'Menu_41_0_On');
    await testid(page, 'edit-Param_AI_SignalType_0').click();
    await testid(page, 'input-Param_AI_SignalType_0').selectOption({ label: 'Thermocouple' });
    await testid(page, 'apply-Param_AI_SignalType_0').click();

    const changes = testid(page, 'changes');
    await changes.waitFor();
    const listed = await changes.locator('li').allTextContents();
    assert.ok(listed.some((l) => /^Signal type\s*Current\s*→.*Thermocouple$/.test(l)), listed.join(' | '));
    assert.ok(listed.some((l) => /^Range\s*4-20 mA\s*→.*Typ B$/.test(l)), listed.join(' | '));
    // The tree is computed again under the new values.
    await page.waitForFunction(() =>
      document.querySelector('[data-testid="value-Param_AI_SignalRange_0"]')?.textContent === 'Typ B');
    assert.equal(await text(testid(page, 'value-Param_AI_SignalType_0')), 'Thermocouple');
    // The module shows a thermocouple's unit as the temperature unit (the mock as the unit).
    const unit = (await testid(page, 'var-Param_AI_TempUnit_0').count()) ? 'Param_AI_TempUnit_0' : 'Param_AI_Unit_0';
    assert.equal(await text(testid(page, `value-${unit}`)), '°C');
    await shot(page, 'parameters-edited');
    await showMenu(page, 'Menu_41_0_On_Exp');
    assert.equal(await text(testid(page, 'unit-Param_AI_UpperBar_0')), '°C');
    assert.equal(await testid(page, 'var-Param_AI_Namur_0').count(), 0, 'NAMUR is hidden for a thermocouple');
    // And in the device.
    assert.equal((await call(server, 'GET', '/api/value/Param_AI_SignalType_0')).body.value, 4);
    assert.equal((await call(server, 'GET', '/api/value/Param_AI_SignalRange_0')).body.value, 29);
  }

  it('shows a refused value in words and writes nothing', async () => {
    const page = await open();
    await showMenu(page, 'Menu_41_0_On');
    const before = (await call(server, 'GET', '/api/value/Param_AI_LowerRange_0')).body.value;
    await testid(page, 'edit-Param_AI_LowerRange_0').click();
    const input = testid(page, 'input-Param_AI_LowerRange_0');

    // The page itself refuses what does not fit the type, before anything is sent.
    await input.fill('twelve');
    assert.equal(await testid(page, 'apply-Param_AI_LowerRange_0').isDisabled(), true);
    assert.match(await text(testid(page, 'hint-Param_AI_LowerRange_0')), /not a number/);
    await input.fill('120000');
    assert.match(await text(testid(page, 'hint-Param_AI_LowerRange_0')), /outside the limits/);

    // The host refuses what the device would not take. The simulated Quendal
    // behind a real ddhost takes a lower range above the upper one, so only
    // the mock refuses it; the API tests of ddhost web cover its refusals.
    if (!server.mock) return;
    await input.fill('300');
    await testid(page, 'apply-Param_AI_LowerRange_0').click();
    const error = testid(page, 'error');
    await error.waitFor();
    assert.match(await text(error), /refused.*300/i);
    assert.equal(await testid(page, 'outcome').getAttribute('role'), 'alert');
    assert.equal((await call(server, 'GET', '/api/value/Param_AI_LowerRange_0')).body.value, before);
    await shot(page, 'parameters-refused');
  });

  // The module's own menus offer no method (its table transfers are in the table view),
  // so against a real ddhost this runs only on the mock's menus.
  it('runs a method with its progress', { skip: !!process.env.DDHOST_WEB_URL && 'the module\'s menus offer no method' }, async () => {
    await call(server, 'POST', '/api/edit', { name: 'Param_Calc_Type_0', value: 4 });
    const page = await open();
    await showMenu(page, 'Menu_43_0_On');
    await testid(page, 'run-ReadTableFromDevice_00').click();
    await testid(page, 'progress-ReadTableFromDevice_00').waitFor();
    await testid(page, 'messages').waitFor();
    assert.equal(await testid(page, 'progress-ReadTableFromDevice_00').count(), 0);
  });

  it('writes a linearisation table and draws its curve', async () => {
    const page = await open({ hash: '#table' });
    await testid(page, 'table-read').click();
    await page.waitForFunction(() => document.querySelector('[data-testid="point-x-2"]')?.value === '100');
    const points = [[4, 0], [12, 50], [20, 100]];
    for (let i = 1; i <= 32; i++) {
      const [x, y] = points[i - 1] ?? [0, 0];
      if (i > 4 && !points[i - 1]) break;
      await testid(page, `point-x-${i}`).fill(String(x));
      await testid(page, `point-y-${i}`).fill(String(y));
    }
    // A falling x is refused before anything is sent.
    await testid(page, 'point-x-3').fill('8');
    await testid(page, 'table-problems').waitFor();
    assert.match(await text(testid(page, 'table-problems')), /point 3: x 8 must be greater than x 12/);
    assert.equal(await testid(page, 'table-write').isDisabled(), true);
    await testid(page, 'point-x-3').fill('20');

    await testid(page, 'table-write').click();
    await page.getByText('3 points written').waitFor();
    const chart = testid(page, 'table-chart');
    assert.equal(await chart.getAttribute('data-points'), '3');
    assert.match(await chart.getAttribute('aria-label'), /4:0, 12:50, 20:100/);
    assert.ok(await chart.locator('canvas').count() > 0, 'the curve is drawn');
    const device = (await call(server, 'POST', '/api/table/1/read')).body.points;
    assert.deepEqual(device.slice(0, 4), [{ x: 4, y: 0 }, { x: 12, y: 50 }, { x: 20, y: 100 }, { x: 0, y: 0 }]);
    await shot(page, 'table');
  });

  it('draws the trend further as samples arrive', async () => {
    const page = await open({ hash: '#live' });
    const chart = testid(page, 'trend-chart');
    await page.waitForFunction(() => Number(document.querySelector('[data-testid="trend-chart"]')?.dataset.points) >= 2);
    const first = Number(await chart.getAttribute('data-points'));
    await page.waitForFunction((n) => Number(document.querySelector('[data-testid="trend-chart"]')?.dataset.points) >= n + 3, first);
    assert.ok(await testid(page, 'live-Param_ActAI1').count() === 1, 'the observed value is listed');
    // Exactly the trend menu's values are drawn.
    const trend = (await call(server, 'GET', '/api/menu/trend?lang=en')).body;
    const labels = trend.entries.filter((e) => e.kind === 'variable').map((e) => e.text);
    assert.ok(labels.length > 0);
    await page.waitForFunction((want) =>
      document.querySelector('[data-testid="trend-chart"]')?.getAttribute('aria-label') === want, `Trend: ${labels.join(', ')}`);
    await shot(page, 'live');
  });

  it('uploads to a file and downloads it back after showing the differences', async () => {
    const page = await open({ hash: '#transfer' });
    const [download] = await Promise.all([page.waitForEvent('download'), testid(page, 'upload').click()]);
    assert.match(download.suggestedFilename(), /^quendal-.+\.json$/);
    const file = join(scratch, 'dataset.json');
    await download.saveAs(file);
    const dataset = JSON.parse(await readFile(file, 'utf8'));
    const saved = dataset.values.Param_DispContrast.raw;  // version 2: the value beside its label and text
    assert.equal(typeof saved, 'number', 'the dataset holds the display contrast');

    // Change the device after the upload; the dataset then brings the old value back.
    const other = saved === 6 ? 5 : 6;
    assert.equal((await call(server, 'POST', '/api/edit', { name: 'Param_DispContrast', value: other })).status, 200);
    await testid(page, 'dataset-file').setInputFiles(file);
    const diff = testid(page, 'diff');
    await diff.waitFor();
    const row = diff.locator('tr[data-name="Param_DispContrast"]');
    // As the technician reads the two values (an enumeration's texts where the server gives them).
    const listed = (await call(server, 'POST', '/api/diff', dataset)).body.differences.find((d) => d.name === 'Param_DispContrast');
    assert.deepEqual([listed.device, listed.dataset], [other, saved]);
    assert.deepEqual((await row.locator('td').allTextContents()).map((s) => s.trim()),
      [String(listed.device_display ?? other), String(listed.dataset_display ?? saved)]);
    assert.equal((await call(server, 'GET', '/api/value/Param_DispContrast')).body.value, other, 'nothing written before the confirmation');
    await shot(page, 'transfer-diff');

    await testid(page, 'download-confirm').click();
    await page.getByText(/values written/).waitFor();
    assert.equal((await call(server, 'GET', '/api/value/Param_DispContrast')).body.value, saved);
  });

  it('refuses a file that is no dataset, in words', async () => {
    const page = await open({ hash: '#transfer' });
    const file = join(scratch, 'not-a-dataset.json');
    await writeFile(file, 'this is not JSON');
    await testid(page, 'dataset-file').setInputFiles(file);
    assert.match(await text(testid(page, 'error')), /not a dataset file/);
  });

  it('switches the language of the device texts and of the page', async () => {
    const page = await open();
    await testid(page, 'nav-Menu_10_On').waitFor();
    assert.equal(await text(testid(page, 'nav-Menu_10_On')), 'Display');
    await testid(page, 'lang-select').selectOption('de');
    await page.waitForFunction(() => document.querySelector('[data-testid="nav-Menu_10_On"]')?.textContent === 'Anzeige');
    assert.equal(await text(testid(page, 'tab-parameters')), 'Parameter');
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'de');
    await showMenu(page, 'Menu_41_0_On');
    assert.equal(await text(testid(page, 'value-Param_AI_SignalType_0')), 'Strom');
    await shot(page, 'parameters-de');
  });

  it('shows the audit trail', async () => {
    const page = await open({ hash: '#audit' });
    const table = testid(page, 'audit-table');
    await table.waitFor();
    assert.ok(await table.locator('tbody tr').count() >= 1);
    await shot(page, 'audit');
  });

  it('without the session token, a change is refused and said so', async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    try {
      const before = (await call(server, 'GET', '/api/value/Param_DispContrast')).body.value;
      await page.goto(`${server.url}/`);
      await testid(page, 'no-session').waitFor();
      await testid(page, 'nav-Menu_10_On').click();
      await testid(page, 'edit-Param_DispContrast').click();
      const input = testid(page, 'input-Param_DispContrast');
      const other = String(before === 6 ? 5 : 6);
      if (await input.evaluate((el) => el.tagName === 'SELECT')) await input.selectOption(other);
      else await input.fill(other);
      await testid(page, 'apply-Param_DispContrast').click();
      assert.match(await text(testid(page, 'error')), /session/);
      assert.equal((await call(server, 'GET', '/api/value/Param_DispContrast')).body.value, before);
    } finally {
      await context.close();
    }
  });
});

// These need the mock: a real `ddhost web` is started online or offline from outside,
// and its connection is not lost on request.
describe('ddhost web page, mock only', { skip: !!process.env.DDHOST_WEB_URL && 'runs against the mock only' }, () => {
  it('shows a lost connection and the connection back', async () => {
    const page = await open();
    await page.getByTestId('connection').getByText('online').waitFor();
    server.mock.broadcast('connection', { state: 'lost' });
    await page.getByTestId('connection').getByText('Connection lost', { exact: false }).or(page.getByTestId('connection').getByText('lost')).waitFor();
    server.mock.broadcast('connection', { state: 'online' });
    await page.getByTestId('connection').getByText('online').waitFor();
  });

  it('offline, shows the dataset and its values, and offers no transfer', async () => {
    await server.close();
    server = await target({ offline: true });
    const page = await open();
    assert.equal(await text(testid(page, 'dataset-name')), 'quendal-PI-101.json');
    assert.match(await text(testid(page, 'connection')), /offline/);
    assert.equal(await testid(page, 'tree-online').isDisabled(), true);
    assert.equal(await testid(page, 'tree-offline').isChecked(), true);
    await showMenu(page, 'Menu_41_0_Off');
    await testid(page, 'edit-Param_AI_Damping_0').click();
    await testid(page, 'input-Param_AI_Damping_0').fill('2.5');
    await testid(page, 'apply-Param_AI_Damping_0').click();
    await page.waitForFunction(() => document.querySelector('[data-testid="value-Param_AI_Damping_0"]')?.textContent === '2.5');
    await testid(page, 'tab-transfer').click();
    await testid(page, 'transfer-offline').waitFor();
    assert.equal(await testid(page, 'upload').isDisabled(), true);
    assert.equal(await testid(page, 'dataset-file').isDisabled(), true);
    await shot(page, 'offline');
  });
});
