// Live view benchmark: the data point screen with 10,000 entries while about 10,000 store
// updates a second arrive, in headless Chromium against the real service, inside a private
// network namespace (loopback only). Prints a table: first render, long tasks at load and
// during the run, the main thread's busy share, updates reaching the page, reconnects.
// With --profile <dir> it also writes Chromium CPU profiles of the load and of the run there
// and prints the functions that took the most time on the main thread.
//
// usage: node run.mjs --service <exe> --chromium <exe> --web <web dir> [--seconds 600]
//        [--entries 10000] [--datagrams 4000] [--cpus 0] [--profile <dir>] [--markdown RESULTS.md]
// --cpus pins Chromium to those cores (taskset list), to see the page with scarce CPU.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { countWsMessages, importStoreEntries, mainThreadBusy, sendDatagrams, setupUdpTraffic } from '../../web/tests/e2e/load.mjs';
import { chromiumArgs, freePort, parseArgs, reenterInNamespace, waitFor } from '../../web/tests/e2e/support.mjs';
import { closeBrowser, launchChromium } from '../../web/tests/e2e/browser.mjs';

const args = parseArgs();
reenterInNamespace('TVQ_BENCH_NS', []);

const { chromium } = createRequire(path.join(path.resolve(args.web), 'package.json'))('playwright-core');
const SECONDS = Number(args.seconds || 600);
const N = Number(args.entries || 10000);
const RATE = Number(args.datagrams || 4000);
const profileDir = args.profile ? path.resolve(args.profile) : null;
if (profileDir) fs.mkdirSync(profileDir, { recursive: true });

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tvq-bench-live-'));
const root = path.join(tmp, 'Kestrabond', 'Norvelcom', 'Tolvareen');
fs.mkdirSync(path.join(root, 'config'), { recursive: true });
const port = await freePort();
fs.writeFileSync(path.join(root, 'config', 'tolvareen.cfg'), ['[http]', 'host = 127.0.0.1', `port = ${port}`, '[nodes]', 'retry_seconds = 0', '[log]', 'level = warning', ''].join('\n'));
const svc = spawn(args.service, [], { env: { ...process.env, PROGRAMDATA: tmp }, stdio: 'ignore' });
const base = `http://127.0.0.1:${port}`;

// Long tasks as the page sees them, installed before the app.
const observeLongTasks = () => {
  window.__tvqTasks = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.__tvqTasks.push([Math.round(e.startTime), Math.round(e.duration)]);
  }).observe({ type: 'longtask', buffered: true });
};
const takeTasks = (page) => page.evaluate(() => window.__tvqTasks.splice(0));
// How many, the longest, and each as duration@start (ms after navigation) when there are few.
const taskSummary = (tasks) =>
  tasks.length ? `${tasks.length}, longest ${Math.max(...tasks.map((t) => t[1]))} ms${tasks.length <= 12 ? ` (${tasks.map(([at, ms]) => `${ms}@${at}`).join(' ')})` : ''}` : '0';

// The functions with the most self time in a CPU profile (main thread), in ms.
function topFunctions(profile, count = 12) {
  const dt = new Map();
  const { samples, timeDeltas, nodes } = profile;
  const byId = new Map(nodes.map((n) => [n.id, n]));
  for (let i = 0; i < samples.length; i++) dt.set(samples[i], (dt.get(samples[i]) ?? 0) + (timeDeltas[i] ?? 0) / 1000);
  const self = new Map();
  for (const [id, ms] of dt) {
    const f = byId.get(id).callFrame;
    if (f.functionName === '(idle)' || f.functionName === '(program)') continue;
    const key = `${f.functionName || '(anonymous)'} ${path.basename(f.url || '')}:${f.lineNumber + 1}:${f.columnNumber + 1}`;
    self.set(key, (self.get(key) ?? 0) + ms);
  }
  return [...self].sort((a, b) => b[1] - a[1]).slice(0, count);
}

async function profiled(cdp, name, fn) {
  if (!profileDir) return fn();
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 500 });
  await cdp.send('Profiler.start');
  const out = await fn();
  const { profile } = await cdp.send('Profiler.stop');
  fs.writeFileSync(path.join(profileDir, `${name}.cpuprofile`), JSON.stringify(profile));
  console.log(`\nmost self time, ${name}:`);
  for (const [f, ms] of topFunctions(profile)) console.log(`  ${ms.toFixed(0).padStart(7)} ms  ${f}`);
  return out;
}

const rows = [];
let browser;
try {
  await waitFor(async () => (await fetch(`${base}/health`)).ok, 60000, 'the service');
  await importStoreEntries(base, N);
  const traffic = await setupUdpTraffic(base, waitFor);

  let executablePath = args.chromium || '/usr/bin/chromium';
  if (args.cpus) {
    // Chromium and every process it starts on those cores only (affinity is inherited).
    const wrapper = path.join(tmp, 'chromium-pinned');
    fs.writeFileSync(wrapper, `#!/bin/sh\nexec taskset -c '${args.cpus.replace(/[^0-9,-]/g, '')}' '${executablePath}' "$@"\n`, { mode: 0o755 });
    executablePath = wrapper;
  }
  browser = await launchChromium(chromium, { executablePath, args: chromiumArgs() }, null);
  const ctx = await browser.newContext({ locale: 'en-US', viewport: { width: 1280, height: 900 } });
  const page = await ctx.newPage();
  await page.addInitScript(countWsMessages);
  await page.addInitScript(observeLongTasks);
  const cdp = await ctx.newCDPSession(page);
  await profiled(cdp, 'load', async () => {
    await page.goto(`${base}/points`);
    await page.waitForFunction((n) => performance.getEntriesByName('tvq-points-rendered').length > 0 && [...document.querySelectorAll('.tab .count')].some((c) => Number(c.textContent) >= n), N, { timeout: 120000 });
  });
  const marks = await page.evaluate(() => Object.fromEntries(['tvq-ws-open', 'tvq-snapshot', 'tvq-points-rendered'].map((m) => [m, Math.round(performance.getEntriesByName(m)[0]?.startTime ?? -1)])));
  rows.push(['socket open (ms after navigation)', marks['tvq-ws-open']]);
  rows.push(['store snapshot received (ms)', marks['tvq-snapshot']]);
  rows.push([`first render of ${N} entries (ms)`, marks['tvq-points-rendered']]);
  rows.push(['long tasks until then', taskSummary(await takeTasks(page))]);
  await page.locator('.tab', { hasText: 'Store' }).click();
  await page.waitForTimeout(1000);
  await takeTasks(page);

  await cdp.send('Performance.enable');
  const opens0 = await page.evaluate(() => performance.getEntriesByName('tvq-ws-open').length);
  const sending = sendDatagrams(traffic.localPort, RATE, SECONDS);
  const samples = await profiled(cdp, 'run', async () => {
    const out = [];
    const t0 = Date.now();
    while (Date.now() - t0 < SECONDS * 1000 - 12000) out.push(await mainThreadBusy(cdp, page, 10000));
    return out;
  });
  const sent = await sending;
  const opens = (await page.evaluate(() => performance.getEntriesByName('tvq-ws-open').length)) - opens0;
  const avg = (f) => samples.reduce((a, s) => a + f(s), 0) / Math.max(1, samples.length);
  const pct = (x) => `${(x * 100).toFixed(1)} %`;
  rows.push([`datagrams sent in ${SECONDS} s`, sent]);
  rows.push(['store updates reaching the page (/s)', Math.round(avg((s) => s.messages / s.seconds))]);
  rows.push(['main thread busy, average (10 s windows)', pct(avg((s) => s.busy))]);
  rows.push(['main thread busy, worst 10 s', pct(Math.max(0, ...samples.map((s) => s.busy)))]);
  rows.push(['main thread CPU time, average (busy is wall time)', pct(avg((s) => s.cpu))]);
  rows.push(['  of which script, average', pct(avg((s) => s.script))]);
  rows.push(['  of which style and layout, average', pct(avg((s) => s.style))]);
  rows.push(['long tasks during the run', taskSummary(await takeTasks(page))]);
  rows.push(['reconnects during the run', opens]);
  traffic.close();
} finally {
  await closeBrowser(browser);
  svc.kill('SIGTERM');
  await new Promise((r) => svc.once('exit', r));
  fs.rmSync(tmp, { recursive: true, force: true });
}

const load = os.loadavg().map((x) => x.toFixed(2)).join(' ');
const w = Math.max(...rows.map((r) => r[0].length));
const table = [`| measure | value |`, `|---|---|`, ...rows.map(([k, v]) => `| ${k} | ${v} |`)].join('\n');
console.log(`\nlive view, ${N} entries, ${RATE} datagrams/s, ${os.cpus().length} cores, load average ${load}${args.cpus ? `, Chromium on cores ${args.cpus}` : ''}`);
for (const [k, v] of rows) console.log(`  ${k.padEnd(w)}  ${v}`);
if (args.markdown) fs.appendFileSync(args.markdown, `\n### ${new Date().toISOString()} — ${N} entries, ${RATE} datagrams/s, load average ${load}${args.cpus ? `, Chromium on cores ${args.cpus}` : ''}\n\n${table}\n`);
