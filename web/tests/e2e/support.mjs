// Helpers shared by the browser tests and the drivers that run the service in a private network.
import { spawn, spawnSync } from 'node:child_process';
import dgram from 'node:dgram';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { screenshot } from './browser.mjs';

export const SKIP = 77;

// What a sanitizer build of the service writes when it finds something; a run of a sanitizer
// build fails on any of these in the service's output.
const SANITIZER_REPORTS = ['ERROR: AddressSanitizer', 'runtime error:', 'WARNING: ThreadSanitizer', 'ERROR: LeakSanitizer'];

// The first lines of the service's output (file) that report a sanitizer finding; empty when none.
export function sanitizerReports(file) {
  let text = '';
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch {
    return [];
  }
  return text.split('\n').filter((l) => SANITIZER_REPORTS.some((r) => l.includes(r))).slice(0, 3);
}

// --name value pairs of the command line.
export function parseArgs(argv = process.argv.slice(2)) {
  return Object.fromEntries(argv.reduce((acc, a, i, all) => (a.startsWith('--') ? [...acc, [a.slice(2), all[i + 1]]] : acc), []));
}

// Runs this script again inside a new network namespace (unshare -rn) after the setup commands,
// and exits with its status; returns only inside the namespace (marked by the environment variable).
export function reenterInNamespace(marker, setupCommands) {
  if (process.env[marker]) return;
  const setup = ['ip link set lo up', ...setupCommands].join(' && ');
  const r = spawnSync('unshare', ['-rn', 'sh', '-c', `${setup} && exec "$0" "$@"`, process.execPath, ...process.argv.slice(1)], {
    stdio: 'inherit',
    env: { ...process.env, [marker]: '1' },
  });
  if (r.error) {
    console.log(`SKIP: cannot create a network namespace (${r.error.message})`);
    process.exit(SKIP);
  }
  process.exit(r.status ?? 1);
}

// The commands that make a veth pair a <-> b with addresses net.1 and net.2 (/24).
export function vethPair(a, b, net24) {
  return [
    `ip link add ${a} type veth peer name ${b}`,
    `ip addr add ${net24}.1/24 dev ${a}`,
    `ip addr add ${net24}.2/24 dev ${b}`,
    `ip link set ${a} up`,
    `ip link set ${b} up`,
  ];
}

// The loopback ports a test hands to a server it starts lie below the range the kernel takes the
// local ports of outgoing connections from: a connection made meanwhile (by the test, a peer or
// the service itself) never holds one before its server binds it. Each process walks the range
// from a place of its own and never hands out one port twice.
function portsBelowEphemeral() {
  let low = 32768;
  try {
    low = Number(fs.readFileSync('/proc/sys/net/ipv4/ip_local_port_range', 'utf8').split(/\s+/)[0]) || low;
  } catch {
    // not Linux: the default range
  }
  const first = Math.max(1024, low - 12000);
  return low - first >= 1000 ? { first, count: low - first } : null;
}
const PORTS = portsBelowEphemeral();
let nextPort = PORTS ? PORTS.first + ((process.pid * 97) % PORTS.count) : 0;

function bindsAt(port, udp) {
  return new Promise((resolve) => {
    const s = udp ? dgram.createSocket('udp4') : net.createServer();
    s.once('error', () => resolve(false));
    const bound = () => (udp ? (s.close(), resolve(true)) : s.close(() => resolve(true)));
    if (udp) s.bind(port, '127.0.0.1', bound);
    else s.listen(port, '127.0.0.1', bound);
  });
}

// A loopback port (TCP, or UDP with `udp`) no socket holds now and no outgoing connection will take.
export async function freePort(udp = false) {
  if (!PORTS) {
    return new Promise((resolve, reject) => {
      const s = net.createServer();
      s.once('error', reject);
      s.listen(0, '127.0.0.1', () => {
        const p = s.address().port;
        s.close(() => resolve(p));
      });
    });
  }
  for (let tries = 0; tries < PORTS.count; tries++) {
    const port = nextPort;
    nextPort = PORTS.first + ((port + 1 - PORTS.first) % PORTS.count);
    if (await bindsAt(port, udp)) return port;
  }
  throw new Error('no free loopback port below the ephemeral range');
}

// The service of one browser test: a data root of its own in a fresh temporary folder, HTTP on
// loopback at a free port (plus `config`, further lines of its configuration file), its output
// in `<artifacts>/<name>-service-stdout.log`. stop() ends it and gives the sanitizer findings of
// its output; restart() ends it and starts it again on the same data.
export async function startService(name, executable, artifacts, config = []) {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), `tvq-e2e-${name}-`));
  const root = path.join(tmp, 'Kestrabond', 'Norvelcom', 'Tolvareen');
  fs.mkdirSync(path.join(root, 'config'), { recursive: true });
  const port = await freePort();
  fs.writeFileSync(path.join(root, 'config', 'tolvareen.cfg'), ['[http]', 'host = 127.0.0.1', `port = ${port}`, ...config, ''].join('\n'));
  const service = { tmp, root, port, base: `http://127.0.0.1:${port}`, exited: false, runs: 0 };
  let log;
  const run = () => {
    log = path.join(artifacts, `${name}${service.runs++ ? `-run${service.runs}` : ''}-service-stdout.log`);
    const out = fs.openSync(log, 'w');
    const proc = spawn(executable, [], { env: { ...process.env, PROGRAMDATA: tmp }, stdio: ['ignore', out, out] });
    service.proc = proc;
    service.exited = false;
    proc.on('exit', () => (service.exited = true));
  };
  run();
  service.stop = async () => {
    service.proc.kill('SIGTERM');
    await new Promise((r) => (service.exited ? r() : service.proc.once('exit', r)));
    return sanitizerReports(log);
  };
  // Stops it and starts it again on the same data root and port (its output in a log of its own);
  // gives the sanitizer findings of the run that ended.
  service.restart = async () => {
    const reports = await service.stop();
    run();
    return reports;
  };
  return service;
}

// A mosquitto broker of the test's own on `addresses` of the namespace's loopback, its
// configuration in `folder` (root there, so it keeps its user). With a `password` it takes only
// the user "tolvareen" (the MQTT node's) with that password. publish() sends a retained value.
export async function startBroker(folder, addresses = ['127.0.0.1'], password = '') {
  const port = await freePort();
  const conf = path.join(folder, 'mosquitto.conf');
  const passwords = path.join(folder, 'mosquitto.passwd');
  if (password) spawnSync('mosquitto_passwd', ['-b', '-c', passwords, 'tolvareen', password]);
  const access = password ? ['allow_anonymous false', `password_file ${passwords}`] : ['allow_anonymous true'];
  fs.writeFileSync(conf, [...addresses.map((a) => `listener ${port} ${a}`), 'persistence false', 'log_dest none', ...access, process.getuid() === 0 ? 'user root' : '', ''].join('\n'));
  const proc = spawn('mosquitto', ['-c', conf], { stdio: 'ignore' });
  const login = password ? ['-u', 'tolvareen', '-P', password] : [];
  const publish = (topic, payload) => spawnSync('mosquitto_pub', ['-h', '127.0.0.1', '-p', String(port), ...login, '-t', topic, '-m', payload, '-r']).status === 0;
  return { port, proc, publish };
}

// A wait for an event ends early when the event comes; only a hang reaches this bound, so a busy
// two-core machine never fails a check that a quiet one passes.
export const HANG_MS = 60_000;

export async function waitFor(fn, ms, what) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    try {
      if (await fn()) return true;
    } catch {
      /* not yet */
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timeout waiting for ${what}`);
}

// The REST calls a page has made that are not answered yet, and how many were answered; followed
// from the first call on.
const restCalls = new WeakMap();
export function followRestCalls(page) {
  let calls = restCalls.get(page);
  if (!calls) {
    calls = { open: new Set(), answered: 0 };
    const done = (r) => calls.open.delete(r) && calls.answered++;
    page.on('request', (r) => new URL(r.url()).pathname.startsWith('/api/') && calls.open.add(r));
    page.on('requestfinished', done);
    page.on('requestfailed', done);
    restCalls.set(page, calls);
  }
  return calls;
}

// Waits until every REST call the page made since followRestCalls is answered and the app has
// drawn what followed (two frames, then the effects those frames scheduled, with no call made or
// answered meanwhile): what a screenshot or a look at the layout needs, without guessing a time.
export async function appSettled(page) {
  const calls = followRestCalls(page);
  const frames = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 0)))));
  let last = '';
  try {
    await waitFor(async () => {
      last = `open: ${[...calls.open].map((r) => r.url()).join(', ') || 'none'}; ${calls.answered} answered`;
      if (calls.open.size) return false;
      const answered = calls.answered;
      await frames();
      return calls.open.size === 0 && calls.answered === answered;
    }, HANG_MS, 'the REST calls of the page to be answered');
  } catch (e) {
    throw new Error(`${e.message} (${last})`);
  }
}

// Waits until the app marks the screen `href` current in its navigation, then until it has settled.
export async function screenShown(page, href) {
  await page.locator(`nav a[aria-current=page][href="${href}"]`).waitFor({ state: 'attached', timeout: HANG_MS });
  await appSettled(page);
}

// Opens a screen through the navigation and waits until it is shown and settled.
export async function openScreen(page, href) {
  followRestCalls(page);
  await page.click(`a.nav-item[href="${href}"]`);
  await screenShown(page, href);
}

// PASS/FAIL lines and their count.
export class Checks {
  passed = 0;
  failures = 0;
  check(name, ok, detail = '') {
    console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ` — ${detail}` : ''}`);
    if (ok) this.passed++;
    else this.failures++;
  }
  async step(name, fn) {
    try {
      await fn();
      this.check(name, true);
    } catch (e) {
      this.check(name, false, String(e?.message ?? e).split('\n')[0]);
    }
  }
  finish() {
    console.log(`${this.passed} passed, ${this.failures} failed`);
    process.exit(this.failures ? 1 : 0);
  }
}

// Steps whose failure leaves a screenshot of the step's page (`<prefix>-fail-<n>.png`), and
// screenshots named alike, in `artifacts`.
export function stepsWithShots(checks, artifacts, prefix) {
  const shot = (page, name) => screenshot(page, { path: path.join(artifacts, `${prefix}-${name}.png`) }).catch(() => undefined);
  const step = (name, page, fn) =>
    checks.step(name, async () => {
      try {
        await fn();
      } catch (e) {
        await shot(page, `fail-${checks.failures + 1}`);
        throw e;
      }
    });
  return { shot, step };
}

// Chromium as the tests launch it; `extra` adds flags.
export function chromiumArgs(extra = []) {
  return ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', ...extra];
}

// What a WebRTC peer on loopback needs.
export const WEBRTC_LOOPBACK = ['--allow-loopback-in-peer-connection', '--disable-features=WebRtcHideLocalIpsWithMdns', '--autoplay-policy=no-user-gesture-required'];

// Opens the app at `url` and waits until its live connection is open: the event a test needs, and
// no wait for the browser's load event, which a starved renderer on a busy machine may fire long
// after the app runs.
export function openApp(page, url, ms = HANG_MS) {
  return waitForLiveOpen(page, () => page.goto(url, { waitUntil: 'commit', timeout: ms }), ms);
}

// Waits until the page shows its live connection open, after `action` (a reload, say) if given.
// A timeout says what the indicator showed, whether the page ever got the socket's open, and the
// page's console messages meanwhile, so a failure tells why.
export async function waitForLiveOpen(page, action = null, ms = HANG_MS) {
  const messages = [];
  const onConsole = (m) => messages.push(`${m.type()}: ${m.text()}`);
  const onError = (e) => messages.push(`pageerror: ${e?.message ?? e}`);
  page.on('console', onConsole);
  page.on('pageerror', onError);
  const began = Date.now();
  try {
    if (action) await action();
    await page.waitForSelector('[data-testid=conn][data-state=open]', { timeout: ms });
  } catch (e) {
    // When the test gave up and when the page could answer tell a page that did not run (a
    // starved or blocked renderer) from a service that did not answer.
    const gaveUp = Date.now() - began;
    const shown = await page
      .evaluate(() => {
        const el = document.querySelector('[data-testid=conn]');
        const at = (name) => performance.getEntriesByName(name).map((m) => Math.round(m.startTime)).join(', ') || 'never';
        return `${el ? `"${el.getAttribute('data-state')}" (${el.textContent?.trim()})` : 'no indicator'}; socket connecting at ${at('tvq-ws-connect')} ms, open at ${at('tvq-ws-open')} ms, closed at ${at('tvq-ws-close')} ms; page visible: ${document.visibilityState}; page answered at ${Math.round(performance.now())} ms`;
      })
      .catch((err) => `unknown (${String(err?.message ?? err).split('\n')[0]})`);
    const said = messages.length ? messages.slice(-30).join(' | ') : 'none';
    throw new Error(`live connection not shown open within ${ms} ms (gave up after ${gaveUp} ms): indicator ${shown}; console: ${said} [${String(e?.message ?? e).split('\n')[0]}]`);
  } finally {
    page.off('console', onConsole);
    page.off('pageerror', onError);
  }
}

// Answers the app's own question dialog with the button `answer` ("cancel" for Cancel) once it is
// shown, and gives back its text and its answers' labels.
export async function answerQuestion(page, answer) {
  const dialog = page.locator('[data-testid=question]');
  await dialog.waitFor({ timeout: HANG_MS });
  const text = await dialog.locator('.modal-body p').allTextContents();
  const labels = await dialog.locator('[data-answer]').allTextContents();
  await dialog.locator(`[data-answer=${answer}]`).click();
  await dialog.waitFor({ state: 'detached', timeout: HANG_MS });
  return { text: text.join('\n'), labels };
}
