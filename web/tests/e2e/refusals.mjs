// End-to-end test that a German screen never shows the service's English: each refusal the
// service gives the app here (a name too long for a node or a variable, a rule name another
// source uses, a rule deleted elsewhere, a lock-out after wrong passwords) is told in the app's
// German words, saying what to do; the lock-out names how long to wait, and the right password
// typed while locked out is told the same wait. Every "error" text of a refusal the page received
// is looked for on screen; a rule's script that fails on a device's value is told in German with
// the line it failed on. (The full list of the service's refusals is checked against the app's
// table in tests/unit/refusals.test.ts.) A JavaScript script rule offers no Run.
// The remote window reaches the service at an address of the namespace that is not loopback, so
// it has to log in and its wrong passwords count.
//
// usage: node refusals.mjs --service <exe> --chromium <exe> --artifacts <dir>
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { rest } from './load.mjs';
import { Checks, chromiumArgs, HANG_MS, openApp, openScreen, parseArgs, reenterInNamespace, startService, stepsWithShots, waitFor } from './support.mjs';
import { closeBrowser, launchChromium } from './browser.mjs';

const REMOTE_IP = '10.77.0.3';
// A reverse proxy the service trusts to name its users' roles.
const PROXY_IP = '10.77.0.4';
const args = parseArgs();
reenterInNamespace('TVQ_E2E_NS', [`ip addr add ${REMOTE_IP}/32 dev lo`, `ip addr add ${PROXY_IP}/32 dev lo`]);

const { chromium } = await import('playwright-core');
const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-refusals'));
fs.mkdirSync(artifacts, { recursive: true });
const checks = new Checks();

const service = await startService('refusals', args.service, artifacts, ['host = 0.0.0.0', '[auth]', `trusted_proxies = ${PROXY_IP}`]);
const { tmp, port, base } = service;
const remoteBase = `http://${REMOTE_IP}:${port}`;
const api = (method, route, body) => rest(base, method, route, body);
const { shot, step } = stepsWithShots(checks, artifacts, 'refusals');

// The "error" texts of every refusal a page received, with their status and Retry-After.
function followRefusals(page) {
  const seen = [];
  page.on('response', async (res) => {
    if (!new URL(res.url()).pathname.startsWith('/api/') || res.status() < 400) return;
    const body = await res.json().catch(() => null);
    if (body && typeof body.error === 'string') seen.push({ status: res.status(), error: body.error, retryAfter: res.headers()['retry-after'] ?? null });
  });
  return seen;
}

// Waits for the refusal `error` to reach the page, then for the notice `notice` to hold
// `expected`; fails when any refusal's English text stands anywhere on the page.
async function toldInGerman(page, seen, error, notice, expected) {
  await waitFor(async () => seen.some((r) => r.error === error), HANG_MS, `the refusal "${error}"`);
  await notice.filter({ hasText: expected }).first().waitFor({ timeout: HANG_MS });
  const shown = await page.locator('body').innerText();
  const english = seen.filter((r) => shown.includes(r.error)).map((r) => r.error);
  if (english.length) throw new Error(`the page shows the service's English: ${english.join(' | ')}`);
}

let browser;
try {
  await waitFor(async () => !service.exited && (await fetch(`${base}/health`)).ok, HANG_MS, 'the service');
  browser = await launchChromium(chromium, { executablePath: args.chromium || '/usr/bin/chromium', args: chromiumArgs() }, artifacts);
  const ctx = await browser.newContext({ locale: 'de-DE', viewport: { width: 1280, height: 800 } });
  ctx.setDefaultTimeout(HANG_MS);
  const page = await ctx.newPage();
  page.on('dialog', (d) => void d.accept());
  const seen = followRefusals(page);
  await openApp(page, base + '/nodes');

  await step('a node name past the service\'s bound: German words under the form, no English', page, async () => {
    await page.locator('[data-testid=node-add]').click();
    const form = page.locator('[data-testid=node-form]');
    await form.locator('select[name=type]').selectOption('http-rest');
    await form.locator('input[name=name]').fill('N'.repeat(300));
    await form.locator('input[name=ip]').fill('127.0.0.1');
    await form.locator('button[type=submit]').click();
    await toldInGerman(page, seen, 'name too long (at most 256 bytes)', form.locator('.notice-error, .field-error'), 'höchstens 256 Bytes');
    // The service counts bytes: the words say how umlauts count.
    await form.locator('.notice-error, .field-error').filter({ hasText: 'Ein Umlaut oder ß zählt dabei zwei Bytes' }).first().waitFor();
    await shot(page, 'name-too-long');
    await form.locator('input[name=name]').fill('Szenen-Server');
    await form.locator('button[type=submit]').click();
    await form.waitFor({ state: 'detached', timeout: HANG_MS });
  });

  await step('Run of a script rule deleted elsewhere: German words beside the note of its deletion', page, async () => {
    const rule = await api('POST', '/api/rules', { name: 'Morgen', language: 'lua', code: 'return 1' });
    await openScreen(page, '/scripts');
    await page.locator('.picklist button', { hasText: 'Morgen' }).click();
    await api('DELETE', `/api/rules/${rule.id}`);
    await page.locator('[data-testid=script-gone]').waitFor({ timeout: HANG_MS });
    await page.locator('[data-testid=script-run]').click();
    await toldInGerman(page, seen, 'rule not found', page.locator('.notice-error'), 'Diese Regel gibt es nicht mehr');
    await shot(page, 'rule-not-found');
  });

  await step('a rule name another source uses: German words under the name field', page, async () => {
    await api('POST', '/api/store/rule', { name: 'Licht', protocol: 'e2e', ip: 'h', path: '/a', destination: 'e2e://h/out' });
    await openScreen(page, '/points');
    await page.locator('[data-testid=point-add]').click();
    const form = page.locator('[data-testid=point-form]');
    await form.locator('select[name=kind]').selectOption('rule');
    await form.locator('input[name=name]').fill('Licht');
    await form.locator('input[name=protocol]').fill('e2e');
    await form.locator('input[name=ip]').fill('h');
    await form.locator('input[name=path]').fill('/b');
    await form.locator('input[name=destination]').fill('e2e://h/out');
    await form.locator('button[type=submit]').click();
    await toldInGerman(page, seen, "rule name 'Licht' already in use by another source", form.locator('.field-error'), 'Der Name „Licht“ ist schon vergeben');
    await page.keyboard.press('Escape');
  });

  await step('a global variable\'s name past the bound: German words, no English', page, async () => {
    await openScreen(page, '/variables');
    const row = page.locator('[data-slot="0"]');
    await row.locator('input').first().fill('v'.repeat(300));
    await row.locator('button').click();
    await toldInGerman(page, seen, 'name too long (at most 256 bytes)', page.locator('.notice-error'), 'höchstens 256 Bytes');
    await row.locator('input').first().fill('Uhr');
    await row.locator('button').click();
    await page.locator('[data-testid=vars-note]', { hasText: 'Platz 0 gespeichert' }).waitFor();
  });

  await step('Lua that does not compile is refused in German words, English of the compiler included', page, async () => {
    await openScreen(page, '/scripts');
    await page.locator('.screen-head button.primary').click();
    const form = page.locator('.split .form');
    await form.locator('input').first().fill('Halb');
    await form.locator('textarea.code').fill('if x then\n  y = 1');
    await form.locator('button.primary', { hasText: 'Speichern' }).click();
    const said = form.locator('.field-error');
    await said.filter({ hasText: '„end“ erwartet (schließt „if“ aus Zeile 1) am Ende des Codes' }).waitFor();
    if (/expected|near/.test(await said.innerText())) throw new Error(`English left: ${await said.innerText()}`);
  });

  await step('a script rule saved elsewhere is told in its open editor; Run says it runs the saved rule while the form holds changes', page, async () => {
    const rule = await api('POST', '/api/rules', { name: 'Mittag', language: 'lua', code: 'return 1' });
    await openScreen(page, '/scripts');
    await page.locator('.picklist button', { hasText: 'Mittag' }).click();
    const code = page.locator('.split .form textarea.code');
    await waitFor(async () => (await code.inputValue()) === 'return 1', HANG_MS, 'the rule open');
    await api('PUT', `/api/rules/${rule.id}`, { name: 'Mittag', language: 'lua', code: 'return 2', outputNodeId: '', outputPath: '' });
    await page.locator('[data-testid=script-elsewhere]', { hasText: 'das Formular zeigt jetzt die gespeicherte Fassung' }).waitFor();
    await waitFor(async () => (await code.inputValue()) === 'return 2', HANG_MS, 'their save shown');
    if (await page.locator('[data-testid=run-saved-only]').count()) throw new Error('Run warns with nothing unsaved');
    await code.fill('return 3');
    await page.locator('[data-testid=run-saved-only]', { hasText: 'so aus, wie sie gespeichert ist' }).waitFor();
    await api('PUT', `/api/rules/${rule.id}`, { name: 'Mittag', language: 'lua', code: 'return 4', outputNodeId: '', outputPath: '' });
    await page.locator('[data-testid=script-elsewhere]', { hasText: 'Ihre Änderungen bleiben stehen' }).waitFor();
    if ((await code.inputValue()) !== 'return 3') throw new Error('the typed code was replaced');
    // Leaves the rule without its question getting in the way of the next steps.
    await code.fill('return 4');
  });

  await step('the cron field of a task says its fields in German', page, async () => {
    await openScreen(page, '/schedule');
    await page.locator('[data-testid=task-new]').click();
    const form = page.locator('[data-testid=task-form]');
    await form.locator('.field-hint', { hasText: '[Sek.] Min. Std. Tag Monat Wochentag' }).waitFor();
    if ((await form.innerText()).includes('dom mon dow')) throw new Error('the English cron hint is shown');
    await page.keyboard.press('Escape');
    await form.waitFor({ state: 'detached' });
  });

  await step('a JavaScript script rule says it is not run and offers no Run', page, async () => {
    await api('POST', '/api/rules', { name: 'Abend', language: 'javascript', code: '1' });
    await openScreen(page, '/scripts');
    await page.locator('.picklist button', { hasText: 'Abend' }).click();
    await page.locator('[data-testid=js-cannot-run]').waitFor({ timeout: HANG_MS });
    if (await page.locator('[data-testid=script-run]').isEnabled()) throw new Error('Run is offered for a JavaScript script rule');
  });

  // --- a German phone at a remote address: its login, then Run of a failing Lua rule ----------
  const password = 'richtiges-kennwort';
  await api('POST', '/api/password', { password });
  const phoneCtx = await browser.newContext({ locale: 'de-DE', timezoneId: 'Europe/Berlin', viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  phoneCtx.setDefaultTimeout(HANG_MS);
  const phone = await phoneCtx.newPage();
  const phoneSeen = followRefusals(phone);
  await phone.goto(remoteBase + '/scripts');

  await step('after a login from the login page the keyboard is on the screen it opens, not the page body', phone, async () => {
    const login = phone.locator('[data-testid=login]');
    await login.locator('input[type=password]').fill(password);
    await login.locator('button[type=submit]').click();
    await phone.locator('main h1').waitFor();
    await waitFor(
      async () => phone.evaluate(() => document.activeElement !== document.body && !!document.activeElement?.closest('main')),
      HANG_MS,
      'the focus inside the screen',
    );
    const on = await phone.evaluate(() => `${document.activeElement?.tagName} ${document.activeElement?.textContent?.slice(0, 40)}`);
    console.log(`focus after the login: ${on}`);
  });

  await step('Run of a failing Lua rule on the phone: its result in view, in German, the earlier "Gespeichert" gone', phone, async () => {
    const lines = ['-- Kanal der Sendung', 'local t = nil', ...Array.from({ length: 10 }, (_, i) => `-- Zeile ${i + 3}`), 'return t.kanal'];
    await api('POST', '/api/rules', { name: 'Sendung', language: 'lua', code: 'return 1' });
    // The phone shows the script rules since its login; the new rule comes with their next read.
    await phone.locator('.picklist button', { hasText: 'Sendung' }).click();
    const form = phone.locator('.split .form');
    await form.locator('textarea.code').fill(lines.join('\n'));
    await form.locator('button.primary', { hasText: 'Speichern' }).click();
    await form.locator('.notice-ok', { hasText: 'Gespeichert' }).waitFor();
    await form.locator('[data-testid=script-run]').click();
    const result = form.locator('[data-testid=run-result]');
    const said = result.locator('.notice-error');
    await said.waitFor();
    await waitFor(async () => {
      const box = await result.boundingBox();
      // Sub-pixel layout: a box ending at 844.2 px is in view.
      return !!box && box.y >= -1 && box.y + box.height <= 845;
    }, HANG_MS, 'the result inside the viewport');
    const box = await result.boundingBox();
    console.log(`run result at ${Math.round(box.y)}-${Math.round(box.y + box.height)} px of 844`);
    const text = await said.innerText();
    if (!text.includes('Zeile 13: Zugriff mit Index auf einen Wert vom Typ nil (lokale Variable „t“)')) throw new Error(`the run says: ${text}`);
    if (/attempt to|\[string/.test(text)) throw new Error(`English left: ${text}`);
    if (await form.locator('.notice-ok', { hasText: 'Gespeichert' }).count()) throw new Error('the earlier "Gespeichert" still stands beside the failed run');
    const english = phoneSeen.filter((r) => text.includes(r.error));
    if (english.length) throw new Error(`English refusals shown: ${english.map((r) => r.error).join(' | ')}`);
    await shot(phone, 'run-result-de-390');
  });
  await phoneCtx.close();

  // --- the lock-out, in a remote window ---------------------------------------------------------
  const remote = await browser.newContext({ locale: 'de-DE', viewport: { width: 390, height: 844 } });
  remote.setDefaultTimeout(HANG_MS);
  const r = await remote.newPage();
  const rSeen = followRefusals(r);
  await r.goto(remoteBase + '/nodes');
  const form = r.locator('[data-testid=login]');
  await form.waitFor({ timeout: HANG_MS });
  const tryPassword = async (pw) => {
    const before = rSeen.length;
    await form.locator('input[type=password]').fill(pw);
    await form.locator('button[type=submit]').click();
    await waitFor(async () => rSeen.length > before, HANG_MS, 'the login refused');
    return rSeen[rSeen.length - 1];
  };

  await step('wrong passwords in German, then a lock-out that names its wait', r, async () => {
    let last = await tryPassword('falsch');
    await form.locator('.notice-error', { hasText: 'Falsches Kennwort' }).waitFor({ timeout: HANG_MS });
    // The lock-out doubles with each wrong password after one: it grows long enough that the
    // next tries surely come while it lasts.
    while (!(last.status === 429 && Number(last.retryAfter) >= 30)) {
      if (last.status === 429) await new Promise((done) => setTimeout(done, Number(last.retryAfter) * 1000));
      last = await tryPassword('falsch');
    }
    await toldInGerman(r, rSeen, 'too many failed attempts', form.locator('.notice-error'), /für \d+ Sekunden gesperrt/);
    await shot(r, 'locked-out');
  });

  await step('the right password typed while locked out is told the same wait', r, async () => {
    const last = await tryPassword(password);
    if (last.status !== 429) throw new Error(`the right password got ${last.status} while locked out`);
    const wait = Number(last.retryAfter);
    const said = form.locator('.notice-error');
    await toldInGerman(r, rSeen, 'too many failed attempts', said, new RegExp(`für ${wait} Sekunden gesperrt`));
    if (/Falsches Kennwort/.test(await said.innerText())) throw new Error('the right password is called wrong');
  });

  // --- a rule's script fails on what a device sent -----------------------------------------------
  for (const [name, mode, code, said, english] of [
    // A device sends "ON" where the code expects a number.
    ['Pegel plus eins', 'lua', '-- Pegel des Mischpults\nlocal pegel = value\nreturn pegel + 1', 'Lua-Regel: Zeile 3: Addition eines Werts vom Typ string und eines Werts vom Typ number nicht möglich', /attempt to|\[string|Rule lua/],
    ['Kanal lesen', 'js', '// Kanal der Sendung\nconst t = null;\nreturn t.kanal;', 'JavaScript-Regel: Zeile 3: „t“ ist null (hat keine Eigenschaften)', /TypeError|@<rule>|Rule js/],
  ]) {
    await step(`a ${mode} rule that fails on the value "ON": the reason in German with its line, no English`, page, async () => {
      const path = `/tally/${mode}`;
      const made = await api('POST', '/api/store/rule', { name, protocol: 'e2e', ip: 'studio', path, destination: 'tvq://dummy' });
      for (const [setting, body] of [['code', { code }], ['mode', { mode }], ['active', { active: true }]])
        await api('POST', `/api/store/${setting}`, { kind: 'rule', id: made.id, ...body });
      await openScreen(page, '/points');
      const row = page.locator(`[data-point-id="${made.id}"]`);
      await row.waitFor();
      await api('POST', '/api/store/value', { protocol: 'e2e', ip: 'studio', path, value: 'ON' });
      await waitFor(async () => (await row.getAttribute('data-failed')) === 'true', HANG_MS, 'the row marked failed');
      await row.click();
      const ed = page.locator('[data-testid=point-editor]');
      const under = ed.locator('.field:has(textarea[name=code]) .field-error');
      await under.filter({ hasText: said }).waitFor();
      const shown = await ed.innerText();
      if (english.test(shown)) throw new Error(`English left: ${shown}`);
      await shot(page, `script-error-${mode}`);
      await page.keyboard.press('Escape');
    });
  }

  // --- a viewer behind the trusted proxy --------------------------------------------------------
  await step('a viewer is told when a form opens that only an administrator may save', page, async () => {
    const viewer = await browser.newContext({
      locale: 'de-DE',
      viewport: { width: 390, height: 844 },
      extraHTTPHeaders: { 'X-Norvelcom-Role': 'viewer', 'X-Norvelcom-User': 'vera' },
    });
    viewer.setDefaultTimeout(HANG_MS);
    const v = await viewer.newPage();
    await v.goto(`http://${PROXY_IP}:${port}/schedule`);
    await v.locator('[data-testid=task-new]').click();
    const note = v.locator('[data-testid=task-form] [data-testid=read-only-note]');
    await note.filter({ hasText: 'Sie sind als Betrachter angemeldet' }).waitFor();
    await shot(v, 'viewer-form');
    await viewer.close();
    if (await page.locator('[data-testid=read-only-note]').count()) throw new Error('the administrator is told it may not save');
  });
} catch (e) {
  checks.check('refusals e2e run', false, e.stack || String(e));
} finally {
  await closeBrowser(browser);
  const reports = await service.stop();
  checks.check('the service reported no sanitizer finding', reports.length === 0, reports.join(' | '));
  fs.rmSync(tmp, { recursive: true, force: true });
}
checks.finish();
