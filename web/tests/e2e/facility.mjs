// The syslog, discovery and Livewire screens in headless Chromium against the real service,
// with util-linux logger as the syslog sender and our SAP/Livewire peer (announcements and the
// Livewire routing protocol). Runs inside a private network namespace: loopback plus a veth
// pair that carries the multicast announcements, so nothing leaves the test.
//
// usage: node facility.mjs --service <exe> --chromium <exe> --peer <facility_peer.py> --artifacts <dir>
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { misfits } from './fitCheck.mjs';
import { freePort, HANG_MS, sanitizerReports } from './support.mjs';
import { closeBrowser, launchChromium, screenshot } from './browser.mjs';

const SKIP = 77;
const ADDR = '10.79.0.1';
// A link-local address the interface list leaves out, which can still be typed in.
const LINK_LOCAL = '169.254.7.1';
// An address no interface of the namespace has.
const REFUSED = '10.79.9.9';
const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => (a.startsWith('--') ? [...acc, [a.slice(2), all[i + 1]]] : acc), []),
);

if (!process.env.TVQ_E2E_NS) {
  const setup = [
    'ip link set lo up',
    'ip link add tvq-disc-e2ea type veth peer name tvq-disc-e2eb',
    `ip addr add ${ADDR}/24 dev tvq-disc-e2ea`,
    'ip link set tvq-disc-e2ea up',
    'ip link set tvq-disc-e2eb up',
    `ip addr add ${LINK_LOCAL}/16 dev tvq-disc-e2eb`,
    'ip route add 224.0.0.0/4 dev tvq-disc-e2ea',
  ].join(' && ');
  const r = spawnSync('unshare', ['-rn', 'sh', '-c', `${setup} && exec "$0" "$@"`, process.execPath, ...process.argv.slice(1)], {
    stdio: 'inherit',
    env: { ...process.env, TVQ_E2E_NS: '1' },
  });
  if (r.error || r.status === 2) {
    console.log(`SKIP: cannot create a network namespace (${r.error ? r.error.message : 'setup failed'})`);
    process.exit(SKIP);
  }
  process.exit(r.status ?? 1);
}

const { chromium } = await import('playwright-core');
const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-facility'));
fs.mkdirSync(artifacts, { recursive: true });

async function waitFor(fn, ms, what) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    try {
      if (await fn()) return;
    } catch {
      // not yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timeout waiting for ${what}`);
}

// The peer: command lines in, event lines out.
const peer = spawn('/usr/bin/python3', [args.peer, '--netns', '/proc/self/ns/net', '--addr', ADDR, '--iface', 'tvq-disc-e2ea'], {
  stdio: ['pipe', 'pipe', 'inherit'],
});
const peerLines = [];
readline.createInterface({ input: peer.stdout }).on('line', (l) => peerLines.push(l));
const send = (cmd) => peer.stdin.write(cmd + '\n');
const peerSaw = (prefix) => peerLines.some((l) => l.startsWith(prefix));

// Whether a socket of this network namespace has joined the multicast `group` on `device`, as the
// kernel lists it (the address as one hexadecimal word, last byte first).
function joinedGroup(group, device) {
  const word = group.split('.').reverse().map((b) => Number(b).toString(16).padStart(2, '0')).join('').toUpperCase();
  let on = '';
  for (const line of fs.readFileSync('/proc/net/igmp', 'utf8').split('\n').slice(1)) {
    if (/^\d/.test(line)) on = line.split(/[\s:]+/)[1]; // a long name runs into its colon
    else if (on === device && line.trim().split(/\s+/)[0] === word) return true;
  }
  return false;
}

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tvq-e2e-facility-'));
const root = path.join(tmp, 'Kestrabond', 'Norvelcom', 'Tolvareen');
fs.mkdirSync(path.join(root, 'config'), { recursive: true });
const port = await freePort();
const syslogPort = await freePort(true);
fs.writeFileSync(
  path.join(root, 'config', 'tolvareen.cfg'),
  ['[http]', 'host = 127.0.0.1', `port = ${port}`, '[syslog]', `port = ${syslogPort}`, 'maxEntries = 50', '[livewire]', 'password = e2e-pw', ''].join('\n'),
);
const serviceLogPath = path.join(artifacts, 'service-stdout.log');
const serviceLog = fs.openSync(serviceLogPath, 'w');
const svc = spawn(args.service, [], { env: { ...process.env, PROGRAMDATA: tmp }, stdio: ['ignore', serviceLog, serviceLog] });
const base = `http://127.0.0.1:${port}`;

const results = [];
function check(name, ok, detail = '') {
  results.push(ok);
  console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
}

let browser;
try {
  await waitFor(() => peerSaw('READY'), HANG_MS, 'the peer');
  await waitFor(async () => (await fetch(`${base}/health`)).ok, HANG_MS, 'the service');
  browser = await launchChromium(chromium, {
    executablePath: args.chromium || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  }, artifacts);
  const page = await (await browser.newContext({ locale: 'en-US', viewport: { width: 1400, height: 900 } })).newPage();
  page.setDefaultTimeout(HANG_MS);

  // Syslog: the switch, the port, a live alert stored as "emerg", filters, markup shown as text.
  await page.goto(base + '/syslog');
  await page.locator('[data-testid=syslog-port]', { hasText: String(syslogPort) }).waitFor();
  check('the syslog switch says it is off while off', (await page.locator('[data-testid=syslog-state]').textContent()) === 'Not receiving');
  await page.locator('label.switch', { has: page.locator('[data-testid=syslog-enabled]') }).click();
  await waitFor(async () => (await (await fetch(`${base}/api/syslog/enabled`)).json()).enabled, HANG_MS, 'syslog on');
  // The page shows the switch on once its own request is answered, which may come after the service took it.
  await page.locator('[data-testid=syslog-state]', { hasText: /^Receiving$/ }).waitFor({ timeout: HANG_MS });
  check('syslog switch turns the receiver on', await page.locator('[data-testid=syslog-enabled]').isChecked());
  const logger = (prio, text) =>
    spawnSync('logger', ['-n', '127.0.0.1', '-P', String(syslogPort), '-d', '--rfc5424', '-p', prio, '-t', 'mixer', text]);
  logger('local0.alert', '<b>fader</b> alarm');
  logger('user.info', 'plain info');
  await page.locator('[data-testid=syslog-row]', { hasText: 'plain info' }).waitFor({ timeout: HANG_MS });
  const alertRow = page.locator('[data-testid=syslog-row]', { hasText: 'alarm' });
  check('logger alert shown live as emerg', (await alertRow.locator('[data-testid=syslog-severity-cell]').textContent()) === 'emerg');
  const msg = alertRow.locator('[data-testid=syslog-message]');
  check('the message keeps the host name it carries', (await alertRow.locator('[role=gridcell]').nth(3).textContent()) === os.hostname());
  check('syslog text is not markup', (await msg.textContent()) === '<b>fader</b> alarm' && (await msg.locator('b').count()) === 0);
  await page.selectOption('[data-testid=syslog-severity]', 'emerg');
  check('severity filter', (await page.locator('[data-testid=syslog-row]').count()) === 1);
  await page.selectOption('[data-testid=syslog-severity]', '');
  await page.selectOption('[data-testid=syslog-source]', '127.0.0.1');
  check('source filter by the real sender address', (await page.locator('[data-testid=syslog-row]').count()) === 2);
  await screenshot(page, { path: path.join(artifacts, 'syslog.png') });

  // Discovery: switches, live SAP summaries with channel counts, the interface choice.
  await page.goto(base + '/discovery');
  check(
    'the MDNS and DANTE switches, which show nothing here, cannot be switched and the screen says why',
    (await page.locator('[data-testid=discovery-mdns]').isDisabled()) && (await page.locator('[data-testid=discovery-dante]').isDisabled()) &&
      (await page.locator('[data-testid=discovery-silent]').textContent()).includes('Only SAP and Livewire'),
  );
  await page.locator('label.switch', { has: page.locator('[data-testid=discovery-sap]') }).click();
  await waitFor(async () => (await (await fetch(`${base}/api/discovery`)).json()).sap, HANG_MS, 'SAP on');
  await waitFor(() => joinedGroup('239.255.255.255', 'tvq-disc-e2ea'), HANG_MS, 'the SAP listener in its group');
  send('sap <i>Studio</i>_A 239.69.1.10 8');
  send('sap <i>Studio</i>_A 239.69.1.10 8 del typed');
  const newRow = page.locator('[data-testid=discovery-row]', { hasText: '[NEW]' });
  await newRow.waitFor({ timeout: HANG_MS });
  const summary = newRow.locator('[data-testid=discovery-summary]');
  check(
    'SAP announcement shown live',
    (await summary.textContent()) === '[NEW] <i>Studio</i> A → 239.69.1.10' && (await summary.locator('i').count()) === 0,
  );
  check('channel count', (await newRow.locator('[data-testid=discovery-channels]').textContent()) === '8');
  await page.locator('[data-testid=discovery-row]', { hasText: '[DEL]' }).waitFor({ timeout: HANG_MS });
  check('SAP deletion shown', true);
  const stored = await (await fetch(`${base}/api/discovery`)).json();
  check('SAP switch stored', stored.sap === true && stored.packets.length === 2);
  // The interfaces are read apart from the announcements: the list is waited for.
  await page.locator('[data-testid=discovery-interface] option', { hasText: ADDR }).first().waitFor({ state: 'attached', timeout: HANG_MS });
  const options = await page.locator('[data-testid=discovery-interface] option').allTextContents();
  check('interface choice lists the veth address', options.some((o) => o.includes(ADDR)), options.join(', '));
  check('interface choice leaves the link-local address out', !options.some((o) => o.includes(LINK_LOCAL)), options.join(', '));
  await page.selectOption('[data-testid=discovery-interface]', { index: options.length - 1 });
  await page.fill('[data-testid=discovery-interface-other]', LINK_LOCAL);
  const [linkLocalReply] = await Promise.all([
    page.waitForResponse((r) => r.url().endsWith('/api/discovery/interface')),
    page.click('[data-testid=discovery-interface-use]'),
  ]);
  const linkLocalBody = await linkLocalReply.json();
  check('a typed link-local address of this machine is taken', linkLocalBody.ok === true && linkLocalBody.ip === LINK_LOCAL, JSON.stringify(linkLocalBody));
  const [ifaceReply] = await Promise.all([
    page.waitForResponse((r) => r.url().endsWith('/api/discovery/interface')),
    page.selectOption('[data-testid=discovery-interface]', ADDR),
  ]);
  const ifaceBody = await ifaceReply.json();
  check('interface change restarts the controllers', ifaceBody.ok === true && ifaceBody.ip === ADDR && !ifaceBody.warnings, JSON.stringify(ifaceBody));
  const nicsNow = await (await fetch(`${base}/api/nics`)).json();
  check('the chosen interface is the current one', nicsNow.current === ADDR, JSON.stringify(nicsNow));
  await page.reload();
  await waitFor(
    async () => (await page.locator('[data-testid=discovery-interface]').inputValue()) === ADDR,
    HANG_MS,
    'the chosen interface shown after a reload',
  );
  check('interface choice shown after a reload', true);
  // An address this machine does not have is refused: the reason is shown, and the picker shows
  // the address the service still uses, not the refused one.
  const refusedOptions = await page.locator('[data-testid=discovery-interface] option').count();
  await page.selectOption('[data-testid=discovery-interface]', { index: refusedOptions - 1 });
  await page.fill('[data-testid=discovery-interface-other]', REFUSED);
  const [refusedReply] = await Promise.all([
    page.waitForResponse((r) => r.url().endsWith('/api/discovery/interface')),
    page.click('[data-testid=discovery-interface-use]'),
  ]);
  check('an address of no interface is refused', refusedReply.status() === 400, String(refusedReply.status()));
  await page.locator('[data-testid=discovery-error]', { hasText: 'IPv4 address of one of this machine\'s network interfaces' }).waitFor({ timeout: HANG_MS });
  await waitFor(
    async () => (await page.locator('[data-testid=discovery-interface]').inputValue()) === ADDR,
    HANG_MS,
    'the picker back on the interface the service uses',
  );
  const pickerOptions = await page.locator('[data-testid=discovery-interface] option').allTextContents();
  check('the refused address is no choice of the picker', !pickerOptions.some((o) => o.includes(REFUSED)), pickerOptions.join(', '));
  check('the service kept its interface', (await (await fetch(`${base}/api/nics`)).json()).current === ADDR);
  await screenshot(page, { path: path.join(artifacts, 'discovery.png') });

  // Livewire: a device from its advertisement, its destinations over LWRP, route and unroute.
  send(`lwadv ${ADDR} Desk_<u>7</u> 3 2`);
  await page.goto(base + '/livewire');
  const deviceRow = page.locator('[data-testid=livewire-devices] tbody tr', { hasText: 'Desk <u>7</u>' });
  await deviceRow.waitFor({ timeout: HANG_MS });
  check('Livewire device from its advertisement', (await deviceRow.locator('u').count()) === 0);
  await page.locator('[data-testid=livewire-destinations] tbody tr', { hasText: 'Out 1' }).waitFor({ timeout: HANG_MS });
  check('LWRP destinations', (await page.locator('[data-testid=livewire-sources] tbody tr').count()) === 2);
  await page.fill('[data-testid=route-port]', '3');
  await page.fill('[data-testid=route-stream]', '239.192.1.5');
  await page.click('[data-testid=route-send]');
  await page.locator('[data-testid=route-result]', { hasText: 'Command sent.' }).waitFor({ timeout: HANG_MS });
  await waitFor(() => peerSaw('LWRP DST 3 ADDR:"rtp://239.192.1.5:5004"'), HANG_MS, 'the route command');
  check('route command with login', peerSaw('LWRP LOGIN e2e-pw'));
  await page.click('[data-testid=route-clear]');
  await waitFor(() => peerSaw('LWRP DST 3 ADDR:""'), HANG_MS, 'the unroute command');
  check('unroute command', true);
  await screenshot(page, { path: path.join(artifacts, 'livewire.png') });

  // The same screens with their rows, at a phone's and a laptop's size.
  for (const [width, height] of [[390, 844], [1280, 800]]) {
    await page.setViewportSize({ width, height });
    const found = [];
    for (const screen of ['/syslog', '/discovery', '/livewire']) {
      await page.goto(base + screen);
      await page.locator('[data-testid=conn][data-state=open]').waitFor({ timeout: HANG_MS });
      await page.locator('[data-testid=syslog-row], [data-testid=discovery-row], [data-testid=livewire-devices] tbody tr').first().waitFor({ timeout: HANG_MS });
      for (const f of await page.evaluate(misfits)) found.push(`${screen}: ${f}`);
      await screenshot(page, { path: path.join(artifacts, `fit-${width}${screen.replace('/', '-')}.png`) });
    }
    check(`at ${width}×${height} the syslog, discovery and Livewire screens fit, with no control cut`, found.length === 0, found.join(' | '));
  }
} catch (e) {
  check('facility screens', false, e && e.message ? e.message : String(e));
} finally {
  await closeBrowser(browser);
  svc.kill('SIGTERM');
  peer.stdin.end();
  peer.kill('SIGTERM');
  await new Promise((r) => (svc.exitCode !== null ? r() : svc.once('exit', r)));
  const reports = sanitizerReports(serviceLogPath);
  check('the service reported no sanitizer finding', reports.length === 0, reports.join(' | '));
  fs.rmSync(tmp, { recursive: true, force: true });
}
process.exit(results.length > 0 && results.every(Boolean) ? 0 : 1);
