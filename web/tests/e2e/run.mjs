// End-to-end test of the built web app served by the real service, driven in headless
// Chromium. Runs inside a private network namespace (only loopback, plus a second address
// 10.77.0.1 on it that counts as a remote client), so nothing leaves the machine.
//
// usage: node run.mjs --service <exe> --chromium <exe> --artifacts <dir>
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { countWsMessages, importStoreEntries, mainThreadBusy, sendDatagrams, setupUdpTraffic } from './load.mjs';
import { axeViolations, uxChecks } from './ux.mjs';
import { truthChecks } from './truth.mjs';
import { saveChecks } from './saves.mjs';
import { appSettled, followRestCalls, freePort, sanitizerReports, HANG_MS, openScreen, waitForLiveOpen } from './support.mjs';
import { closeBrowser, launchChromium, screenshot } from './browser.mjs';

const SKIP = 77;
const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => (a.startsWith('--') ? [...acc, [a.slice(2), all[i + 1]]] : acc), []),
);
const here = path.dirname(fileURLToPath(import.meta.url));
const REMOTE_IP = '10.77.0.1';

if (!process.env.TVQ_E2E_NS) {
  // Re-run this script inside a new user and network namespace.
  const inner = `ip link set lo up && ip addr add ${REMOTE_IP}/32 dev lo && exec "$0" "$@"`;
  const r = spawnSync('unshare', ['-rn', 'sh', '-c', inner, process.execPath, ...process.argv.slice(1)], {
    stdio: 'inherit',
    env: { ...process.env, TVQ_E2E_NS: '1' },
  });
  if (r.error) {
    console.log(`SKIP: cannot create a network namespace (${r.error.message})`);
    process.exit(SKIP);
  }
  process.exit(r.status ?? 1);
}

const { chromium } = await import('playwright-core');

const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-artifacts'));
fs.mkdirSync(artifacts, { recursive: true });
const results = [];
let failures = 0;
function check(name, ok, detail = '') {
  results.push(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ` — ${detail}` : ''}`);
  console.log(results.at(-1));
  if (!ok) failures++;
}

// A step whose failure is recorded while the run goes on.
async function step(name, fn) {
  try {
    await fn();
    check(name, true);
  } catch (e) {
    check(name, false, (e && e.message ? e.message : String(e)).split('\n')[0]);
  }
}

async function waitFor(fn, ms, what) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    try {
      if (await fn()) return;
    } catch (e) {
      last = e;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timeout waiting for ${what}${last ? `: ${last.message}` : ''}`);
}

// --- start the service with its own data root ---------------------------------------------
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tvq-e2e-'));
const root = path.join(tmp, 'Kestrabond', 'Norvelcom', 'Tolvareen');
fs.mkdirSync(path.join(root, 'config'), { recursive: true });
fs.mkdirSync(path.join(root, 'files'), { recursive: true });
fs.writeFileSync(path.join(root, 'files', 'e2e.txt'), 'hello from the file\n');
const port = await freePort();
fs.writeFileSync(
  path.join(root, 'config', 'tolvareen.cfg'),
  [
    '[http]', 'host = 0.0.0.0', `port = ${port}`,
    '[dante]', 'interface = 127.0.0.1', '[ravenna]', 'interface = 127.0.0.1', '[livewire]', 'interface = 127.0.0.1',
    '[nodes]', 'retry_seconds = 0', '',
  ].join('\n'),
);
const serviceLog = fs.openSync(path.join(artifacts, 'service-stdout.log'), 'w');
const svc = spawn(args.service, [], {
  env: { ...process.env, PROGRAMDATA: tmp },
  stdio: ['ignore', serviceLog, serviceLog],
});
let svcExited = false;
svc.on('exit', () => (svcExited = true));
const base = `http://127.0.0.1:${port}`;
const remoteBase = `http://${REMOTE_IP}:${port}`;

let browser;
try {
  await waitFor(async () => !svcExited && (await fetch(`${base}/health`)).ok, HANG_MS, 'the service');

  // --- embedded assets over real HTTP ---------------------------------------------------------
  for (const p of ['/', '/settings', '/a.b/c']) {
    const r = await fetch(base + p);
    const body = await r.text();
    check(`GET ${p} gives the start page with no-cache`, r.status === 200 && r.headers.get('cache-control') === 'no-cache' && body.includes('<div id="app"></div>'));
  }
  check('GET /favicon.ico is 404', (await fetch(`${base}/favicon.ico`)).status === 404);
  const page0 = await (await fetch(base + '/')).text();
  const jsPath = /src="\.\/(assets\/index-[\w-]+\.js)"/.exec(page0)?.[1];
  const cssPath = /href="\.\/(assets\/index-[\w-]+\.css)"/.exec(page0)?.[1];
  const jsRes = await fetch(`${base}/${jsPath}?v=1`);
  check('bundle with ?v=1 is immutable', jsRes.status === 200 && jsRes.headers.get('cache-control') === 'public, max-age=31536000, immutable');
  const jsBytes = Buffer.from(await jsRes.arrayBuffer());
  const cssBytes = Buffer.from(await (await fetch(`${base}/${cssPath}`)).arrayBuffer());
  for (const l of ['de', 'en', 'es', 'fr', 'it', 'nl', 'pt']) {
    const r = await fetch(`${base}/manual/user_manual_${l}.html`);
    check(`manual ${l}`, r.status === 200 && r.headers.get('cache-control') === 'no-cache' && (await r.text()).includes(`<html lang="${l}">`));
  }
  const gz = zlib.gzipSync(jsBytes, { level: 9 }).length + zlib.gzipSync(cssBytes, { level: 9 }).length;
  results.push(`INFO gzip size of JS+CSS: ${(gz / 1024).toFixed(1)} KB (JS ${jsBytes.length} B, CSS ${cssBytes.length} B raw)`);
  console.log(results.at(-1));
  check('gzip JS+CSS under 250 KB', gz < 250 * 1024);

  // --- the app in Chromium -------------------------------------------------------------------
  browser = await launchChromium(chromium, {
    executablePath: args.chromium || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  }, artifacts);
  const ctx = await browser.newContext({ locale: 'en-US', viewport: { width: 1400, height: 900 } });
  ctx.setDefaultTimeout(HANG_MS);
  const page = await ctx.newPage();
  followRestCalls(page);
  const consoleErrors = [];
  page.on('console', (m) => m.type() === 'error' && consoleErrors.push(m.text()));
  page.on('pageerror', (e) => consoleErrors.push(String(e)));
  // Closing a changed form asks "Discard the unsaved changes?": yes, here.
  const acceptQuestions = (d) => d.accept();
  page.on('dialog', acceptQuestions);
  await page.goto(base + '/');
  await page.waitForSelector('.sidenav');
  check('app loads', true);
  await step('live connection opens', () => waitForLiveOpen(page));
  await screenshot(page, { path: path.join(artifacts, '01-nodes-empty.png') });

  // Add a File node through the form; its state must change live.
  await page.click('[data-testid=node-add]');
  await page.selectOption('[data-testid=node-form] select[name=type]', 'file');
  await page.fill('[data-testid=node-form] input[name=name]', 'E2E file');
  await page.fill('[data-testid=node-form] input[name=ip]', 'e2e.txt');
  await screenshot(page, { path: path.join(artifacts, '02-node-form.png') });
  await page.click('[data-testid=node-form] button[type=submit]');
  const row = page.locator('[data-testid=nodes-table] tr', { hasText: 'E2E file' });
  await row.waitFor();
  const states = new Set();
  await step('node added through the form reaches "connected" live', () =>
    waitFor(async () => {
      const s = (await row.locator('.badge').textContent())?.trim();
      if (s) states.add(s);
      return s === 'connected';
    }, HANG_MS, `the File node to connect (seen: ${[...states].join(', ')})`));
  await screenshot(page, { path: path.join(artifacts, '03-nodes.png') });
  await row.locator('button', { hasText: 'Parameter tree' }).click();
  await page.waitForSelector('[data-testid=tree] .tree-root > li');
  await appSettled(page);
  await screenshot(page, { path: path.join(artifacts, '04-tree.png') });
  await page.keyboard.press('Escape');

  // The D&R console kinds offer the USB devices the service sees; hidapi finds none here.
  await page.click('[data-testid=node-add]');
  const nodeForm = page.locator('[data-testid=node-form]');
  await nodeForm.locator('select[name=type]').selectOption('dr-airence');
  await step('USB console picker says when no console is attached', () =>
    nodeForm.locator('[data-testid=usb-picker-note]', { hasText: 'No D&R USB device found.' }).waitFor({ timeout: HANG_MS }));
  // The list a service with an Airlite attached gives: picking it fills the device field.
  const airliteList = { ok: true, devices: [{ serial: 'AL-42', name: 'D&R Airlite', usb: '03EB:2FE4' }], others: [] };
  await page.route('**/api/airlite/devices', (route) => route.fulfill({ contentType: 'application/json', body: JSON.stringify(airliteList) }));
  await nodeForm.locator('select[name=type]').selectOption('dr-airlite');
  const usbSelect = nodeForm.locator('select[name=usb-device]');
  await step('picking a listed console fills the device field', async () => {
    await waitFor(async () => (await usbSelect.locator('option').count()) === 2, HANG_MS, 'the device list');
    await usbSelect.selectOption('AL-42');
    await waitFor(async () => (await nodeForm.locator('input[name=ip]').inputValue()) === 'AL-42', HANG_MS, 'the device field');
  });
  await screenshot(page, { path: path.join(artifacts, '06-usb-picker.png') });
  await nodeForm.locator('input[name=name]').fill('E2E Airlite');
  await nodeForm.locator('button[type=submit]').click();
  const airliteRow = page.locator('[data-testid=nodes-table] tr', { hasText: 'E2E Airlite' });
  await step('console node saved with the picked device', async () => {
    await airliteRow.waitFor({ timeout: HANG_MS });
    if (!(await airliteRow.textContent()).includes('AL-42')) throw new Error('the device field is not shown in the row');
  });
  await page.unroute('**/api/airlite/devices');

  // The USB-MIDI kind offers the MIDI ports the service sees; this machine has no MIDI system.
  await page.click('[data-testid=node-add]');
  const midiForm = page.locator('[data-testid=node-form]');
  await midiForm.locator('select[name=type]').selectOption('usb-midi');
  await step('MIDI port picker says when MIDI cannot be used', () =>
    midiForm.locator('[data-testid=midi-picker-note]', { hasText: 'MIDI cannot be used on this machine.' }).waitFor({ timeout: HANG_MS }));
  const midiList = {
    ok: true,
    inputs: [{ index: 0, name: 'Midi Through:Midi Through Port-0 14:0' }, { index: 1, name: 'nanoKONTROL2:nanoKONTROL2 MIDI 1 28:0' }],
    outputs: [{ index: 0, name: 'Midi Through:Midi Through Port-0 14:0' }],
  };
  await page.route('**/api/midi/ports', (route) => route.fulfill({ contentType: 'application/json', body: JSON.stringify(midiList) }));
  await midiForm.locator('[data-testid=midi-picker] button').click();
  const midiSelect = midiForm.locator('select[name=midi-port]');
  await step('picking a listed MIDI port fills the device field', async () => {
    await waitFor(async () => (await midiSelect.locator('option').count()) === 4, HANG_MS, 'the MIDI port list');
    const groups = await midiSelect.locator('optgroup').evaluateAll((gs) => gs.map((g) => g.getAttribute('label')));
    if (groups.join('|') !== 'Inputs|Outputs') throw new Error(`unexpected groups: ${groups.join('|')}`);
    // The field takes the name without its ALSA client:port address, which changes on replugging.
    await midiSelect.selectOption({ label: 'nanoKONTROL2:nanoKONTROL2 MIDI 1 28:0' });
    await waitFor(async () => (await midiForm.locator('input[name=ip]').inputValue()) === 'nanoKONTROL2:nanoKONTROL2 MIDI 1', HANG_MS, 'the device field');
    if (await midiForm.locator('[data-testid=midi-picker-note]').count()) throw new Error('the note stays with ports listed');
  });
  await screenshot(page, { path: path.join(artifacts, '07-midi-picker.png') });
  await page.keyboard.press('Escape');
  await page.unroute('**/api/midi/ports');

  // Create a rule, fire it and see its sent value without reload.
  await page.click('a.nav-item[href="/points"]');
  await page.click('[data-testid=point-add]');
  const form = page.locator('[data-testid=point-form]');
  await form.locator('select[name=kind]').selectOption('rule');
  await form.locator('input[name=name]').fill('e2e-rule');
  await form.locator('input[name=protocol]').fill('e2e');
  await form.locator('input[name=ip]').fill('host');
  await form.locator('input[name=path]').fill('/in');
  await form.locator('input[name=destination]').fill('tvq://dummy');
  await form.locator('button[type=submit]').click();
  const ruleRow = page.locator('[data-testid=points-list] .vcells', { hasText: 'e2e-rule' });
  await ruleRow.waitFor({ timeout: HANG_MS });
  await ruleRow.click();
  const ed = page.locator('[data-testid=point-editor]');
  await ed.locator('select[name=mode]').selectOption('string');
  await ed.locator('textarea[name=code]').fill('v=${value}');
  await ed.locator('[data-testid=point-save]').click();
  await ed.locator('.notice-ok').waitFor();
  await ed.locator('input[placeholder="Value (optional)"]').fill('42');
  await ed.locator('[data-testid=point-fire]').click();
  await step('rule created, fired, sent value shown live', () =>
    waitFor(async () => (await ed.locator('[data-testid=editor-sent]').textContent())?.trim() === 'v=42', HANG_MS, 'the sent value'));
  await screenshot(page, { path: path.join(artifacts, '05-rule-editor.png') });
  await page.keyboard.press('Escape');

  for (const [i, p] of ['/points', '/scripts', '/variables', '/schedule', '/logs', '/config', '/security', '/update'].entries()) {
    await openScreen(page, p);
    await screenshot(page, { path: path.join(artifacts, `${String(10 + i)}-${p.slice(1)}.png`) });
  }
  check('no console errors', consoleErrors.length === 0, consoleErrors.join(' | '));
  page.off('dialog', acceptQuestions);
  await uxChecks({ page, base, step, artifacts, waitFor });
  await truthChecks({ page, base, step, artifacts, waitFor, note: (line) => {
    results.push(line);
    console.log(line);
  } });
  await saveChecks({ page, base, step, artifacts, waitFor });

  // --- 10,000 data points --------------------------------------------------------------------
  const N = 10000;
  await openScreen(page, '/points');
  const pointsBefore = await page.evaluate(() => [...document.querySelectorAll('.tab .count')].reduce((sum, c) => sum + Number(c.textContent), 0));
  const t0 = Date.now();
  // Seeded through one configuration import (append), which the service applies in one go.
  const report = await importStoreEntries(base, N).catch((e) => ({ error: String(e) }));
  check('10,000 store entries imported', report?.ok === true, JSON.stringify(report).slice(0, 300));
  results.push(`INFO seeded ${N} store entries in ${Date.now() - t0} ms`);
  console.log(results.at(-1));
  // The first render is measured against a settled service: the import's 10,000 updates to the
  // page already open (on the data point screen) are delivered first, as they would be long
  // before a user opens another page.
  await page.waitForFunction(
    (n) => [...document.querySelectorAll('.tab .count')].reduce((sum, c) => sum + Number(c.textContent), 0) >= n,
    pointsBefore + N,
    { timeout: HANG_MS },
  );
  const perf = await ctx.newPage();
  followRestCalls(perf);
  await perf.addInitScript(countWsMessages);
  // TVQ_E2E_TRACE=<file> keeps DevTools traces of the first render and of the load window.
  if (process.env.TVQ_E2E_TRACE) await browser.startTracing(perf, { path: process.env.TVQ_E2E_TRACE, screenshots: false });
  await perf.goto(`${base}/points`);
  await step('store snapshot with 10,000 entries arrives', () => perf.waitForFunction(
    (n) => performance.getEntriesByName('tvq-points-rendered').length > 0 && [...document.querySelectorAll('.tab .count')].some((c) => Number(c.textContent) >= n),
    N,
    { timeout: HANG_MS },
  ));
  // The app marks the moment the first filled list reached the screen.
  const marks = await perf.evaluate(() =>
    Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, Math.round(m.startTime)])),
  );
  const firstMs = marks['tvq-points-rendered'] ?? Infinity;
  if (process.env.TVQ_E2E_TRACE) await browser.stopTracing();
  const timings = await perf.evaluate(() =>
    performance.getEntriesByType('resource').map((e) => `${e.name.replace(location.origin, '')} ${Math.round(e.startTime)}-${Math.round(e.responseEnd)}`).join(', '),
  );
  results.push(`INFO resources: ${timings}`);
  console.log(results.at(-1));
  const tabMs = await perf.evaluate(async () => {
    const t = performance.now();
    [...document.querySelectorAll('.tab')].find((b) => b.textContent.startsWith('Store')).click();
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    return performance.now() - t;
  });
  const rows = await perf.locator('[data-testid=points-list] .vrow').count();
  results.push(`INFO data point screen with ${N} entries: first render ${firstMs} ms after navigation start (live connection open at ${marks['tvq-ws-open']} ms, snapshot in at ${marks['tvq-snapshot']} ms), store tab ${tabMs.toFixed(0)} ms, ${rows} rows in the DOM`);
  console.log(results.at(-1));
  check('data point screen renders the 10,000 entries', Number.isFinite(firstMs));
  check('list is virtualised', rows > 0 && rows < 200);
  await screenshot(perf, { path: path.join(artifacts, '20-points-10000.png') });

  // --- 1,000 datagrams/s ----------------------------------------------------------------------
  const traffic = await setupUdpTraffic(base, waitFor);
  const cdp = await ctx.newCDPSession(perf);
  await cdp.send('Performance.enable');
  const idle = await mainThreadBusy(cdp, perf, 2000);
  const RATE = 1000;
  const wsBefore = await perf.evaluate(() => window.__tvqWsMessages ?? 0);
  const sending = sendDatagrams(traffic.localPort, RATE, 10);
  // Measured once the traffic flows into the page: a thousand of its messages have arrived (each
  // datagram gives several).
  await perf.waitForFunction((n) => (window.__tvqWsMessages ?? 0) >= n, wsBefore + RATE, { timeout: HANG_MS, polling: 100 });
  if (process.env.TVQ_E2E_TRACE) await browser.startTracing(perf, { path: process.env.TVQ_E2E_TRACE + '.load.json', screenshots: false });
  const onPoints = await mainThreadBusy(cdp, perf, 3000);
  if (process.env.TVQ_E2E_TRACE) await browser.stopTracing();
  await perf.click('a.nav-item[href="/nodes"]');
  await perf.waitForSelector('[data-testid=nodes-table]');
  // The switch's own work (its REST calls, the first frames) is done before the screen is measured.
  await appSettled(perf);
  const onNodes = await mainThreadBusy(cdp, perf, 2000);
  // Time the app takes from the click to the drawn dialog, measured in the page.
  const addMs = await perf.evaluate(async () => {
    const t = performance.now();
    document.querySelector('[data-testid=node-add]').click();
    while (!document.querySelector('[role=dialog]')) await new Promise((r) => setTimeout(r, 5));
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    return Math.round(performance.now() - t);
  });
  await perf.keyboard.press('Escape');
  const sent = await sending;
  const pct = (x) => `${(x * 100).toFixed(1)} %`;
  results.push(`INFO idle: main thread busy ${pct(idle.busy)} (thread CPU ${pct(idle.cpu)}); ${RATE} datagrams/s (${sent} sent): main thread busy ${pct(onPoints.busy)} (script ${pct(onPoints.script)}, style and layout ${pct(onPoints.style)}, thread CPU ${pct(onPoints.cpu)}) on the data point screen with ${N} store entries, ${pct(onNodes.busy)} (thread CPU ${pct(onNodes.cpu)}) on the nodes screen; ${(onPoints.messages / (onPoints.seconds * RATE)).toFixed(2)} WebSocket messages per datagram; "Add node" opened in ${addMs} ms under load`);
  console.log(results.at(-1));
  check('main thread under 50 % busy at 1,000 datagrams/s on the data point screen', onPoints.busy < 0.5, pct(onPoints.busy));
  traffic.close();

  // --- a remote-looking client -------------------------------------------------------------
  const rctx = await browser.newContext({ locale: 'en-US' });
  rctx.setDefaultTimeout(HANG_MS);
  const rpage = await rctx.newPage();
  await rpage.goto(remoteBase + '/');
  await rpage.waitForSelector('[data-testid=closed]');
  check('remote client sees "remote access closed" while no password is set', true);
  const closedFindings = await axeViolations(rpage);
  check('axe-core: no serious or critical violation on the "remote access closed" page', closedFindings.length === 0, closedFindings.join(' | '));
  await screenshot(rpage, { path: path.join(artifacts, '30-remote-closed.png') });
  const setPw = await fetch(`${base}/api/password`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ password: 'e2e-secret' }) });
  check('password set from the machine itself', setPw.ok);
  await rpage.reload();
  await rpage.waitForSelector('[data-testid=login]');
  check('remote client sees the login page', true);
  const loginFindings = await axeViolations(rpage);
  check('axe-core: no serious or critical violation on the login page', loginFindings.length === 0, loginFindings.join(' | '));
  await screenshot(rpage, { path: path.join(artifacts, '31-remote-login.png') });
  await rpage.fill('[data-testid=login] input[type=password]', 'wrong');
  await rpage.click('[data-testid=login] button[type=submit]');
  await rpage.waitForSelector('[data-testid=login] .notice-error');
  await rpage.fill('[data-testid=login] input[type=password]', 'e2e-secret');
  await rpage.click('[data-testid=login] button[type=submit]');
  await rpage.waitForSelector('.sidenav');
  check('remote client logs in', true);
  await step('remote client gets the live connection', () => waitForLiveOpen(rpage));
} catch (e) {
  check('e2e run', false, e.stack || String(e));
} finally {
  await closeBrowser(browser);
  svc.kill('SIGTERM');
  await new Promise((r) => (svcExited ? r() : svc.once('exit', r)));
  const reports = sanitizerReports(path.join(artifacts, 'service-stdout.log'));
  check('the service reported no sanitizer finding', reports.length === 0, reports.join(' | '));
  fs.writeFileSync(path.join(artifacts, 'results.txt'), results.join('\n') + '\n');
  fs.rmSync(tmp, { recursive: true, force: true });
}
console.log(failures ? `${failures} check(s) failed` : 'all checks passed');
process.exit(failures ? 1 : 0);
