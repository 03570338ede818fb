// End-to-end test that every screen fits a phone (390 px) and a laptop (1280×800) in English and
// German: the document no wider than the window, every visible control whole (inside the window
// and not cut by a scrolling box around it), the lists' columns readable; and what Install now
// says on a service that has no desktop session, in both languages. One browser walks every
// screen of the navigation, and the editors that hold the widest rows, at both sizes: once on the
// service's own machine and once from another address, logged in (its top bar holds Log out).
// Runs inside a private network namespace (loopback only, plus a second address on it that counts
// as another machine), with a local HTTPS update server.
//
// usage: node fit.mjs --service <exe> --chromium <exe> --peer <https_peer.py> --artifacts <dir>
import { spawn, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { misfits } from './fitCheck.mjs';
import { rest } from './load.mjs';
import { Checks, chromiumArgs, followRestCalls, freePort, HANG_MS, openApp, openScreen, parseArgs, reenterInNamespace, sanitizerReports, screenShown, waitFor, waitForLiveOpen } from './support.mjs';
import { closeBrowser, launchChromium, screenshot } from './browser.mjs';

const args = parseArgs();
const REMOTE_IP = '10.77.0.1';
const PASSWORD = 'fit-secret';
reenterInNamespace('TVQ_E2E_NS', [`ip addr add ${REMOTE_IP}/32 dev lo`]);

const { chromium } = await import('playwright-core');
const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-fit'));
fs.mkdirSync(artifacts, { recursive: true });
const checks = new Checks();
const step = (...a) => checks.step(...a);

// --- the update server: a test CA, a certificate for 127.0.0.1, a manifest and an installer ------
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tvq-e2e-fit-'));
const certs = path.join(tmp, 'certs');
const docs = path.join(tmp, 'docs');
fs.mkdirSync(certs);
fs.mkdirSync(docs);
const openssl = (...a) => {
  const r = spawnSync('openssl', a, { cwd: certs, encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`openssl ${a[0]}: ${r.stderr}`);
};
openssl('req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-keyout', 'ca.key', '-out', 'ca.pem', '-days', '2', '-subj', '/CN=Fit test CA',
  '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign');
openssl('req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-keyout', 'srv.key', '-out', 'srv.csr', '-subj', '/CN=127.0.0.1');
fs.writeFileSync(path.join(certs, 'srv.ext'), 'subjectAltName=IP:127.0.0.1\n');
openssl('x509', '-req', '-in', 'srv.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-out', 'srv.pem', '-days', '2', '-extfile', 'srv.ext');
const installer = crypto.randomBytes(4096);
fs.writeFileSync(path.join(docs, 'installer.exe'), installer);
const updates = spawn('/usr/bin/python3', [args.peer, path.join(certs, 'srv.pem'), path.join(certs, 'srv.key'), docs], { stdio: ['pipe', 'pipe', 'inherit'] });
const updatePort = Number(await new Promise((resolve) => readline.createInterface({ input: updates.stdout }).once('line', resolve)));
const sha = crypto.createHash('sha256').update(installer).digest('hex');
fs.writeFileSync(path.join(docs, 'manifest.txt'), `35.1107\nhttps://127.0.0.1:${updatePort}/installer.exe\n${sha}\n`);

// --- the service -----------------------------------------------------------------------------------
const root = path.join(tmp, 'Kestrabond', 'Norvelcom', 'Tolvareen');
fs.mkdirSync(path.join(root, 'config'), { recursive: true });
const port = await freePort();
fs.writeFileSync(
  path.join(root, 'config', 'tolvareen.cfg'),
  ['[http]', 'host = 0.0.0.0', `port = ${port}`, '[dante]', 'interface = 127.0.0.1',
    '[update]', `manifest_url = https://127.0.0.1:${updatePort}/manifest.txt`, `ca_file = ${path.join(certs, 'ca.pem')}`, ''].join('\n'),
);
const serviceLog = fs.openSync(path.join(artifacts, 'fit-service-stdout.log'), 'w');
const svc = spawn(args.service, [], { env: { ...process.env, PROGRAMDATA: tmp }, stdio: ['ignore', serviceLog, serviceLog] });
let svcExited = false;
svc.on('exit', () => (svcExited = true));
const base = `http://127.0.0.1:${port}`;
const remoteBase = `http://${REMOTE_IP}:${port}`;
const api = (method, route, body) => rest(base, method, route, body);

// Extra states of a screen that hold its widest rows: opened, checked, closed again.
const EXTRAS = {
  '/nodes': [['the add-node dialog', async (page) => page.click('[data-testid=node-add]'), async (page) => page.keyboard.press('Escape')]],
  '/routing-groups': [['the group editor', async (page) => {
    await page.locator('[data-testid=groups] tr[data-group="Evening show"] button').click();
    await page.locator('[data-testid=group-editor] [data-testid=group-subs] tbody tr').first().waitFor({ timeout: HANG_MS });
  }, null]],
  // The destination select lists every node with its kind, and says of those that take no rule
  // writes why (the longest texts of the form in German).
  '/points': [['the rule editor', async (page) => {
    await page.locator('[data-testid=points-list] [role=row]', { hasText: 'Mic live to red light' }).click();
    await page.locator('[data-testid=point-editor] input[name=destinationPath]').waitFor({ timeout: HANG_MS });
  }, async (page) => page.keyboard.press('Escape')]],
  '/schedule': [['the task dialog', async (page) => page.click('[data-testid=task-new]'), async (page) => page.keyboard.press('Escape')]],
};

let browser;
try {
  await waitFor(async () => !svcExited && (await fetch(`${base}/health`)).ok, HANG_MS, 'the service');
  // Rows as a facility has them: names of a realistic length in every list.
  await api('POST', '/api/nodes', { type: 'casparcg', name: 'Playout server studio 2', ip: '127.0.0.1', port: await freePort() });
  await api('POST', '/api/store/rule', { name: 'Inline fader level to desk', protocol: 'e2e', ip: 'h', path: '/studio/fader/level', destination: 'lua:x = (tonumber(value) or 0) + 1' });
  // Nodes of the kinds with the longest names beside it, two of which take no rule writes.
  await api('POST', '/api/nodes', { type: 'mqtt', name: 'Secure broker (door) studio 2', ip: '127.0.0.1', port: await freePort() });
  const cues = await api('POST', '/api/nodes', { type: 'udp-generic', name: 'Playout cue sender studio 2', ip: '127.0.0.1', port: await freePort() });
  await api('POST', '/api/store/rule', { name: 'Mic live to red light', protocol: 'e2e', ip: 'h', path: '/studio/mic1/on', destination: `node://${cues.id}/UDP/send` });
  const group = await api('POST', '/api/routing-groups', {
    name: 'Evening show',
    subs: [
      { rxDevice: 'Stage-Box-Studio-2', rxChannel: 'Mic-in-01', txDevice: 'Main-Desk-Studio-2', txChannel: 'Aux-out-01' },
      { rxDevice: 'Stage-Box-Studio-2', rxChannel: 'Mic-in-02', txDevice: 'Main-Desk-Studio-2', txChannel: 'Aux-out-02' },
    ],
  });
  await api('POST', '/api/scheduled-tasks', { name: 'Evening show at six', cron: '0 18 * * 1-5', targetId: group.id });
  // Another machine may log in once a password is set (from this machine).
  await api('POST', '/api/password', { password: PASSWORD });

  // Walks every screen of the navigation, and the extra states, at a phone's and a laptop's size.
  const walk = async (page, who, lang, hrefs) => {
    for (const [width, height] of [[390, 844], [1280, 800]]) {
      await page.setViewportSize({ width, height });
      const size = `${width}×${height}`;
      const findings = [];
      const look = async (where, file) => {
        for (const f of await page.evaluate(misfits)) findings.push(`${where}: ${f}`);
        await screenshot(page, { path: path.join(artifacts, `fit-${who}-${lang}-${width}-${file}.png`) });
      };
      const go = async (href) => {
        // On a phone the navigation is a menu behind a button.
        if (await page.locator('[data-testid=menu-button]').isVisible()) await page.click('[data-testid=menu-button]');
        await page.click(`a.nav-item[href="${href}"]`);
        await screenShown(page, href);
      };
      if (width < 1000) {
        await page.click('[data-testid=menu-button]');
        await look('the open menu', 'menu');
        await page.click('[data-testid=menu-button]');
      }
      for (const href of hrefs) {
        await go(href);
        await look(href, href.slice(1));
        for (const [what, open, close] of EXTRAS[href] ?? []) {
          await open(page);
          await screenShown(page, href);
          await look(`${href}, ${what}`, `${href.slice(1)}-${what.replace(/\W+/g, '-')}`);
          if (close) await close(page);
        }
      }
      await step(`${who}, ${lang} at ${size}: every screen fits the window, no control is cut, no column head or name is cut short`, async () => {
        if (findings.length) throw new Error(findings.join(' | '));
      });
    }
  };

  browser = await launchChromium(chromium, { executablePath: args.chromium || '/usr/bin/chromium', args: chromiumArgs() }, artifacts);
  for (const lang of ['en', 'de']) {
    const ctx = await browser.newContext({ locale: lang === 'de' ? 'de-DE' : 'en-US', viewport: { width: 1280, height: 800 } });
    ctx.setDefaultTimeout(HANG_MS);
    const page = await ctx.newPage();
    followRestCalls(page);
    const pageErrors = [];
    page.on('pageerror', (e) => pageErrors.push(String(e)));
    page.on('dialog', (d) => void d.accept());
    await openApp(page, base + '/nodes');
    const hrefs = await page.locator('nav a.nav-item').evaluateAll((as) => as.map((a) => a.getAttribute('href')));

    // --- Install now ---------------------------------------------------------------------------
    await step(`${lang}: Install now says the installer was downloaded, checked and left for the administrator`, async () => {
      await openScreen(page, '/update');
      await page.locator('.screen button.primary').click();
      await page.locator('.screen button:not(.primary)', { hasText: lang === 'de' ? 'Jetzt installieren' : 'Install now' }).click();
      const result = page.locator('[data-testid=update-result]');
      await result.waitFor({ timeout: HANG_MS });
      const text = await result.textContent();
      const expected = lang === 'de' ? ['heruntergeladen', 'SHA-256-Prüfsumme geprüft', 'für den Administrator bereit'] : ['downloaded', 'SHA-256 checksum checked', 'left for the administrator'];
      if (expected.some((w) => !text.includes(w))) throw new Error(text);
      if (!(await result.getAttribute('class')).includes('notice-ok')) throw new Error('not shown as a result');
      if (await page.locator('[data-testid=update-error]').count()) throw new Error(`an error too: ${await page.locator('[data-testid=update-error]').textContent()}`);
      // The REST reply keeps the service's own text.
      const reply = await page.evaluate(async () => (await fetch('/api/update/run', { method: 'POST', body: '{}' })).json());
      if (!String(reply.error).startsWith('no interactive user session found')) throw new Error(JSON.stringify(reply));
      await screenshot(page, { path: path.join(artifacts, `fit-${lang}-install-now.png`) });
    });

    await step(`${lang}: a node that never connected says so in the user's language, the service's reason after it`, async () => {
      await openScreen(page, '/nodes');
      const row = page.locator('[data-testid=nodes-table] tr', { hasText: 'Playout server studio 2' });
      await row.locator('[data-testid=fail-reason]').waitFor({ timeout: HANG_MS });
      const headline = (await row.locator('[data-testid=fail-headline]').textContent()).trim();
      if (headline !== (lang === 'de' ? 'Noch nicht verbunden' : 'Not connected yet')) throw new Error(headline);
      // On a German screen the service's English reason is framed as its words, as on rules.
      const reason = (await row.locator('[data-testid=fail-reason]').textContent()).trim();
      if (lang === 'de' && !reason.startsWith('Meldung des Dienstes (englisch): „')) throw new Error(`reason: ${reason}`);
    });

    // --- every screen at both sizes, on the service's machine and from another one -------------
    await walk(page, 'local', lang, hrefs);
    await step(`${lang}: a browser on another machine logs in and sees Log out`, async () => {
      await page.goto(remoteBase + '/nodes');
      await page.fill('[data-testid=login] input[type=password]', PASSWORD);
      await page.click('[data-testid=login] button[type=submit]');
      await waitForLiveOpen(page);
      await page.locator('[data-testid=logout]').waitFor({ timeout: HANG_MS });
    });
    await walk(page, 'remote', lang, hrefs);
    checks.check(`${lang}: no page errors`, pageErrors.length === 0, pageErrors.join('; '));
    await ctx.close();
  }
} catch (e) {
  checks.check('fit e2e run', false, e.stack || String(e));
} finally {
  await closeBrowser(browser);
  svc.kill('SIGTERM');
  await new Promise((r) => (svcExited ? r() : svc.once('exit', r)));
  const reports = sanitizerReports(path.join(artifacts, 'fit-service-stdout.log'));
  checks.check('the service reported no sanitizer finding', reports.length === 0, reports.join(' | '));
  updates.stdin.end();
  updates.kill();
  fs.rmSync(tmp, { recursive: true, force: true });
}
checks.finish();
