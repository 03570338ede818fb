// The Ember+ node's tree in the app's tree browser, in headless Chromium, against a real
// Ember+ provider (node-emberplus from backend/tests/peers/emberplus). Runs inside a private
// network namespace with only loopback; the provider package is installed (npm ci from the
// committed lock file) before the namespace is entered.
//
// usage: node ember-tree.mjs --service <exe> --chromium <exe> --modules <dir> --artifacts <dir>
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import { freePort, HANG_MS, sanitizerReports, waitFor } from './support.mjs';
import { closeBrowser, launchChromium, screenshot } from './browser.mjs';

const SKIP = 77;
const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => (a.startsWith('--') ? [...acc, [a.slice(2), all[i + 1]]] : acc), []),
);
const here = path.dirname(fileURLToPath(import.meta.url));
const peer = path.resolve(here, '../../../backend/tests/peers/emberplus');
const modules = path.resolve(args.modules);

if (!process.env.TVQ_E2E_NS) {
  fs.mkdirSync(modules, { recursive: true });
  // As the whole-system tests install it: once per build tree, marked when whole, its log kept.
  const log = path.join(modules, 'npm-ci.log');
  const install = `test -f '${modules}/installed' || { cp '${peer}/package.json' '${peer}/package-lock.json' '${modules}/' && cd '${modules}' && npm ci --ignore-scripts --no-audit --no-fund >'${log}' 2>&1 && touch '${modules}/installed'; }`;
  const i = spawnSync('flock', [`${modules}.lock`, 'sh', '-c', install], { stdio: 'inherit' });
  if (i.status !== 0) {
    console.log(`FAIL: npm ci of the Ember+ provider failed: ${fs.existsSync(log) ? fs.readFileSync(log, 'utf8').slice(-3000) : 'no log'}`);
    process.exit(1);
  }
  const r = spawnSync('unshare', ['-rn', 'sh', '-c', 'ip link set lo up && exec "$0" "$@"', process.execPath, ...process.argv.slice(1)], {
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
const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-ember'));
fs.mkdirSync(artifacts, { recursive: true });

const providerPort = await freePort();
const provider = spawn(process.execPath, [path.join(peer, 'provider.js'), path.join(modules, 'node_modules'), '127.0.0.1', String(providerPort), path.join(peer, 'tree.json')], {
  stdio: ['pipe', 'pipe', 'inherit'],
});
const firstLine = await new Promise((resolve) => readline.createInterface({ input: provider.stdout }).once('line', resolve));

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tvq-e2e-ember-'));
const root = path.join(tmp, 'Kestrabond', 'Norvelcom', 'Tolvareen');
fs.mkdirSync(path.join(root, 'config'), { recursive: true });
const port = await freePort();
fs.writeFileSync(path.join(root, 'config', 'tolvareen.cfg'), ['[http]', 'host = 127.0.0.1', `port = ${port}`, ''].join('\n'));
const serviceLogPath = path.join(artifacts, 'service-stdout.log');
const serviceLog = fs.openSync(serviceLogPath, 'w');
const svc = spawn(args.service, [], { env: { ...process.env, PROGRAMDATA: tmp }, stdio: ['ignore', serviceLog, serviceLog] });
const base = `http://127.0.0.1:${port}`;

let browser;
let ok = false;
try {
  if (firstLine !== `listening ${providerPort}`) throw new Error(`provider did not start: ${firstLine}`);
  await waitFor(async () => (await fetch(`${base}/health`)).ok, HANG_MS, 'the service');
  const added = await (await fetch(`${base}/api/nodes`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ type: 'ember-plus', name: 'E2E desk', ip: '127.0.0.1', port: providerPort }),
  })).json();
  if (!added.id) throw new Error(`node not added: ${JSON.stringify(added)}`);

  browser = await launchChromium(chromium, {
    executablePath: args.chromium || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  }, artifacts);
  const page = await (await browser.newContext({ locale: 'en-US', viewport: { width: 1400, height: 900 } })).newPage();
  page.setDefaultTimeout(HANG_MS);
  await page.goto(base + '/');
  const row = page.locator('[data-testid=nodes-table] tr', { hasText: 'E2E desk' });
  await row.waitFor();
  await row.locator('button', { hasText: 'Parameter tree' }).click();
  const tree = page.locator('[data-testid=tree]');
  await tree.locator('.tree-root').waitFor();
  for (const folder of ['Console', 'Fader 1']) await tree.locator('button.tree-toggle', { hasText: folder }).first().click();
  const leaf = tree.locator('li.tree-leaf', { hasText: 'Name-With-Dashes' });
  await leaf.waitFor({ timeout: HANG_MS });
  const value = (await leaf.locator('.tree-value').textContent())?.trim();
  const title = await leaf.locator('.tree-name').getAttribute('title');
  await screenshot(page, { path: path.join(artifacts, 'ember-tree.png') });
  // The leaf is offered by its readable path, the form a rule's source or destination takes.
  ok = value === 'Mic 1' && title === '/Ember+/Console/Fader-1/Name-With-Dashes';
  console.log(`${ok ? 'PASS' : 'FAIL'} Ember+ tree in the tree browser: value ${value}, path ${title}`);
} catch (e) {
  console.log(`FAIL ${e && e.message ? e.message : e}`);
} finally {
  await closeBrowser(browser);
  svc.kill('SIGTERM');
  provider.kill('SIGKILL');
  await new Promise((r) => (svc.exitCode !== null ? r() : svc.once('exit', r)));
  const reports = sanitizerReports(serviceLogPath);
  if (reports.length) {
    console.log(`FAIL the service reported a sanitizer finding — ${reports.join(' | ')}`);
    ok = false;
  }
  fs.rmSync(tmp, { recursive: true, force: true });
}
process.exit(ok ? 0 : 1);
