// End-to-end test that a save sends what the person changed, over the record as it is now, and
// says what it stored. Two users, each logged in from an address of its own:
// - a variable a rule feeds (a tally) renamed while the tally changes before and during the Save:
//   the name is stored with no question, and the slot holds the tally's newest value; the note of
//   the save outlasts the tally's ticks; Compare shows what a person saved, not the rule's value;
//   a rule's value written into the free slot being typed into blames no person; a save in another
//   tab of the same browser is told as the user's own; the wait note tells a busy service from a
//   slow link and goes with the answer;
// - a node with a token (an HTTP device that logs "Authorization") and an MQTT node with a
//   broker password, deleted by the other user while the form is open and created again: the
//   question asks for the token, which reaches the device; the broker's password left empty is
//   said to be missing, and typed under Edit the node connects again;
// - a data point Save cut in two by the other user's save: the question names the user's own
//   stored change as theirs, Cancel says what is stored and what is not, Keep mine stores the rest;
// - a store entry fed by the broker's on-air tally (retained, as a tally publishes its state):
//   renamed while the tally changes before and during the Save, the name is stored with no
//   question and the entry holds the newest tally, also after a restart; renamed after the other
//   user's rename, the question asks; renamed after the other user deleted it, it is not saved
//   silently, and made again only when asked, with no value of its own.
// Runs inside a private network namespace (loopback, plus two addresses on it that count as other
// machines, which have to log in).
//
// usage: node truesaves.mjs --service <exe> --chromium <exe> --artifacts <dir>
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { rest } from './load.mjs';
import { Checks, chromiumArgs, freePort, HANG_MS, openScreen, parseArgs, reenterInNamespace, SKIP, startBroker, startService, stepsWithShots, waitFor, waitForLiveOpen } from './support.mjs';
import { closeBrowser, launchChromium } from './browser.mjs';

const [IP_A, IP_B] = ['10.77.0.1', '10.77.0.2'];
const PASSWORD = 'saves-secret';
const TOKEN = 'light-desk-token';
const BROKER_SECRET = 'broker-secret';
const args = parseArgs();
reenterInNamespace('TVQ_E2E_NS', [`ip addr add ${IP_A}/32 dev lo`, `ip addr add ${IP_B}/32 dev lo`]);
if (spawnSync('sh', ['-c', 'command -v mosquitto && command -v mosquitto_passwd']).status !== 0) {
  console.log('SKIP: mosquitto or mosquitto_passwd not installed');
  process.exit(SKIP);
}

const { chromium } = await import('playwright-core');
const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-truesaves'));
fs.mkdirSync(artifacts, { recursive: true });
const checks = new Checks();

const service = await startService('truesaves', args.service, artifacts, ['host = 0.0.0.0']);
const { port, base } = service;
const api = (method, route, body) => rest(base, method, route, body);

// The HTTP device: every request's "Authorization", in order.
const authorizations = [];
const device = http.createServer((req, res) => {
  authorizations.push(req.headers.authorization ?? '');
  req.resume();
  res.end('ok');
});
const devicePort = await freePort();
await new Promise((r) => device.listen(devicePort, '127.0.0.1', r));

// A broker that takes only the node's user with its password.
const { port: brokerPort, proc: broker, publish } = await startBroker(service.tmp, ['127.0.0.1'], BROKER_SECRET);

const { shot, step } = stepsWithShots(checks, artifacts, 'truesaves');
const stale = (page) => page.locator('[data-testid=stale-save]');
const gone = (page) => page.locator('[data-testid=gone-save]');
const nodeOf = async (id) => (await api('GET', '/api/nodes')).find((n) => n.id === id);
const storedRule = async (id) => (await api('GET', '/api/store')).rule.find((r) => r.id === id);
const slot1 = async () => (await api('GET', '/api/vars')).find((v) => v.idx === 1);
const tally = (value) => api('POST', '/api/store/value', { protocol: 'e2e', ip: 'studio', path: '/studio1/tally', value });

// Holds the page's next request to `pattern` until released; `held` resolves with its body once
// it is on its way. release() lets it go on and waits until it has.
async function holdRequest(page, pattern) {
  let reached;
  const held = new Promise((r) => (reached = r));
  let release;
  const released = new Promise((r) => (release = r));
  let goneOn = null;
  await page.route(pattern, async (route) => {
    goneOn = (async () => {
      reached(route.request().postDataJSON());
      await released;
      await route.continue();
    })();
    await goneOn;
  });
  return {
    held,
    release: async () => {
      release();
      await goneOn;
      await page.unroute(pattern);
    },
  };
}

let browser;
const earlierRuns = []; // sanitizer findings of the service's runs before a restart
try {
  await waitFor(async () => !service.exited && (await fetch(`${base}/health`)).ok, HANG_MS, 'the service');
  await api('PUT', '/api/vars/1', { name: 'tally', value: 'OFF' });
  // The rule writes the tally into slot 1, as a rule of an MQTT tally does.
  const feeder = (await api('POST', '/api/store/rule', { name: 'Studio 1 tally', protocol: 'e2e', ip: 'studio', path: '/studio1/tally', destination: 'lua:tvq.vars.set(1, value)' })).id;
  await api('POST', '/api/store/active', { kind: 'rule', id: feeder, active: true });
  const light = (await api('POST', '/api/nodes', { type: 'http-rest', name: 'Light desk', ip: '127.0.0.1', port: devicePort, password: TOKEN })).id;
  const studio = (await api('POST', '/api/nodes', { type: 'mqtt', name: 'Studio broker', ip: '127.0.0.1', port: brokerPort, password: BROKER_SECRET })).id;
  await api('POST', '/api/store/rule', { name: 'Light cue', protocol: 'e2e', ip: 'h', path: '/cue', destination: `node://${light}/HTTP-REST/cue` });
  await api('POST', '/api/store/rule', { name: 'Tally from broker', protocol: 'node', ip: studio, path: '/MQTT/studio2/tally', destination: 'lua:tvq.vars.set(2, value)' });
  const mic = (await api('POST', '/api/store/rule', { name: 'Mic to light', protocol: 'e2e', ip: 'h', path: '/studio/mic', destination: 'e2e://h/light/red' })).id;
  await api('POST', '/api/store/active', { kind: 'rule', id: mic, active: true });
  await api('POST', '/api/password', { password: PASSWORD });
  await waitFor(async () => (await nodeOf(studio))?.state === 'connected', HANG_MS, 'the broker node connected with its password');
  await waitFor(async () => authorizations.includes(`Bearer ${TOKEN}`), HANG_MS, 'the token at the device');

  browser = await launchChromium(chromium, { executablePath: args.chromium || '/usr/bin/chromium', args: chromiumArgs() }, artifacts);
  // A user at an address of its own: logged in, its confirm questions answered yes.
  const user = async (ip) => {
    const ctx = await browser.newContext({ locale: 'en-US', viewport: { width: 1280, height: 800 } });
    ctx.setDefaultTimeout(HANG_MS);
    const page = await ctx.newPage();
    page.on('dialog', (d) => void d.accept());
    await page.goto(`http://${ip}:${port}/nodes`);
    await page.locator('[data-testid=login] input[type=password]').fill(PASSWORD);
    await page.locator('[data-testid=login] button[type=submit]').click();
    await waitForLiveOpen(page);
    return page;
  };
  const a = await user(IP_A);
  const b = await user(IP_B);

  await step('a rule-fed variable renamed while the tally changes before and during the Save: stored with no question, holding the newest tally', a, async () => {
    await openScreen(a, '/variables');
    const [nameIn, valueIn] = [a.locator('[data-slot="1"] input').first(), a.locator('[data-slot="1"] input').nth(1)];
    await waitFor(async () => (await valueIn.inputValue()) === 'OFF', HANG_MS, 'slot 1 shown');
    await nameIn.fill('studio1_tally');
    await tally('ON');
    // The value the person did not touch follows the rule while the name is typed.
    await waitFor(async () => (await valueIn.inputValue()) === 'ON', HANG_MS, 'the row showing the tally ON');
    const write = await holdRequest(a, '**/api/vars/1');
    try {
      await a.locator('[data-slot="1"] button').click();
      const sent = await write.held;
      if ('value' in sent || sent.keepValue !== true || sent.name !== 'studio1_tally') throw new Error(`sent: ${JSON.stringify(sent)}`);
      await tally('OFF');
      await waitFor(async () => (await slot1()).value === 'OFF', HANG_MS, 'the tally OFF in slot 1');
    } finally {
      await write.release();
    }
    await a.locator('[data-testid=vars-note]', { hasText: 'Slot 1 saved.' }).waitFor();
    if (await stale(a).count()) throw new Error('asked though only the rule wrote');
    const stored = await slot1();
    if (stored.name !== 'studio1_tally' || stored.value !== 'OFF') throw new Error(`stored: ${JSON.stringify(stored)}`);
    await tally('ON');
    await waitFor(async () => (await slot1()).value === 'ON', HANG_MS, 'the rule still feeding the renamed slot');
    // The rule's tick reaches the row; the note of the save stays: no person saved since.
    await waitFor(async () => (await valueIn.inputValue()) === 'ON', HANG_MS, 'the row showing the tally ON after the save');
    const note = await a.locator('[data-testid=vars-note]').textContent();
    if (!note.includes('Slot 1 saved.') || /someone else|elsewhere/.test(note)) throw new Error(`after a tally tick the note says: ${note}`);
    await shot(a, 'var-renamed');
  });

  await step('Compare on a rule-fed slot shows what a person saved under "Saved now", not the rule\'s value', a, async () => {
    const nameIn = a.locator('[data-slot="1"] input').first();
    await nameIn.fill('studio1_onair');
    // Another user sets a value by hand; the tally then writes over it.
    await b.evaluate(async () => {
      const res = await fetch('/api/vars/1', { method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ value: 'REHEARSAL' }) });
      if (!res.ok) throw new Error(`B's save: ${res.status}`);
    });
    await tally('OFF');
    await waitFor(async () => (await slot1()).value === 'OFF', HANG_MS, 'the tally OFF over the hand value');
    await a.locator('[data-slot="1"] button').click();
    await stale(a).locator('[data-testid=stale-compare]').click();
    const value = stale(a).locator('[data-testid=stale-diff] tr[data-field="Value"]');
    const shown = await value.locator('td[data-col=theirs]').textContent();
    if (shown !== 'REHEARSAL') throw new Error(`"Saved now" shows ${shown}: ${await value.textContent()}`);
    await shot(a, 'var-compare-saved-value');
    await stale(a).locator('[data-testid=stale-theirs]').click();
    await a.locator('[data-testid=vars-note]', { hasText: 'The other version was taken' }).waitFor();
  });

  await step('a rule\'s value written into the free slot being typed into blames no person: the draft stays, and Save names that slot', a, async () => {
    const feeds0 = (await api('POST', '/api/store/rule', { name: 'Studio 3 tally', protocol: 'e2e', ip: 'studio', path: '/studio3/tally', destination: 'lua:tvq.vars.set(0, value)' })).id;
    await api('POST', '/api/store/active', { kind: 'rule', id: feeds0, active: true });
    const slot0 = async () => (await api('GET', '/api/vars')).find((v) => v.idx === 0);
    const nameIn = a.locator('[data-slot="0"] input').first();
    await nameIn.fill('studio3_tally');
    await api('POST', '/api/store/value', { protocol: 'e2e', ip: 'studio', path: '/studio3/tally', value: 'ON' });
    await waitFor(async () => (await slot0())?.value === 'ON', HANG_MS, 'the rule\'s value in slot 0');
    const note = a.locator('[data-testid=vars-note]', { hasText: 'A rule or device has written the value "ON" into slot 0 meanwhile' });
    await note.waitFor();
    const said = await note.textContent();
    if (/someone else/i.test(said) || /""/.test(said)) throw new Error(`the note blames a person: ${said}`);
    if (/\{\w+\}/.test(said)) throw new Error(`the note shows a placeholder: ${said}`);
    if ((await nameIn.inputValue()) !== 'studio3_tally') throw new Error('the draft left slot 0');
    await shot(a, 'var-rule-wrote-free-slot');
    await a.locator('[data-slot="0"] button').click();
    await a.locator('[data-testid=vars-note]', { hasText: 'Slot 0 saved.' }).waitFor();
    if (await stale(a).count()) throw new Error('asked though only a rule wrote');
    const stored = await slot0();
    if (stored.name !== 'studio3_tally' || stored.value !== 'ON') throw new Error(`stored: ${JSON.stringify(stored)}`);
    const elsewhere = (await api('GET', '/api/vars')).filter((v) => v.name === 'studio3_tally' && v.idx !== 0);
    if (elsewhere.length) throw new Error(`also stored in ${elsewhere.map((v) => v.idx).join(', ')}`);
  });

  await step('a save made in another tab of the same browser is told as the user\'s own, not someone else\'s', a, async () => {
    await api('POST', '/api/rules', { name: 'Tab rule', language: 'lua', code: 'return 1' });
    await openScreen(a, '/scripts');
    await a.locator('.picklist button', { hasText: 'Tab rule' }).click();
    const tab = await a.context().newPage();
    try {
      await tab.goto(`http://${IP_A}:${port}/scripts`);
      await waitForLiveOpen(tab);
      await tab.locator('.picklist button', { hasText: 'Tab rule' }).click();
      await tab.locator('.split .form textarea.code').fill('return 2');
      await tab.locator('.split .form button.primary', { hasText: 'Save' }).click();
      await tab.locator('.split .form .notice-ok', { hasText: 'Saved' }).waitFor();
    } finally {
      await tab.close();
    }
    const note = a.locator('[data-testid=script-elsewhere]');
    await note.filter({ hasText: 'You saved this script rule in another tab or window of this browser' }).waitFor();
    if (/someone else/i.test(await note.textContent())) throw new Error(`the note says: ${await note.textContent()}`);
  });

  await step('a wait note for a change held on its way says the service is busy, for a slow link that the link is slow, and goes with the answer', a, async () => {
    const form = a.locator('.split .form');
    const note = a.locator('[data-testid=slow-wait]');
    // Held in this browser: the service itself answers a quick look at once.
    await form.locator('textarea.code').fill('return 3');
    const write = await holdRequest(a, '**/api/rules/*');
    try {
      await form.locator('button.primary', { hasText: 'Save' }).click();
      await write.held;
      await note.filter({ hasText: 'it is reachable but busy' }).waitFor();
    } finally {
      await write.release();
    }
    await form.locator('.notice-ok', { hasText: 'Saved' }).waitFor();
    await note.waitFor({ state: 'detached' });
    // A slow link: every request, the quick look included, takes seconds; the read a save makes
    // before its write is waited for as well.
    const cdp = await a.context().newCDPSession(a);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 5000, downloadThroughput: -1, uploadThroughput: -1 });
    try {
      await form.locator('textarea.code').fill('return 4');
      await form.locator('button.primary', { hasText: 'Save' }).click();
      await note.filter({ hasText: 'the connection to the service is slow' }).waitFor();
      const said = await note.textContent();
      if (/import|busy/.test(said)) throw new Error(`a slow link blamed on the service: ${said}`);
    } finally {
      await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
      await cdp.detach();
    }
    await form.locator('.notice-ok', { hasText: 'Saved' }).waitFor();
    await note.waitFor({ state: 'detached' });
  });

  const openNode = async (page, id) => {
    await openScreen(page, '/nodes');
    await page.locator(`[data-testid=nodes-table] tr[data-node-id="${id}"]`).getByRole('button', { name: /^Edit / }).click();
    return page.locator('[data-testid=node-form]');
  };
  // A's form of the node is open with a new name typed when B deletes the node on its screen.
  const deletedWhileOpen = async (id, rename) => {
    const form = await openNode(a, id);
    await form.locator('input[name=name]').fill(rename);
    await openScreen(b, '/nodes');
    await b.locator(`[data-testid=nodes-table] tr[data-node-id="${id}"]`).getByRole('button', { name: /^Delete / }).click();
    await waitFor(async () => !(await nodeOf(id)), HANG_MS, 'the node deleted');
    await form.locator('[data-testid=node-gone]').waitFor();
    await form.locator('button[type=submit]').click();
    await gone(a).waitFor();
    return form;
  };

  await step('a node with a token deleted while open and created again: the question asks for the token, and the device gets it', a, async () => {
    const form = await deletedWhileOpen(light, 'Light desk (A)');
    const secret = gone(a).locator('[data-testid=gone-secret]');
    const hint = await gone(a).textContent();
    if (!hint.includes('never gives a stored token (Bearer) back')) throw new Error(`the question says: ${hint}`);
    await shot(a, 'node-gone-token');
    await secret.fill(TOKEN);
    const heard = authorizations.length;
    await gone(a).locator('[data-testid=gone-recreate]').click();
    await form.waitFor({ state: 'detached' });
    await a.locator('[data-testid=nodes-note]', { hasText: 'Created again under its old id: the rules "Light cue" use the node again.' }).waitFor();
    const note = await a.locator('[data-testid=nodes-note]').textContent();
    if (/typed again|no token/i.test(note)) throw new Error(`the note says: ${note}`);
    const again = await nodeOf(light);
    if (!again?.hasPassword || again.name !== 'Light desk (A)') throw new Error(`stored: ${JSON.stringify(again)}`);
    await waitFor(async () => authorizations.slice(heard).includes(`Bearer ${TOKEN}`), HANG_MS, 'the token at the device again');
  });

  await step('a broker node with a password created again with none typed: says the password must be typed again, never that the rules work again', a, async () => {
    const form = await deletedWhileOpen(studio, 'Studio broker (A)');
    await gone(a).locator('[data-testid=gone-recreate]').click();
    await form.waitFor({ state: 'detached' });
    const note = a.locator('[data-testid=nodes-note]');
    await note.filter({ hasText: 'The node now has no password' }).waitFor();
    const said = await note.textContent();
    if (!said.includes('the rules "Tally from broker" name the node again, but reach the device only once its password is typed again') || said.includes('use the node again'))
      throw new Error(`the note says: ${said}`);
    await shot(a, 'node-recreated-no-password');
    if ((await nodeOf(studio))?.hasPassword) throw new Error('a password is stored though none was typed');
    // Typed under Edit, the node logs in to the broker again.
    const edit = await openNode(a, studio);
    await edit.locator('input[name=password]').fill(BROKER_SECRET);
    await edit.locator('button[type=submit]').click();
    await edit.waitFor({ state: 'detached' });
    await waitFor(async () => (await nodeOf(studio))?.state === 'connected', HANG_MS, 'the broker node connected again');
  });

  await step('a data point Save cut in two by another user\'s save says exactly what was stored', a, async () => {
    const openRule = async (page) => {
      await openScreen(page, '/points');
      await page.locator(`[data-point-id="${mic}"]`).click();
      return page.locator('[data-testid=point-editor]');
    };
    const edA = await openRule(a);
    await openScreen(b, '/points');
    await edA.locator('select[name=mode]').selectOption('string');
    await edA.locator('input[name=destination]').fill('e2e://h/light/blue');
    // The destination is on its way (a weak WLAN) when B switches the rule off.
    const write = await holdRequest(a, '**/api/store/destination');
    try {
      await edA.locator('[data-testid=point-save]').click();
      await write.held;
      await b.locator(`[data-point-id="${mic}"] .switch`).click();
      await waitFor(async () => (await storedRule(mic)).active === false, HANG_MS, 'B\'s switch stored');
    } finally {
      await write.release();
    }
    await stale(a).waitFor();
    if (await stale(a).locator('[data-testid=stale-again]').count()) throw new Error('asked "again" though no question came before');
    const note = await stale(a).locator('[data-testid=stale-note]').textContent();
    if (!note.includes('Already stored from your save: Mode. That stays stored whatever you choose.')) throw new Error(`the question says: ${note}`);
    await stale(a).locator('[data-testid=stale-compare]').click();
    const diff = stale(a).locator('[data-testid=stale-diff]');
    if (await diff.locator('tr[data-field="Mode"]').count()) throw new Error(`the user's own stored mode is compared as theirs: ${await diff.textContent()}`);
    const cells = async (field) => (await diff.locator(`tr[data-field="${field}"] td[data-col]`).allTextContents()).join(' | ');
    if ((await cells('Active')) !== '✓ | ✗ | ✗' || (await cells('Destination')) !== 'e2e://h/light/red | e2e://h/light/red | e2e://h/light/blue')
      throw new Error(`compared: ${await diff.textContent()}`);
    await shot(a, 'point-split-question');
    await stale(a).locator('[data-testid=stale-cancel]').click();
    await edA.locator('[data-testid=editor-message]', { hasText: 'Partly saved. Stored: Mode. Not stored: Destination; that is still in the form.' }).waitFor();
    let stored = await storedRule(mic);
    if (stored.mode !== 'string' || stored.destination !== 'e2e://h/light/red' || stored.active) throw new Error(`stored: ${JSON.stringify(stored)}`);
    // Saved again: asked about B's change only; Keep mine stores the destination beside it.
    await edA.locator('[data-testid=point-save]').click();
    await stale(a).waitFor();
    await stale(a).locator('[data-testid=stale-compare]').click();
    const rows = await stale(a).locator('[data-testid=stale-diff] tr[data-field]').evaluateAll((l) => l.map((r) => r.getAttribute('data-field')).join(' '));
    if (rows !== 'Destination Active') throw new Error(`compared: ${rows}`);
    await stale(a).locator('[data-testid=stale-mine]').click();
    await edA.locator('[data-testid=editor-message]', { hasText: 'Saved' }).waitFor();
    stored = await storedRule(mic);
    if (stored.mode !== 'string' || stored.destination !== 'e2e://h/light/blue' || stored.active) throw new Error(`stored: ${JSON.stringify(stored)}`);
  });

  const ON_AIR_TOPIC = 'studio1/onair';
  const onAirSource = { protocol: 'node', ip: studio, path: `/MQTT/${ON_AIR_TOPIC}` };
  const storeEntry = async (id) => (await api('GET', '/api/store')).store.find((e) => e.id === id);
  const tallyOnAir = async (id, value) => {
    if (!publish(ON_AIR_TOPIC, value)) throw new Error(`the tally ${value} was not published`);
    await waitFor(async () => (await storeEntry(id))?.value === value, HANG_MS, `the tally ${value} in the store entry`);
  };
  const closeEditor = async (page) => {
    await page.keyboard.press('Escape');
    await page.locator('[data-testid=point-editor]').waitFor({ state: 'detached' });
  };
  // The editor a step before left open (a rule's) is closed first: it covers the navigation.
  const openEntry = async (page, id) => {
    if (await page.locator('[data-testid=point-editor]').count()) await closeEditor(page);
    await openScreen(page, '/points');
    await page.getByRole('tab', { name: /^Store/ }).click();
    await page.locator(`[data-point-id="${id}"]`).click();
    return page.locator('[data-testid=point-editor]');
  };
  const shownValue = (editor) => editor.locator('[data-testid=editor-value]').textContent();
  let onAir;

  await step('a tally-fed store entry renamed while the tally changes before and during the Save: stored with no question, holding the newest tally', a, async () => {
    await waitFor(async () => (await nodeOf(studio))?.state === 'connected', HANG_MS, 'the broker node connected');
    onAir = (await api('POST', '/api/store/store', { name: 'On air', ...onAirSource })).id;
    await tallyOnAir(onAir, 'ON');
    const ed = await openEntry(a, onAir);
    await waitFor(async () => (await shownValue(ed)) === 'ON', HANG_MS, 'the editor showing the tally ON');
    await ed.locator('input[name=name]').fill('Studio 1 on air');
    await tallyOnAir(onAir, 'STANDBY');
    const write = await holdRequest(a, '**/api/store/store');
    try {
      await ed.locator('[data-testid=point-rename]').click();
      const sent = await write.held;
      if ('value' in sent || sent.keepValue !== true || sent.id !== onAir || !sent.version || sent.name !== 'Studio 1 on air') throw new Error(`sent: ${JSON.stringify(sent)}`);
      await tallyOnAir(onAir, 'OFF');
    } finally {
      await write.release();
    }
    await ed.locator('[data-testid=editor-message]', { hasText: 'Saved' }).waitFor();
    if (await stale(a).count()) throw new Error('asked though only the tally wrote');
    const stored = await storeEntry(onAir);
    if (stored.name !== 'Studio 1 on air' || stored.value !== 'OFF') throw new Error(`stored: ${JSON.stringify(stored)}`);
    await waitFor(async () => (await shownValue(ed)) === 'OFF', HANG_MS, 'the editor showing the tally OFF');
    await shot(a, 'store-renamed');
    await closeEditor(a);
  });

  await step("a store entry renamed after the other user's rename: asked, the tally beside it asks nothing", a, async () => {
    const edA = await openEntry(a, onAir);
    // Typed before the other's rename: the field keeps it, and the editor says so before Save.
    await edA.locator('input[name=name]').fill('On air (A)');
    const edB = await openEntry(b, onAir);
    await edB.locator('input[name=name]').fill('On air (B)');
    await edB.locator('[data-testid=point-rename]').click();
    await edB.locator('[data-testid=editor-message]', { hasText: 'Saved' }).waitFor();
    await closeEditor(b);
    await edA.locator('[data-testid=store-renamed-elsewhere]', { hasText: 'Someone else renamed this data point to "On air (B)" since you opened it' }).waitFor();
    await tallyOnAir(onAir, 'ON');
    await edA.locator('[data-testid=point-rename]').click();
    await stale(a).waitFor();
    const said = await stale(a).locator('[data-testid=stale-text]').textContent();
    if (!said.includes('Someone else renamed this data point')) throw new Error(`the question says: ${said}`);
    await stale(a).locator('[data-testid=stale-compare]').click();
    const cells = (await stale(a).locator('[data-testid=stale-diff] tr[data-field="Name"] td[data-col]').allTextContents()).join(' | ');
    if (cells !== 'Studio 1 on air | On air (B) | On air (A)') throw new Error(`compared: ${cells}`);
    await shot(a, 'store-rename-question');
    await stale(a).locator('[data-testid=stale-mine]').click();
    await edA.locator('[data-testid=editor-message]', { hasText: 'Saved' }).waitFor();
    const stored = await storeEntry(onAir);
    if (stored.name !== 'On air (A)' || stored.value !== 'ON') throw new Error(`stored: ${JSON.stringify(stored)}`);
    await closeEditor(a);
  });

  await step('a store entry renamed after the other user deleted it: not saved silently, made again only when asked', a, async () => {
    const edA = await openEntry(a, onAir);
    await edA.locator('input[name=name]').fill('On air, again');
    const edB = await openEntry(b, onAir);
    await edB.getByRole('button', { name: /^Delete / }).click();
    await waitFor(async () => !(await storeEntry(onAir)), HANG_MS, 'the entry deleted');
    await edB.waitFor({ state: 'detached' });
    await edA.locator('[data-testid=point-rename]').click();
    await gone(a).waitFor();
    if (await edA.locator('[data-testid=editor-message]', { hasText: 'Saved' }).count()) throw new Error('said "Saved" for an entry deleted meanwhile');
    const bySource = async () => (await api('GET', '/api/store')).store.filter((e) => e.ip === studio && e.path === onAirSource.path);
    if ((await bySource()).length) throw new Error('made again before the user chose to');
    await shot(a, 'store-gone-question');
    await gone(a).locator('[data-testid=gone-recreate]').click();
    await edA.locator('[data-testid=editor-message]', { hasText: 'Created again under a new id' }).waitFor();
    const [again] = await bySource();
    if (!again || again.id === onAir || again.name !== 'On air, again') throw new Error(`made: ${JSON.stringify(again)}`);
    onAir = again.id;
    await tallyOnAir(onAir, 'OFF');
    await closeEditor(a);
  });

  await step('after a restart the renamed store entry shows its name and never a tally value read before the rename', a, async () => {
    await tallyOnAir(onAir, 'ON');
    const ed = await openEntry(a, onAir);
    await ed.locator('input[name=name]').fill('Studio 1 on air');
    await ed.locator('[data-testid=point-rename]').click();
    await ed.locator('[data-testid=editor-message]', { hasText: 'Saved' }).waitFor();
    await tallyOnAir(onAir, 'OFF');
    // The broker forgets the tally: after the restart nothing comes from it until the tally
    // changes, so the entry shows what the database kept.
    await tallyOnAir(onAir, '');
    earlierRuns.push(...(await service.restart()));
    await waitFor(async () => !service.exited && (await fetch(`${base}/health`)).ok, HANG_MS, 'the restarted service');
    const restarted = await storeEntry(onAir);
    console.log(`after the restart the entry reads: ${JSON.stringify(restarted)}`);
    if (restarted?.name !== 'Studio 1 on air' || restarted.value !== '') throw new Error(`after the restart: ${JSON.stringify(restarted)}`);
    await tallyOnAir(onAir, 'OFF');
  });
} catch (e) {
  checks.check('truesaves e2e run', false, e.stack || String(e));
} finally {
  await closeBrowser(browser);
  device.close();
  device.closeAllConnections();
  broker.kill();
  const reports = [...earlierRuns, ...(await service.stop())];
  checks.check('the service reported no sanitizer finding', reports.length === 0, reports.join(' | '));
  fs.rmSync(service.tmp, { recursive: true, force: true });
}
checks.finish();
