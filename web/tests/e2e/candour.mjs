// End-to-end test of what the app says where one click could lose work or two texts could
// disagree: Capture on a routing group with no Dante device known, rules whose destination is an
// inline script, a destination the chosen mode cannot use, outcomes after a mode change and a
// replace import, no server file named on any screen, and a browser the service turns away.
// Runs inside a private network namespace (loopback only).
//
// usage: node candour.mjs --service <exe> --chromium <exe> --artifacts <dir>
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { rest } from './load.mjs';
import { appSettled, Checks, chromiumArgs, followRestCalls, freePort, HANG_MS, openApp, openScreen, parseArgs, reenterInNamespace, startService, waitFor, waitForLiveOpen } from './support.mjs';
import { closeBrowser, launchChromium, screenshot } from './browser.mjs';

const args = parseArgs();
reenterInNamespace('TVQ_E2E_NS', []);

const { chromium } = await import('playwright-core');
const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-candour'));
fs.mkdirSync(artifacts, { recursive: true });
const checks = new Checks();
const step = (...a) => checks.step(...a);
const shot = (page, name) => screenshot(page, { path: path.join(artifacts, name) });

const service = await startService('candour', args.service, artifacts, ['[dante]', 'interface = 127.0.0.1']);
const { tmp, port, base, proc: svc } = service;
const api = (method, route, body) => rest(base, method, route, body);

// A WebSocket upgrade of /ws from outside the browser: resolves with the socket when the service
// took it, with null when it refused (503).
function upgrade() {
  return new Promise((resolve, reject) => {
    const req = http.request({
      host: '127.0.0.1', port, path: '/ws',
      headers: { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13', 'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==' },
    });
    req.on('upgrade', (_res, socket) => resolve(socket));
    req.on('response', (res) => {
      res.resume();
      resolve(res.statusCode === 503 ? null : Promise.reject(new Error(`upgrade answered ${res.statusCode}`)));
    });
    req.on('error', reject);
    req.end();
  });
}

// Every screen of the navigation, with its text as a user reads it.
async function screenTexts(page) {
  const hrefs = await page.locator('nav a.nav-item').evaluateAll((as) => as.map((a) => a.getAttribute('href')));
  const texts = [];
  for (const href of hrefs) {
    await openScreen(page, href);
    texts.push([href, await page.locator('body').innerText()]);
  }
  return texts;
}

let browser;
const held = [];
try {
  await waitFor(async () => !service.exited && (await fetch(`${base}/health`)).ok, HANG_MS, 'the service');
  browser = await launchChromium(chromium, { executablePath: args.chromium || '/usr/bin/chromium', args: chromiumArgs() }, artifacts);
  const ctx = await browser.newContext({ locale: 'en-US', viewport: { width: 1300, height: 950 } });
  ctx.setDefaultTimeout(HANG_MS);
  const page = await ctx.newPage();
  followRestCalls(page);
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  // Questions the page asks are noted and answered "no", unless a step says otherwise.
  const questions = [];
  let answer = 'dismiss';
  page.on('dialog', (d) => {
    questions.push(d.message());
    void (answer === 'accept' ? d.accept() : d.dismiss());
  });
  await openApp(page, base + '/routing-groups');

  // --- Capture with no Dante device known -------------------------------------------------------
  const subs = [
    { rxDevice: 'Stage-Box', rxChannel: 'in1', txDevice: 'Desk', txChannel: 'out1' },
    { rxDevice: 'Stage-Box', rxChannel: 'in2', txDevice: 'Desk', txChannel: 'out2' },
  ];
  const group = await api('POST', '/api/routing-groups', { name: 'Evening', subs });
  await page.reload();
  await page.locator('[data-testid=groups] tr[data-group=Evening] button').click();
  const editor = page.locator('[data-testid=group-editor][data-group=Evening]');
  const rows = editor.locator('[data-testid=group-subs] tbody tr');
  await step('"Take the current subscriptions" starts unticked', async () => {
    if (await page.locator('[data-testid=group-capture-now]').isChecked()) throw new Error('ticked');
  });
  await step('Capture with no Dante device known says why and leaves the saved group unchanged', async () => {
    await waitFor(async () => (await rows.count()) === 2, HANG_MS, 'the two saved rows');
    await editor.locator('[data-testid=group-capture]').click();
    const warning = page.locator('[data-testid=group-warning]');
    await warning.waitFor({ timeout: HANG_MS });
    const text = await warning.textContent();
    if (!text.includes('No Dante device is known') || !text.includes('left unchanged')) throw new Error(text);
    if (questions.length) throw new Error(`asked: ${questions.join(' | ')}`);
    const saved = await api('GET', `/api/routing-groups/${group.id}`);
    if (saved.subs.length !== 2 || (await rows.count()) !== 2) throw new Error(`${saved.subs.length} saved, ${await rows.count()} shown`);
  });
  await shot(page, 'candour-capture-no-device.png');

  // --- an inline script destination -------------------------------------------------------------
  const made = await api('POST', '/api/store/rule', { name: 'inline-lua', protocol: 'e2e', ip: 'h', path: '/inline', destination: 'lua:x = (tonumber(value) or 0) + 1' });
  const broken = await api('POST', '/api/store/rule', { name: 'inline-broken', protocol: 'e2e', ip: 'h', path: '/broken', destination: 'lua:error("bad inline")' });
  await openScreen(page, '/points');
  const row = page.locator(`[data-point-id="${made.id}"]`);
  const brokenRow = page.locator(`[data-point-id="${broken.id}"]`);
  const ed = page.locator('[data-testid=point-editor]');
  const fire = async (r) => {
    await r.click();
    await ed.locator('input[placeholder="Value (optional)"]').fill('4');
    await ed.locator('[data-testid=point-fire]').click();
    const res = ed.locator('[data-testid=fire-result]');
    await waitFor(async () => !(await res.getAttribute('class')).includes('notice-info'), HANG_MS, 'the outcome of the firing');
    return res;
  };
  await step('an inline "lua:" rule fired shows that its script ran, and nothing contradicts it', async () => {
    const res = await fire(row);
    // Until the firing's live update is in, the result may say that none was reported yet.
    await waitFor(async () => (await res.textContent()).includes('The destination script ran'), HANG_MS, 'the script\'s run in the fire result');
    const text = await res.textContent();
    if (!(await res.getAttribute('class')).includes('notice-ok') || !text.includes('The destination script ran')) throw new Error(text);
    await waitFor(async () => (await ed.locator('[data-testid=editor-outcome]').textContent()).includes('script ran'), HANG_MS, 'the outcome in the editor');
    const all = await ed.innerText();
    if (/sent nothing|Sent "/.test(all)) throw new Error(`contradiction: ${all}`);
    await shot(page, 'candour-inline-ran.png');
    await page.keyboard.press('Escape');
    await waitFor(async () => (await row.locator('[data-testid=point-outcome]').getAttribute('data-outcome')) === 'ran', HANG_MS, 'the outcome in the list');
  });
  await step('an inline script that fails shows its error, not a sent value', async () => {
    const res = await fire(brokenRow);
    // The failure comes by the log feed, apart from the firing's live update: waited for.
    await waitFor(async () => (await res.textContent()).includes('The destination script failed'), HANG_MS, 'the script\'s failure in the fire result');
    const text = await res.textContent();
    // The error stands once, under the destination (the script); the fire result points there.
    if (!text.includes('The destination script failed') || !text.includes('Reason: see Destination')) throw new Error(text);
    await ed.locator('.field-error', { hasText: 'bad inline' }).waitFor({ timeout: HANG_MS });
    await page.keyboard.press('Escape');
    await waitFor(async () => (await brokenRow.getAttribute('data-failed')) === 'true', HANG_MS, 'the row marked failed');
  });

  // --- a destination the mode cannot use ----------------------------------------------------------
  await step('choosing mode lua for an inline "lua:" destination warns before saving, and asks on Save', async () => {
    await row.click();
    await ed.locator('select[name=mode]').selectOption('lua');
    const warning = ed.locator('[data-testid=dest-mode-warning]');
    await warning.waitFor({ timeout: HANG_MS });
    const text = await warning.textContent();
    if (!text.includes('runs only in mode 1:1') || !text.includes('incomplete URL')) throw new Error(text);
    await ed.locator('textarea[name=code]').fill('return value');
    await shot(page, 'candour-mode-warning.png');
    questions.length = 0;
    await ed.locator('[data-testid=point-save]').click();
    await waitFor(async () => questions.length === 1, HANG_MS, 'the question');
    if (!questions[0].includes('runs only in mode 1:1') || !questions[0].includes('Save anyway?')) throw new Error(questions[0]);
    const stored = (await api('GET', '/api/store')).rule.find((r) => r.id === made.id);
    if (stored.mode !== '1:1') throw new Error(`saved although refused: ${stored.mode}`);
    await ed.locator('select[name=mode]').selectOption('1:1');
    if (await ed.locator('[data-testid=dest-mode-warning]').count()) throw new Error('the warning stays in mode 1:1');
    // The changed form asks before it closes: the change is thrown away.
    answer = 'accept';
    await page.keyboard.press('Escape');
    await ed.waitFor({ state: 'detached', timeout: HANG_MS });
    answer = 'dismiss';
  });

  // --- an outcome belongs to the rule as it is now -------------------------------------------------
  await step('a mode change starts the rule from "not fired yet"', async () => {
    await api('POST', '/api/store/mode', { kind: 'rule', id: broken.id, mode: 'string' });
    const cell = brokenRow.locator('[data-testid=point-outcome]');
    await waitFor(async () => (await cell.getAttribute('data-outcome')) === 'never', HANG_MS, 'no outcome after the mode change');
    if ((await brokenRow.getAttribute('data-failed')) !== null) throw new Error('still marked failed');
    await api('POST', '/api/store/mode', { kind: 'rule', id: broken.id, mode: '1:1' });
  });
  await step('a rule re-created by a replace import starts from "not fired yet"', async () => {
    await fire(brokenRow);
    // The editor is closed before the import, whether it asks or not: left open, it would cover
    // the screens the next steps click through.
    answer = 'accept';
    await page.keyboard.press('Escape');
    await ed.waitFor({ state: 'detached', timeout: HANG_MS });
    answer = 'dismiss';
    await waitFor(async () => (await brokenRow.getAttribute('data-failed')) === 'true', HANG_MS, 'the row marked failed again');
    const exported = await api('GET', '/api/config/export');
    await api('POST', '/api/config/import', { config: exported, mode: 'replace' });
    const again = page.locator('[data-testid=points-list] [role=row]', { hasText: 'inline-broken' });
    await waitFor(async () => (await again.locator('[data-testid=point-outcome]').getAttribute('data-outcome')) === 'never', HANG_MS, 'no outcome after the import');
    await shot(page, 'candour-after-replace-import.png');
  });

  await step('"Really delete?" of a scheduled task names the task', async () => {
    await api('POST', '/api/scheduled-tasks', { name: 'Nightly reset', cron: '0 3 * * *', targetId: group.id });
    await openScreen(page, '/schedule');
    questions.length = 0;
    await page.locator('button[aria-label="Delete Nightly reset"]').click();
    await waitFor(async () => questions.length === 1, HANG_MS, 'the question');
    if (questions[0] !== 'Really delete the scheduled task "Nightly reset"?') throw new Error(questions[0]);
    if ((await api('GET', '/api/scheduled-tasks')).length !== 1) throw new Error('deleted after "no"');
  });

  // --- no screen sends a browser user to a file on the server ---------------------------------------
  await step('no screen names a server file ("tolvareen.log", "data/")', async () => {
    const found = (await screenTexts(page)).filter(([, text]) => /tolvareen\.log|data\//.test(text)).map(([href]) => href);
    if (found.length) throw new Error(`named on ${found.join(', ')}`);
  });

  // --- a browser the service turns away --------------------------------------------------------------
  // The service's descriptor limit is lowered below what it keeps in reserve plus what it holds
  // now: every new browser is refused (its reserve still leaves it hundreds of descriptors), while
  // the window already connected stays. A margin keeps the refusal whatever the browsers' own
  // HTTP connections come and go meanwhile.
  const fds = fs.readdirSync(`/proc/${svc.pid}/fd`).length;
  const softLimit = /Max open files\s+(\d+)/.exec(fs.readFileSync(`/proc/${svc.pid}/limits`, 'utf8'))?.[1] ?? '1024';
  const limits = spawnSync('prlimit', ['--pid', String(svc.pid), `--nofile=${256 + fds - 20}:`], { encoding: 'utf8' });
  await step('the service turns browsers away once its descriptor budget is used', async () => {
    if (limits.status !== 0) throw new Error(`prlimit: ${limits.stderr}`);
    const s = await upgrade();
    if (s) {
      held.push(s);
      throw new Error('a browser was taken');
    }
  });
  const refused = await ctx.newPage();
  await refused.addInitScript(() => {
    window.__tvqStates = [];
    new MutationObserver(() => {
      const el = document.querySelector('[data-testid=conn]');
      const s = el?.getAttribute('data-state');
      if (s && window.__tvqStates.at(-1) !== s) window.__tvqStates.push(s);
    }).observe(document, { subtree: true, attributes: true, childList: true });
  });
  await refused.goto(base + '/nodes');
  await step('a refused browser reads a plain sentence and keeps the figures in a detail line', async () => {
    const banner = refused.locator('[data-testid=conn-refused]');
    await banner.waitFor({ timeout: HANG_MS }).catch(async (e) => {
      const seen = await refused.evaluate(() => ({
        states: window.__tvqStates,
        connects: performance.getEntriesByName('tvq-ws-connect').length,
        text: document.body.innerText.slice(0, 300),
      }));
      await shot(refused, 'candour-refused-missing.png');
      throw new Error(`${e.message.split('\n')[0]}; the page showed ${JSON.stringify(seen)}`);
    });
    const text = await banner.innerText();
    if (!text.includes('too many windows or tabs are connected') || !text.includes('ask the administrator to raise the limit')) throw new Error(text);
    const detail = await refused.locator('[data-testid=conn-refused-detail]').textContent();
    if (!detail.includes('too many browser connections:')) throw new Error(detail);
    await appSettled(refused);
    await shot(refused, 'candour-refused.png');
  });
  await step('it tries again with a growing pause and keeps saying it is refused meanwhile', async () => {
    // The pauses the page chose, not the time between its tries: a busy machine stretches those.
    await refused.waitForFunction(() => performance.getEntriesByName('tvq-ws-connect').length >= 3, null, { timeout: HANG_MS, polling: 200 });
    const pauses = await refused.evaluate(() => performance.getEntriesByName('tvq-ws-retry').filter((m) => m.detail.refused).map((m) => m.detail.pauseMs));
    if (!(pauses.length >= 2 && pauses[1] > pauses[0] * 1.5)) throw new Error(`pauses ${pauses.join(', ')} ms`);
    const states = await refused.evaluate(() => window.__tvqStates);
    // "Connecting" before the first answer; from the refusal on it stays refused.
    if (states[0] === 'connecting') states.shift();
    if (states.length === 0 || states.some((s) => s !== 'closed')) throw new Error(`states: ${states.join(' → ')}`);
  });
  await step('"Try now" tries at once and, still refused, keeps saying so', async () => {
    const tries = () => refused.evaluate(() => performance.getEntriesByName('tvq-ws-connect').length);
    const before = await tries();
    await refused.locator('[data-testid=conn-try-now]').click();
    await waitFor(async () => (await tries()) > before, HANG_MS, 'a try after the click');
    await refused.locator('[data-testid=conn-refused]').waitFor({ timeout: HANG_MS });
  });
  await step('once room is made, "Try now" connects the refused window at once', async () => {
    held.splice(0).forEach((s) => s.destroy());
    spawnSync('prlimit', ['--pid', String(svc.pid), `--nofile=${softLimit}:`]);
    // The click comes after the refusal of the try above is in, so it starts a try of its own.
    await refused.locator('[data-testid=conn-try-now]').click();
    await waitForLiveOpen(refused);
    if (await refused.locator('[data-testid=conn-refused]').count()) throw new Error('the refusal is still shown');
  });
  checks.check('no page errors', pageErrors.length === 0, pageErrors.join('; '));
} catch (e) {
  checks.check('candour e2e run', false, e.stack || String(e));
} finally {
  held.forEach((s) => s.destroy());
  await closeBrowser(browser);
  const reports = await service.stop();
  checks.check('the service reported no sanitizer finding', reports.length === 0, reports.join(' | '));
  fs.rmSync(tmp, { recursive: true, force: true });
}
checks.finish();
