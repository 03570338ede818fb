// End-to-end test that every answer of the app is true and in view, on a German phone (390×844,
// Europe/Berlin):
// - Fire on a data point rule whose Lua or JavaScript code fails: the answer is scrolled into view;
// - another person's rename of an open store entry: told before Save, and after Save and Keep mine
//   by keyboard the focus stays on Save;
// - a rule's value written into a free slot being typed into: the note names the slot throughout;
// - a subscribe to an Ember+ console whose subscribes fill the 64 places that may wait on one
//   device (it answers KeepAlive and never a directory request, so each subscribe waits on its
//   tree): the service stores the data point and answers 503 with "stored", and the form tells it
//   as stored, its values to come once the device has room, not as a busy service that changed nothing.
// Runs inside a private network namespace (loopback, plus three addresses on it that count as
// other machines; their users log in and keep the console's places full).
//
// usage: node answers.mjs --service <exe> --chromium <exe> --artifacts <dir>
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { rest } from './load.mjs';
import { appSettled, Checks, chromiumArgs, HANG_MS, openApp, parseArgs, reenterInNamespace, startService, stepsWithShots, waitFor } from './support.mjs';
import { closeBrowser, launchChromium } from './browser.mjs';

const FLOODERS = ['10.77.0.2', '10.77.0.3', '10.77.0.4'];
const EACH = 24; // subscribes each flooding user keeps in flight: 72, past the 64 that may wait on one device
const PASSWORD = 'answers-secret';
const args = parseArgs();
reenterInNamespace('TVQ_E2E_NS', FLOODERS.map((ip) => `ip addr add ${ip}/32 dev lo`));

const { chromium } = await import('playwright-core');
const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-answers'));
fs.mkdirSync(artifacts, { recursive: true });
const checks = new Checks();
const { shot, step } = stepsWithShots(checks, artifacts, 'answers');

const service = await startService('answers', args.service, artifacts, ['host = 0.0.0.0']);
const { port, base } = service;
const api = (method, route, body) => rest(base, method, route, body);

// S101 framing of an Ember+ KeepAlive: the console answers it and nothing else.
function s101(header) {
  let crc = 0xffff;
  for (const byte of header) {
    crc ^= byte;
    for (let i = 0; i < 8; i++) crc = crc & 1 ? (crc >> 1) ^ 0x8408 : crc >> 1;
  }
  crc = ~crc & 0xffff;
  const out = [0xfe];
  for (const byte of [...header, crc & 0xff, crc >> 8]) out.push(...(byte >= 0xf8 ? [0xfd, byte ^ 0x20] : [byte]));
  out.push(0xff);
  return Buffer.from(out);
}
const KEEPALIVE_REQUEST = s101([0x00, 0x0e, 0x01, 0x01]);
const KEEPALIVE_RESPONSE = s101([0x00, 0x0e, 0x02, 0x01]);
const hungConsole = net.createServer((socket) => {
  socket.on('data', (data) => data.includes(KEEPALIVE_REQUEST) && socket.write(KEEPALIVE_RESPONSE));
  socket.on('error', () => undefined);
});
await new Promise((r) => hungConsole.listen(0, '127.0.0.1', r));

// One request from `source` (an address of the namespace), with its login's cookie.
function from(source, method, route, body, cookie) {
  return new Promise((resolve, reject) => {
    const text = body === undefined ? undefined : JSON.stringify(body);
    const req = http.request(
      { host: '127.0.0.1', port, path: route, method, localAddress: source, agent: false, headers: { ...(text ? { 'Content-Type': 'application/json' } : {}), ...(cookie ? { Cookie: cookie } : {}) } },
      (res) => {
        let data = '';
        res.on('data', (c) => (data += c));
        res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, text: data }));
      },
    );
    req.on('error', reject);
    req.end(text);
  });
}

// Users at other addresses that keep `EACH` subscribes each in flight to the console, each sent
// again when answered (after the Retry-After a refusal names), until stop().
function flood(consoleId, cookies) {
  let on = true;
  let n = 0;
  const deferred = [];
  const loops = FLOODERS.flatMap((ip, u) =>
    Array.from({ length: EACH }, async () => {
      while (on) {
        const r = await from(ip, 'POST', '/api/store/subscribe', { name: `flood ${n}`, protocol: 'node', ip: consoleId, path: `/Ember+/Desk/flood-${n++}` }, cookies[u]).catch(() => null);
        if (r?.status === 503) {
          if (JSON.parse(r.text || 'null')?.stored === true) deferred.push(r);
          await new Promise((done) => setTimeout(done, Number(r.headers['retry-after'] ?? 1) * 1000));
        }
      }
    }),
  );
  return { deferred, stop: () => ((on = false), loops) };
}

let browser;
let flooding = null;
try {
  await waitFor(async () => !service.exited && (await fetch(`${base}/health`)).ok, HANG_MS, 'the service');
  const lua = (await api('POST', '/api/store/rule', { name: 'Lua fader', protocol: 'e2e', ip: 'h', path: '/lua', destination: 'tvq://dummy' })).id;
  const js = (await api('POST', '/api/store/rule', { name: 'JS fader', protocol: 'e2e', ip: 'h', path: '/js', destination: 'tvq://dummy' })).id;
  for (const [id, mode, code] of [
    [lua, 'lua', 'error("fader out of range")'],
    [js, 'js', 'throw new Error("fader out of range")'],
  ]) {
    await api('POST', '/api/store/code', { kind: 'rule', id, code });
    await api('POST', '/api/store/mode', { kind: 'rule', id, mode });
    await api('POST', '/api/store/active', { kind: 'rule', id, active: true });
  }

  browser = await launchChromium(chromium, { executablePath: args.chromium || '/usr/bin/chromium', args: chromiumArgs() }, artifacts);
  const ctx = await browser.newContext({ locale: 'de-DE', timezoneId: 'Europe/Berlin', viewport: { width: 390, height: 844 } });
  ctx.setDefaultTimeout(HANG_MS);
  const page = await ctx.newPage();
  page.on('dialog', (d) => void d.accept());
  await openApp(page, base + '/points');

  // Fully inside the window: the answer can be read without scrolling.
  const inView = async (locator) => {
    const box = await locator.boundingBox();
    const { height } = page.viewportSize();
    return !!box && box.y >= 0 && box.y + box.height <= height;
  };

  for (const [what, id] of [
    ['Lua', lua],
    ['JavaScript', js],
  ]) {
    await step(`on the phone, Fire's answer for a rule whose ${what} code fails stands in view`, page, async () => {
      const editor = page.locator('[data-testid=point-editor]');
      if (await editor.count()) await page.keyboard.press('Escape'); // left open by a step that failed
      await editor.waitFor({ state: 'detached' });
      await page.locator(`[data-point-id="${id}"]`).click();
      await editor.locator('[data-testid=point-fire]').click();
      const answer = editor.locator('[data-testid=fire-result]');
      await waitFor(async () => (await answer.textContent())?.startsWith('Die Regel wurde ausgelöst, hat aber nichts gesendet'), HANG_MS, 'the answer that nothing was sent');
      await waitFor(() => inView(answer), HANG_MS, `the answer in view (it stands at ${JSON.stringify(await answer.boundingBox())})`);
      await shot(page, `fire-${what}`);
      await page.keyboard.press('Escape');
      await editor.waitFor({ state: 'detached' });
    });
  }

  await step('the note on a free slot a rule wrote into while it was typed into names the slot, no placeholder', page, async () => {
    const feeder = (await api('POST', '/api/store/rule', { name: 'Studio tally', protocol: 'e2e', ip: 'studio', path: '/tally', destination: 'lua:tvq.vars.set(0, value)' })).id;
    await api('POST', '/api/store/active', { kind: 'rule', id: feeder, active: true });
    await openApp(page, base + '/variables'); // the phone's navigation sits behind its menu button
    await appSettled(page);
    await page.locator('[data-slot="0"] input').first().fill('studio_tally');
    await api('POST', '/api/store/value', { protocol: 'e2e', ip: 'studio', path: '/tally', value: 'ON' });
    const note = page.locator('[data-testid=vars-note]', { hasText: 'In Platz 0 hat eine Regel oder ein Gerät' });
    await note.waitFor();
    const said = await note.textContent();
    if (/[{}]/.test(said) || !said.includes('Ihre Eingabe bleibt auf Platz 0:')) throw new Error(`the note says: ${said}`);
    await shot(page, 'free-slot-note');
  });

  await step("another person's rename of an open store entry is told before Save, and Keep mine leaves the keyboard on Save", page, async () => {
    const source = { protocol: 'e2e', ip: 'studio', path: '/on-air' };
    const entry = (await api('POST', '/api/store/store', { name: 'On air', ...source })).id;
    const renameElsewhere = (name) => api('POST', '/api/store/store', { id: entry, name, ...source, keepValue: true });
    await openApp(page, base + '/points');
    await page.getByRole('tab', { name: /^Speicher/ }).click();
    await page.locator(`[data-point-id="${entry}"]`).click();
    const editor = page.locator('[data-testid=point-editor]');
    const nameField = editor.locator('input[name=name]');
    const told = editor.locator('[data-testid=store-renamed-elsewhere]');
    await renameElsewhere('On air (Regie)');
    await told.filter({ hasText: '„On air (Regie)“ umbenannt; das Formular zeigt jetzt diesen Namen' }).waitFor();
    if ((await nameField.inputValue()) !== 'On air (Regie)') throw new Error(`the field holds ${await nameField.inputValue()}`);
    await nameField.fill('On air (Studio)');
    await renameElsewhere('On air (Technik)');
    await told.filter({ hasText: '„On air (Technik)“ umbenannt, seit Sie ihn geöffnet haben' }).waitFor();
    if ((await nameField.inputValue()) !== 'On air (Studio)') throw new Error(`the field holds ${await nameField.inputValue()}`);
    // By keyboard alone: Save, then Keep mine.
    await editor.locator('[data-testid=point-rename]').focus();
    await page.keyboard.press('Enter');
    const question = page.locator('[data-testid=stale-save]');
    await question.locator('[data-testid=stale-mine]').focus();
    await page.keyboard.press('Enter');
    await editor.locator('[data-testid=editor-message]', { hasText: 'Gespeichert' }).waitFor();
    const focused = () => page.evaluate(() => document.activeElement?.getAttribute('data-testid') ?? document.activeElement?.tagName);
    await waitFor(async () => (await focused()) === 'point-rename', HANG_MS, `the focus on Save (it is on ${await focused()})`);
    const stored = (await api('GET', '/api/store')).store.find((e) => e.id === entry);
    if (stored?.name !== 'On air (Studio)') throw new Error(`stored: ${JSON.stringify(stored)}`);
    if (await told.count()) throw new Error(`still told: ${await told.textContent()}`);
    await page.keyboard.press('Escape');
    await editor.waitFor({ state: 'detached' });
  });

  await step('a subscribe the service stored for when the device has room is told as stored', page, async () => {
    await api('POST', '/api/password', { password: PASSWORD });
    const desk = (await api('POST', '/api/nodes', { type: 'ember-plus', name: 'Hung desk', ip: '127.0.0.1', port: hungConsole.address().port })).id;
    await waitFor(async () => (await api('GET', '/api/nodes')).find((n) => n.id === desk)?.state === 'connected', HANG_MS, 'the console node connected');
    const cookies = [];
    for (const ip of FLOODERS) {
      const r = await from(ip, 'POST', '/api/login', { password: PASSWORD });
      if (r.status !== 200) throw new Error(`login from ${ip}: ${r.status} ${r.text}`);
      cookies.push([].concat(r.headers['set-cookie']).map((c) => c.split(';')[0]).join('; '));
    }
    flooding = flood(desk, cookies);
    await waitFor(async () => flooding.deferred.length > 0, HANG_MS, 'a subscribe past the device\'s places stored for later');
    // Whenever the console's tree read gives up, its waiting subscribes end together and are sent
    // again at once: a request that comes in that moment gets a place. The page's subscribe is
    // sent again until the console's places are full as it comes, and the page gets that answer.
    await page.route('**/api/store/subscribe', async (route) => {
      for (;;) {
        const response = await route.fetch({ timeout: HANG_MS });
        const body = await response.json().catch(() => null);
        if (response.status() === 503 && body?.stored === true) return route.fulfill({ response });
      }
    });
    await openApp(page, base + '/points');
    await page.locator('[data-testid=point-add]').click();
    const form = page.locator('[data-testid=point-form]');
    await form.locator('select[name=kind]').selectOption('subscribe');
    await form.locator('input[name=name]').fill('Desk gain');
    await form.locator('input[name=protocol]').fill('node');
    await form.locator('select[name=ip]').selectOption(desk);
    await form.locator('input[name=path]').fill('/Ember+/Desk/answer-gain');
    await form.locator('button[type=submit]').click();
    const done = page.locator('[data-testid=point-done]');
    await done.waitFor();
    const said = await done.textContent();
    if (!said.includes('„Desk gain“ ist gespeichert') || !said.includes('sobald es Platz hat') || /nichts wurde geändert|ausgelastet/.test(said)) throw new Error(`the form says: ${said}`);
    await waitFor(() => inView(done), HANG_MS, 'the answer in view');
    const stored = (await api('GET', '/api/store')).subscribe.filter((e) => e.path === '/Ember+/Desk/answer-gain');
    if (stored.length !== 1 || stored[0].name !== 'Desk gain') throw new Error(`stored: ${JSON.stringify(stored)}`);
    await shot(page, 'subscribe-stored-later');
  });
} catch (e) {
  checks.check('answers e2e run', false, e.stack || String(e));
} finally {
  // The flood's requests still waiting on the console are answered as the service stops.
  const loops = flooding?.stop() ?? [];
  await closeBrowser(browser);
  const reports = await service.stop();
  await Promise.all(loops);
  hungConsole.close();
  checks.check('the service reported no sanitizer finding', reports.length === 0, reports.join(' | '));
  fs.rmSync(service.tmp, { recursive: true, force: true });
}
checks.finish();
