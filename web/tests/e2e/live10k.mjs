// The live view under a heavy stream: about 10,000 store updates a second for a minute
// (TVQ_LIVE_SECONDS; bench/live-view holds it for ten) reach the data point screen with 10,000 entries. The connection must stay
// up the whole time (no reconnect, so no update is lost for good); the first render, the main
// thread's busy share and the longest task are reported as figures. Runs inside a private
// network namespace (loopback only).
//
// usage: node live10k.mjs --service <exe> --chromium <exe> --artifacts <dir>
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { countWsMessages, importStoreEntries, mainThreadBusy, sendDatagrams, setupUdpTraffic } from './load.mjs';
import { Checks, chromiumArgs, sanitizerReports, freePort, HANG_MS, parseArgs, reenterInNamespace, waitFor } from './support.mjs';
import { closeBrowser, launchChromium, screenshot } from './browser.mjs';

const args = parseArgs();
reenterInNamespace('TVQ_E2E_NS', []);

const { chromium } = await import('playwright-core');
const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-live10k'));
fs.mkdirSync(artifacts, { recursive: true });
const checks = new Checks();
const { check, step } = { check: checks.check.bind(checks), step: checks.step.bind(checks) };
const info = (line) => console.log(`INFO ${line}`);
const SECONDS = Number(process.env.TVQ_LIVE_SECONDS || 60);
// Each datagram changes four entries (subscription, store entry, the rule's value, its firing
// and its sent value); the service merges some of them, so this gives about 10,000 updates/s.
const RATE = Number(process.env.TVQ_LIVE_DATAGRAMS || 4000);
const N = 10000;

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tvq-e2e-live10k-'));
const root = path.join(tmp, 'Kestrabond', 'Norvelcom', 'Tolvareen');
fs.mkdirSync(path.join(root, 'config'), { recursive: true });
const port = await freePort();
fs.writeFileSync(path.join(root, 'config', 'tolvareen.cfg'), ['[http]', 'host = 127.0.0.1', `port = ${port}`, '[nodes]', 'retry_seconds = 0', '[log]', 'level = warning', ''].join('\n'));
const serviceLog = fs.openSync(path.join(artifacts, 'service-stdout.log'), 'w');
const svc = spawn(args.service, [], { env: { ...process.env, PROGRAMDATA: tmp }, stdio: ['ignore', serviceLog, serviceLog] });
let svcExited = false;
svc.on('exit', () => (svcExited = true));
const base = `http://127.0.0.1:${port}`;

// Installed before the app: long tasks and how often the live connection opened.
const observeLongTasks = () => {
  window.__tvqLongest = 0;
  window.__tvqLong = 0;
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) {
      window.__tvqLong++;
      window.__tvqLongest = Math.max(window.__tvqLongest, e.duration);
    }
  }).observe({ type: 'longtask', buffered: true });
};

let browser;
try {
  await waitFor(async () => !svcExited && (await fetch(`${base}/health`)).ok, HANG_MS, 'the service');
  const report = await importStoreEntries(base, N);
  check('10,000 store entries imported', report?.ok === true);
  const traffic = await setupUdpTraffic(base, waitFor);

  browser = await launchChromium(chromium, { executablePath: args.chromium || '/usr/bin/chromium', args: chromiumArgs() }, artifacts);
  const ctx = await browser.newContext({ locale: 'en-US', viewport: { width: 1280, height: 900 } });
  ctx.setDefaultTimeout(HANG_MS);
  const page = await ctx.newPage();
  await page.addInitScript(countWsMessages);
  await page.addInitScript(observeLongTasks);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(`${base}/points`);
  await step('the data point screen shows the 10,000 entries', () =>
    page.waitForFunction((n) => performance.getEntriesByName('tvq-points-rendered').length > 0 && [...document.querySelectorAll('.tab .count')].some((c) => Number(c.textContent) >= n), N, { timeout: 60000 }));
  const marks = await page.evaluate(() => ['tvq-ws-open', 'tvq-snapshot', 'tvq-points-rendered'].map((m) => Math.round(performance.getEntriesByName(m)[0]?.startTime ?? -1)));
  info(`first render of ${N} entries ${marks[2]} ms after navigation start (socket open at ${marks[0]} ms, store snapshot in at ${marks[1]} ms; load average ${os.loadavg()[0].toFixed(1)})`);
  await page.locator('.tab', { hasText: 'Store' }).click();

  const cdp = await ctx.newCDPSession(page);
  await cdp.send('Performance.enable');
  const opensBefore = await page.evaluate(() => performance.getEntriesByName('tvq-ws-open').length);
  const firstRenderTasks = await page.evaluate(() => ({ count: window.__tvqLong, longest: Math.round(window.__tvqLongest) }));
  info(`until then ${firstRenderTasks.count} long tasks, the longest ${firstRenderTasks.longest} ms (page load and first render)`);
  // Long tasks of the live run alone.
  await page.evaluate(() => {
    window.__tvqLong = 0;
    window.__tvqLongest = 0;
  });
  const sending = sendDatagrams(traffic.localPort, RATE, SECONDS);
  const samples = [];
  const t0 = Date.now();
  while (Date.now() - t0 < SECONDS * 1000 - 15000) {
    samples.push(await mainThreadBusy(cdp, page, 10000));
    const s = samples.at(-1);
    const state = await page.locator('[data-testid=conn]').getAttribute('data-state');
    info(`t=${Math.round((Date.now() - t0) / 1000)} s: ${Math.round(s.messages / s.seconds)} updates/s reached the page, main thread busy ${(s.busy * 100).toFixed(1)} %, connection ${state}`);
  }
  const sent = await sending;
  const opens = (await page.evaluate(() => performance.getEntriesByName('tvq-ws-open').length)) - opensBefore;
  const longTasks = await page.evaluate(() => ({ count: window.__tvqLong, longest: Math.round(window.__tvqLongest) }));
  const busy = samples.reduce((a, s) => a + s.busy, 0) / Math.max(1, samples.length);
  const maxBusy = Math.max(...samples.map((s) => s.busy));
  const rate = samples.reduce((a, s) => a + s.messages / s.seconds, 0) / Math.max(1, samples.length);
  info(`${sent} datagrams in ${SECONDS} s; ${Math.round(rate)} store updates/s reached the page on average; main thread busy ${(busy * 100).toFixed(1)} % on average, ${(maxBusy * 100).toFixed(1)} % at most (10 s windows); ${longTasks.count} long tasks, the longest ${longTasks.longest} ms`);
  check('the live connection stayed up the whole run (no reconnect)', opens === 0, `${opens} reconnects`);
  check('updates kept arriving', rate > 0);
  check('no page errors', errors.length === 0, errors.join(' | '));
  await screenshot(page, { path: path.join(artifacts, 'live10k.png') });
  traffic.close();
} catch (e) {
  check('live run', false, e.stack || String(e));
} finally {
  await closeBrowser(browser);
  svc.kill('SIGTERM');
  await new Promise((r) => (svcExited ? r() : svc.once('exit', r)));
  const reports = sanitizerReports(path.join(artifacts, 'service-stdout.log'));
  checks.check('the service reported no sanitizer finding', reports.length === 0, reports.join(' | '));
  fs.rmSync(tmp, { recursive: true, force: true });
}
checks.finish();
