// End-to-end test that a login ends everywhere at once and that an edit never drops a stored
// secret. Node forms: renaming an MQTT node whose broker (a real mosquitto) needs a password keeps
// it connected; renaming an HTTP node with a token, its next request to the device still carries
// the token; removing the password explicitly sends none; the list tells which nodes have one; a
// Remove in a form opened before another user set a new token asks, and the token stays.
// Remote windows (an address of the namespace that is not loopback, so it has to log in): a
// password change made elsewhere shows the login page within 10 s, without a click; with unsaved
// work the "Login ended" question comes instead, the work is kept and, once logged in again there,
// the keyboard goes on in the field the user was typing in; after a restart of the
// service the login page comes within 20 s; the admin who changes the password is told that this
// ends every remote login, theirs included. Two tabs of one browser share its login: Log out in
// either brings both to the login within 10 s, and neither gets live values any more.
//
// usage: node logins.mjs --service <exe> --chromium <exe> --artifacts <dir>
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { rest } from './load.mjs';
import { Checks, chromiumArgs, HANG_MS, openApp, parseArgs, reenterInNamespace, sanitizerReports, SKIP, startBroker, startService, stepsWithShots, waitFor, waitForLiveOpen } from './support.mjs';
import { closeBrowser, launchChromium } from './browser.mjs';

const REMOTE_IP = '10.77.0.1';
// The figures: the service ends the login's live connection at once, so only a hang
// reaches them.
const AFTER_PASSWORD_CHANGE_MS = 10_000;
const AFTER_RESTART_MS = 20_000;
const args = parseArgs();
if (spawnSync('sh', ['-c', 'command -v mosquitto && command -v mosquitto_passwd']).status !== 0) {
  console.log('SKIP: no mosquitto');
  process.exit(SKIP);
}
reenterInNamespace('TVQ_E2E_NS', [`ip addr add ${REMOTE_IP}/32 dev lo`]);

const { chromium } = await import('playwright-core');
const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-logins'));
fs.mkdirSync(artifacts, { recursive: true });
const checks = new Checks();

let service = await startService('logins', args.service, artifacts, ['host = 0.0.0.0']);
const { tmp, port, base } = service;
const remoteBase = `http://${REMOTE_IP}:${port}`;
const api = (method, route, body) => rest(base, method, route, body);

// A broker that takes only the user "tolvareen" with its password.
const MQTT_SECRET = 'broker-secret';
const { port: brokerPort, proc: broker } = await startBroker(tmp, ['127.0.0.1'], MQTT_SECRET);

// A web device that notes the Authorization header of every request.
const TOKEN = 'scene-token-42';
const seen = [];
const device = http.createServer((req, res) => {
  seen.push({ path: req.url, auth: req.headers.authorization ?? null });
  req.resume();
  res.end('ok');
});
await new Promise((r) => device.listen(0, '127.0.0.1', r));

const { shot, step } = stepsWithShots(checks, artifacts, 'logins');
const nodeNamed = async (name) => (await api('GET', '/api/nodes')).find((n) => n.name === name);
const connectedAs = (id, name) => async () => (await api('GET', '/api/nodes')).some((n) => n.id === id && n.name === name && n.state === 'connected');

// The body of the next PUT of a node the page sends.
function nextNodePut(page) {
  return page.waitForRequest((r) => r.method() === 'PUT' && r.url().includes('/api/nodes/'), { timeout: HANG_MS }).then((r) => JSON.parse(r.postData() || '{}'));
}

async function editNode(page, id) {
  await page.locator(`[data-testid=nodes-table] tr[data-node-id="${id}"]`).getByRole('button', { name: /^Edit / }).click();
  return page.locator('[data-testid=node-form]');
}

let browser;
try {
  await waitFor(async () => !service.exited && (await fetch(`${base}/health`)).ok, HANG_MS, 'the service');
  const mqtt = (await api('POST', '/api/nodes', { type: 'mqtt', name: 'Desk broker', ip: '127.0.0.1', port: brokerPort, password: MQTT_SECRET })).id;
  const web = (await api('POST', '/api/nodes', { type: 'http-rest', name: 'Scene server', ip: '127.0.0.1', port: device.address().port, password: TOKEN })).id;
  await waitFor(connectedAs(mqtt, 'Desk broker'), HANG_MS, 'the MQTT node connected with its password');
  await waitFor(connectedAs(web, 'Scene server'), HANG_MS, 'the HTTP node connected');

  browser = await launchChromium(chromium, { executablePath: args.chromium || '/usr/bin/chromium', args: chromiumArgs() }, artifacts);
  const local = await browser.newContext({ locale: 'en-US', viewport: { width: 1280, height: 800 } });
  local.setDefaultTimeout(HANG_MS);
  const page = await local.newPage();
  await openApp(page, base + '/nodes');

  // --- node secrets ----------------------------------------------------------------------------
  await step('the node list tells which nodes have a password stored, never the password', page, async () => {
    for (const id of [mqtt, web]) await page.locator(`tr[data-node-id="${id}"] [data-testid=node-has-secret]`).waitFor({ timeout: HANG_MS });
    const listed = JSON.stringify(await api('GET', '/api/nodes'));
    if (listed.includes(MQTT_SECRET) || listed.includes(TOKEN)) throw new Error('the list holds a secret');
  });

  await step('renaming an MQTT node whose broker needs a password keeps it connected', page, async () => {
    const form = await editNode(page, mqtt);
    const hint = await form.locator('[data-testid=node-secret] .field-hint').textContent();
    if (!/stored/.test(hint)) throw new Error(`the form says: ${hint}`);
    await form.locator('input[name=name]').fill('Desk broker 2');
    const put = nextNodePut(page);
    await form.locator('button[type=submit]').click();
    const body = await put;
    if ('password' in body) throw new Error(`the form sent a password: ${JSON.stringify(body)}`);
    await form.waitFor({ state: 'detached', timeout: HANG_MS });
    await waitFor(connectedAs(mqtt, 'Desk broker 2'), HANG_MS, 'the renamed MQTT node connected');
  });

  await step('renaming an HTTP node with a token: its next request still carries the token', page, async () => {
    const before = seen.length;
    const form = await editNode(page, web);
    await form.locator('input[name=name]').fill('Scene server 2');
    await form.locator('button[type=submit]').click();
    await form.waitFor({ state: 'detached', timeout: HANG_MS });
    await waitFor(connectedAs(web, 'Scene server 2'), HANG_MS, 'the renamed HTTP node connected');
    const next = seen.slice(before);
    if (!next.length || next.some((r) => r.auth !== `Bearer ${TOKEN}`)) throw new Error(`requests since: ${JSON.stringify(next)}`);
  });

  await step('a Remove in a form opened before another user set a new token asks; Take theirs keeps the new token', page, async () => {
    const form = await editNode(page, web);
    await form.locator('[data-testid=node-secret-remove]').click();
    // The other user types a new token and saves meanwhile.
    const before = seen.length;
    await api('PUT', `/api/nodes/${web}`, { name: 'Scene server 2', ip: '127.0.0.1', port: device.address().port, password: 'tok-789' });
    await waitFor(async () => seen.slice(before).some((r) => r.auth === 'Bearer tok-789'), HANG_MS, 'the device called with the new token');
    const puts = [];
    page.on('request', (r) => r.method() === 'PUT' && r.url().includes('/api/nodes/') && puts.push(r.postData()));
    await form.locator('button[type=submit]').click();
    const question = page.locator('[data-testid=stale-save]');
    await question.waitFor({ timeout: HANG_MS });
    await question.locator('[data-testid=stale-compare]').click();
    const secretRow = await question.locator('[data-testid=stale-diff] tr', { hasText: 'Token' }).textContent();
    if (!/saved since/.test(secretRow) || !/removed/.test(secretRow)) throw new Error(`compared: ${secretRow}`);
    await shot(page, 'token-asked');
    await question.locator('[data-testid=stale-theirs]').click();
    await form.locator('[data-testid=node-secret-removed]').waitFor({ state: 'detached', timeout: HANG_MS });
    await form.locator('button', { hasText: 'Cancel' }).click();
    await form.waitFor({ state: 'detached', timeout: HANG_MS });
    if (puts.length) throw new Error(`sent: ${puts.join(' | ')}`);
    if (!(await nodeNamed('Scene server 2')).hasPassword) throw new Error('the token is gone');
  });

  await step('removing the password explicitly sends none, and the device gets none', page, async () => {
    const form = await editNode(page, web);
    await form.locator('[data-testid=node-secret-remove]').click();
    await form.locator('[data-testid=node-secret-removed]').waitFor({ timeout: HANG_MS });
    const before = seen.length;
    const put = nextNodePut(page);
    await form.locator('button[type=submit]').click();
    const body = await put;
    if (body.password !== '') throw new Error(`sent: ${JSON.stringify(body)}`);
    await form.waitFor({ state: 'detached', timeout: HANG_MS });
    await waitFor(async () => seen.length > before && (await nodeNamed('Scene server 2')).state === 'connected', HANG_MS, 'the HTTP node connected again');
    const next = seen.slice(before);
    if (next.some((r) => r.auth !== null)) throw new Error(`requests since: ${JSON.stringify(next)}`);
    await page.locator(`tr[data-node-id="${web}"] [data-testid=node-has-secret]`).waitFor({ state: 'detached', timeout: HANG_MS });
  });

  // --- logins that end -------------------------------------------------------------------------
  let password = 'first-password';
  await api('POST', '/api/password', { password });
  const remoteCtx = await browser.newContext({ locale: 'en-US', viewport: { width: 1280, height: 800 } });
  remoteCtx.setDefaultTimeout(HANG_MS);
  const r = await remoteCtx.newPage();
  r.on('dialog', (d) => void d.accept());
  const login = async (where) => {
    await where.locator('input[type=password]').fill(password);
    await where.locator('button[type=submit]').click();
  };
  await r.goto(remoteBase + '/nodes');
  await login(r.locator('[data-testid=login]'));
  await waitForLiveOpen(r);

  await step('a remote window shows the login within 10 s of a password change made elsewhere, without a click', r, async () => {
    password = 'second-password';
    await api('POST', '/api/password', { password });
    await r.locator('[data-testid=login]').waitFor({ timeout: AFTER_PASSWORD_CHANGE_MS });
    const reason = await r.locator('[data-testid=login-ended-reason]').textContent();
    if (!/password was changed/.test(reason)) throw new Error(`the login page says: ${reason}`);
  });

  await step('with unsaved work the "Login ended" question comes instead, and the work is kept', r, async () => {
    await login(r.locator('[data-testid=login]'));
    await waitForLiveOpen(r);
    const form = await editNode(r, mqtt);
    await form.locator('input[name=name]').fill('Typed, not saved');
    password = 'third-password';
    await api('POST', '/api/password', { password });
    const dialog = r.locator('[data-testid=relogin]');
    await dialog.waitFor({ timeout: AFTER_PASSWORD_CHANGE_MS });
    await shot(r, 'relogin');
    if ((await form.locator('input[name=name]').inputValue()) !== 'Typed, not saved') throw new Error('the typed name is gone');
    // The very field the user was typing in stays: the form is not drawn anew by the login.
    await form.locator('input[name=name]').evaluate((el) => (el.dataset.typedIn = '1'));
    await login(dialog);
    await dialog.waitFor({ state: 'detached', timeout: HANG_MS });
    if ((await form.locator('input[name=name]').inputValue()) !== 'Typed, not saved') throw new Error('the typed name is gone after the login');
    // The keyboard goes on in the field the user was typing in, not on the page body.
    const focused = () =>
      r.evaluate(() => {
        const at = document.activeElement;
        if (!at || at === document.body) return 'the page body';
        if (at.getAttribute('name') === 'name' && at.closest('[data-testid=node-form]')) return at.dataset.typedIn ? 'the name field' : 'a name field drawn anew';
        return at.outerHTML.slice(0, 80);
      });
    await waitFor(async () => (await focused()) === 'the name field', HANG_MS, 'the keyboard back in the name field').catch(async (e) => {
      throw new Error(`${e.message}; it is on ${await focused()}`);
    });
    // Once the screen's live data is back, keys still go on in that field.
    await waitForLiveOpen(r);
    await r.keyboard.press('End');
    await r.keyboard.type(' more');
    if ((await form.locator('input[name=name]').inputValue()) !== 'Typed, not saved more') throw new Error(`keys typed after the login went elsewhere; the keyboard is on ${await focused()}`);
    await form.locator('button', { hasText: 'Cancel' }).click();
    await form.waitFor({ state: 'detached', timeout: HANG_MS });
  });

  await step('a remote window shows the login within 20 s of a service restart, without a click, and says the service restarted', r, async () => {
    const reports = await service.stop();
    if (reports.length) throw new Error(`sanitizer: ${reports.join(' | ')}`);
    const again = spawn(args.service, [], { env: { ...process.env, PROGRAMDATA: tmp }, stdio: ['ignore', fs.openSync(path.join(artifacts, 'logins-restarted-service-stdout.log'), 'w'), 'ignore'] });
    service = { proc: again, exited: false, stop: async () => {
      again.kill('SIGTERM');
      await new Promise((done) => (service.exited ? done() : again.once('exit', done)));
      return sanitizerReports(path.join(artifacts, 'logins-restarted-service-stdout.log'));
    } };
    again.on('exit', () => (service.exited = true));
    await waitFor(async () => !service.exited && (await fetch(`${base}/health`)).ok, HANG_MS, 'the restarted service');
    await r.locator('[data-testid=login]').waitFor({ timeout: AFTER_RESTART_MS });
    // Why comes from the service's refusal, whichever of the window's requests met it first.
    const reason = await r.locator('[data-testid=login-ended-reason]').textContent();
    if (!/the service was restarted\. Log in again/.test(reason)) throw new Error(`the login page says: ${reason}`);
  });

  await step('the remote admin who changes the password is told that every remote login ends, theirs included', r, async () => {
    await login(r.locator('[data-testid=login]'));
    await waitForLiveOpen(r);
    await r.click('a.nav-item[href="/security"]');
    const form = r.locator('form.card');
    const told = await form.locator('[data-testid=sec-ends-logins]').textContent();
    if (!/every browser on the network must log in again/.test(told)) throw new Error(`the screen says: ${told}`);
    await form.locator('input[autocomplete=current-password]').fill(password);
    password = 'fourth-password';
    await form.locator('input[autocomplete=new-password]').first().fill(password);
    await form.locator('input[autocomplete=new-password]').last().fill(password);
    await form.locator('button[type=submit]').click();
    await r.locator('[data-testid=login]').waitFor({ timeout: HANG_MS });
    const reason = await r.locator('[data-testid=login-ended-reason]').textContent();
    if (!/You changed the password/.test(reason)) throw new Error(`the login page says: ${reason}`);
  });

  await step('two tabs of one browser: Log out in either brings both to the login within 10 s, and neither gets live values', r, async () => {
    const ctx = await browser.newContext({ locale: 'en-US', viewport: { width: 1280, height: 800 } });
    ctx.setDefaultTimeout(HANG_MS);
    // How many live connections the tab opened, and how many of them are closed (the app marks both).
    const sockets = (p) => p.evaluate(() => ({ opened: performance.getEntriesByName('tvq-ws-open').length, closed: performance.getEntriesByName('tvq-ws-close').length }));
    const tabs = [];
    for (let i = 0; i < 2; i++) {
      const p = await ctx.newPage();
      await p.goto(remoteBase + '/nodes');
      await p.locator('[data-testid=login]').waitFor({ timeout: HANG_MS });
      tabs.push(p);
    }
    for (const [first, second] of [[0, 1], [1, 0]]) {
      // Both at the login page (as after a restart): logging in one brings the other in too.
      await login(tabs[first].locator('[data-testid=login]'));
      for (const p of [tabs[first], tabs[second]]) await waitForLiveOpen(p);
      await tabs[second].locator('[data-testid=logout]').click();
      const started = Date.now();
      for (const p of tabs) {
        await p.locator('[data-testid=login]').waitFor({ timeout: AFTER_PASSWORD_CHANGE_MS });
        // Every live connection the tab opened is closed: nothing more reaches it.
        await waitFor(async () => {
          const n = await sockets(p);
          return n.opened > 0 && n.closed >= n.opened;
        }, AFTER_PASSWORD_CHANGE_MS, 'every live connection of the tab closed');
      }
      if (Date.now() - started > AFTER_PASSWORD_CHANGE_MS) throw new Error(`both at the login after ${Date.now() - started} ms`);
      const reason = await tabs[first].locator('[data-testid=login-ended-reason]').textContent();
      if (!/logged out/.test(reason)) throw new Error(`the other tab says: ${reason}`);
    }
    await ctx.close();
  });

  await step('on a German screen the login and its end are told in German', r, async () => {
    await r.evaluate(() => localStorage.setItem('tvq.lang', 'de'));
    await r.reload();
    const form = r.locator('[data-testid=login]');
    await form.locator('input[type=password]').fill('not the password');
    await form.locator('button[type=submit]').click();
    await form.locator('.notice-error', { hasText: 'Falsches Kennwort' }).waitFor({ timeout: HANG_MS });
    await login(form);
    await waitForLiveOpen(r);
    password = 'fifth-password';
    await api('POST', '/api/password', { password });
    await r.locator('[data-testid=login-ended-reason]', { hasText: 'Das Kennwort wurde geändert' }).waitFor({ timeout: AFTER_PASSWORD_CHANGE_MS });
  });

  await step('two tabs at the login page: logging in one brings the other in too, without a click', r, async () => {
    const ctx = await browser.newContext({ locale: 'en-US', viewport: { width: 1280, height: 800 } });
    ctx.setDefaultTimeout(HANG_MS);
    const tabs = [await ctx.newPage(), await ctx.newPage()];
    for (const p of tabs) {
      await p.goto(remoteBase + '/nodes');
      await p.locator('[data-testid=login]').waitFor({ timeout: HANG_MS });
    }
    await login(tabs[0].locator('[data-testid=login]'));
    await waitForLiveOpen(tabs[0]);
    await waitForLiveOpen(tabs[1]);
    await ctx.close();
  });

  await step('Remote access closed names this service\'s port; a password set again heads the login without the clearing', r, async () => {
    await login(r.locator('[data-testid=login]'));
    await waitForLiveOpen(r);
    await api('POST', '/api/password', { password: '' });
    await r.locator('[data-testid=closed]').waitFor({ timeout: AFTER_PASSWORD_CHANGE_MS });
    const text = await r.locator('[data-testid=closed-text]').textContent();
    if (!text.includes(`http://localhost:${port}/`)) throw new Error(`the page says: ${text}`);
    password = 'sixth-password';
    await api('POST', '/api/password', { password });
    await r.locator('[data-testid=login]').waitFor({ timeout: HANG_MS });
    if (await r.locator('[data-testid=login-ended-reason]').count()) throw new Error(`the login page says: ${await r.locator('[data-testid=login-ended-reason]').textContent()}`);
  });

  await step('a password changed elsewhere over unsaved work: the login is asked, and no red bar behind it says it again', r, async () => {
    await login(r.locator('[data-testid=login]'));
    await waitForLiveOpen(r);
    await r.click('a.nav-item[href="/variables"]');
    const name = r.locator('[data-slot="0"] input').first();
    await name.fill('typed, not saved');
    // The screen reads its list every two seconds: one of those reads meets the ended login.
    const refused = r.waitForResponse((res) => res.url().includes('/api/vars') && res.status() === 401, { timeout: HANG_MS });
    password = 'seventh-password';
    await api('POST', '/api/password', { password });
    const dialog = r.locator('[data-testid=relogin]');
    await dialog.waitFor({ timeout: AFTER_PASSWORD_CHANGE_MS });
    await refused;
    await r.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 0)))));
    const bars = await r.locator('main .notice-error').allTextContents();
    if (bars.length) throw new Error(`behind the question: ${bars.join(' | ')}`);
    await login(dialog);
    await dialog.waitFor({ state: 'detached', timeout: HANG_MS });
    if ((await name.inputValue()) !== 'typed, not saved') throw new Error('the typed name is gone');
  });
} catch (e) {
  checks.check('logins e2e run', false, e.stack || String(e));
} finally {
  await closeBrowser(browser);
  broker.kill('SIGTERM');
  device.close();
  const reports = await service.stop();
  checks.check('the service reported no sanitizer finding', reports.length === 0, reports.join(' | '));
  fs.rmSync(tmp, { recursive: true, force: true });
}
checks.finish();
