// End-to-end test of the DHD level meters: a Control API fake pushes levels, the real
// service bridges them, and the level view in headless Chromium draws them. Runs inside
// a private network namespace (loopback only).
//
// usage: node levels.mjs --service <exe> --chromium <exe> --peer <dhd_peer.py> --artifacts <dir>
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { Checks, chromiumArgs, freePort, HANG_MS, openApp, parseArgs, reenterInNamespace, sanitizerReports, waitFor } from './support.mjs';
import { closeBrowser, launchChromium, screenshot } from './browser.mjs';

const args = parseArgs();
reenterInNamespace('TVQ_E2E_NS', []);

const { chromium } = await import('playwright-core');
const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-levels'));
fs.mkdirSync(artifacts, { recursive: true });
const checks = new Checks();
const check = checks.check.bind(checks);
const step = checks.step.bind(checks);

// --- the console fake ------------------------------------------------------------------------
const dhd = spawn('/usr/bin/python3', [args.peer, '0', 'tok-7'], { stdio: ['pipe', 'pipe', 'inherit'] });
const dhdLines = readline.createInterface({ input: dhd.stdout });
const dhdPort = await new Promise((resolve) => dhdLines.once('line', (l) => resolve(Number(l))));
const pushLevels = (levels) => dhd.stdin.write(`levels ${JSON.stringify(levels)}\n`);

// --- the service -------------------------------------------------------------------------------
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tvq-e2e-levels-'));
const root = path.join(tmp, 'Kestrabond', 'Norvelcom', 'Tolvareen');
fs.mkdirSync(path.join(root, 'config'), { recursive: true });
const port = await freePort();
fs.writeFileSync(path.join(root, 'config', 'tolvareen.cfg'), ['[http]', 'host = 127.0.0.1', `port = ${port}`, '[nodes]', 'retry_seconds = 1', ''].join('\n'));
const serviceLog = fs.openSync(path.join(artifacts, 'service-stdout.log'), 'w');
const svc = spawn(args.service, [], { env: { ...process.env, PROGRAMDATA: tmp }, stdio: ['ignore', serviceLog, serviceLog] });
let svcExited = false;
svc.on('exit', () => (svcExited = true));
const base = `http://127.0.0.1:${port}`;
const nodeBody = { type: 'dhd-api', name: 'Core A', ip: '127.0.0.1', port: dhdPort, password: 'tok-7' };

let browser;
try {
  await waitFor(async () => !svcExited && (await fetch(`${base}/health`)).ok, HANG_MS, 'the service');
  const added = await (await fetch(`${base}/api/nodes`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(nodeBody) })).json();
  const nodeId = added.id;
  check('DHD node added', typeof nodeId === 'string' && nodeId.length > 0);

  browser = await launchChromium(chromium, {
    executablePath: args.chromium || '/usr/bin/chromium',
    args: chromiumArgs(),
  }, artifacts);
  const page = await (await browser.newContext({ locale: 'en-US', viewport: { width: 1200, height: 900 } })).newPage();
  page.setDefaultTimeout(HANG_MS);
  const consoleErrors = [];
  page.on('pageerror', (e) => consoleErrors.push(String(e)));
  await openApp(page, base + '/');
  const row = page.locator(`[data-testid=nodes-table] tr[data-node-id="${nodeId}"]`);
  await step('the DHD node connects', () => waitFor(async () => (await row.locator('.badge').textContent())?.trim() === 'connected', HANG_MS, 'connected'));
  await step('the node form names the token', async () => {
    await row.locator('button', { hasText: 'Edit' }).click();
    await page.waitForSelector('[data-testid=node-form]');
    const label = await page.locator('[data-testid=node-form]').textContent();
    if (!label.includes('Access token (Control API)')) throw new Error('no token label');
    await page.keyboard.press('Escape');
  });

  await row.locator('[data-testid=node-levels]').click();
  const meter = (channel, side) => page.locator(`[data-testid=level-meters] [data-channel="${channel}"] [data-side="${side}"]`);
  const widthOf = async (channel, side, part) =>
    parseFloat((await meter(channel, side).locator(`.meter-${part}`).getAttribute('style')).match(/(?:width|left):\s*([\d.]+)%/)[1]);

  await step('the snapshot draws a row per channel in channel order', () =>
    waitFor(async () => {
      const channels = await page.locator('[data-testid=level-meters] .meter-row').evaluateAll((rows) => rows.map((r) => r.dataset.channel));
      return channels.join(',') === '1,2,10';
    }, HANG_MS, 'channels 1, 2, 10'));
  await step('channel names and dB values are shown', async () => {
    const text = await page.locator('[data-testid=level-meters] [data-channel="1"]').textContent();
    if (!text.includes('MIC 1') || !text.includes('-20.0')) throw new Error(text);
  });

  pushLevels({ 1: { _left: -6, _right: -30 } });
  await step('a push moves the bars', () => waitFor(async () => Math.abs((await widthOf(1, 'L', 'bar')) - 90) < 0.5 && Math.abs((await widthOf(1, 'R', 'bar')) - 50) < 0.5, HANG_MS, 'bars at 90% and 50%'));
  pushLevels({ 1: { _left: -40 } });
  await step('the peak holds while the level falls', () => waitFor(async () => Math.abs((await widthOf(1, 'L', 'bar')) - 33.3) < 0.5 && Math.abs((await widthOf(1, 'L', 'peak')) - 90) < 0.5, HANG_MS, 'bar 33% with peak at 90%'));
  await screenshot(page, { path: path.join(artifacts, 'levels.png') });
  await step('the peak falls back after its hold time', () =>
    // The peak is judged on each reading: lower levels keep coming until one arrives after the hold.
    waitFor(async () => {
      pushLevels({ 1: { _left: -45 } });
      return Math.abs((await widthOf(1, 'L', 'peak')) - 25) < 0.5;
    }, HANG_MS, 'peak at 25%'));

  // An edit replaces the node: the open view keeps receiving levels.
  const put = await fetch(`${base}/api/nodes/${nodeId}`, { method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ ...nodeBody, name: 'Core A2' }) });
  check('node replaced by an edit', put.ok);
  await step('levels continue from the replaced node', async () => {
    await waitFor(async () => {
      pushLevels({ 7: { _left: -12, _name: 'NEW' } });
      return (await page.locator('[data-testid=level-meters] [data-channel="7"]').count()) === 1;
    }, HANG_MS, 'channel 7');
  });
  check('no page errors', consoleErrors.length === 0, consoleErrors.join('; '));
} catch (e) {
  check('levels e2e run', false, e.stack || String(e));
} finally {
  await closeBrowser(browser);
  svc.kill('SIGTERM');
  await new Promise((r) => (svcExited ? r() : svc.once('exit', r)));
  const reports = sanitizerReports(path.join(artifacts, 'service-stdout.log'));
  checks.check('the service reported no sanitizer finding', reports.length === 0, reports.join(' | '));
  dhd.stdin.end();
  dhd.kill();
  fs.rmSync(tmp, { recursive: true, force: true });
}
checks.finish();
