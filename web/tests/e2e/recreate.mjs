// End-to-end test that "Create it again" never writes over what someone else created meanwhile.
// Two users, each logged in from an address of its own, have the same data point open when it is
// deleted; both answer Create it again:
// - a store entry fed by an MQTT tally: A's answer makes it again and the tally feeds it; B is
//   asked (Compare shows A's entry), and taking theirs leaves A's entry with its name and the
//   tally's newest value, and B's screen never says it created anything;
// - a data point rule fed by the same tally: the same, and "Keep mine" then saves B's change over
//   A's rule by its id, the rest of A's rule staying as A made it;
// - the form for a new entry whose source someone else created while its create was on its way:
//   asked the same, and "Keep mine" updates their entry.
// Runs inside a private network namespace (loopback, plus two addresses on it that count as other
// machines, which have to log in).
//
// usage: node recreate.mjs --service <exe> --chromium <exe> --artifacts <dir>
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { rest } from './load.mjs';
import { Checks, chromiumArgs, HANG_MS, openScreen, parseArgs, reenterInNamespace, SKIP, startBroker, startService, stepsWithShots, waitFor, waitForLiveOpen } from './support.mjs';
import { closeBrowser, launchChromium } from './browser.mjs';

const [IP_A, IP_B] = ['10.77.0.1', '10.77.0.2'];
const PASSWORD = 'recreate-secret';
const args = parseArgs();
reenterInNamespace('TVQ_E2E_NS', [`ip addr add ${IP_A}/32 dev lo`, `ip addr add ${IP_B}/32 dev lo`]);
if (spawnSync('sh', ['-c', 'command -v mosquitto && command -v mosquitto_pub']).status !== 0) {
  console.log('SKIP: mosquitto not installed');
  process.exit(SKIP);
}

const { chromium } = await import('playwright-core');
const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-recreate'));
fs.mkdirSync(artifacts, { recursive: true });
const checks = new Checks();

const service = await startService('recreate', args.service, artifacts, ['host = 0.0.0.0']);
const { port, base } = service;
const api = (method, route, body) => rest(base, method, route, body);
const { proc: broker, port: brokerPort, publish } = await startBroker(service.tmp, ['127.0.0.1']);

const { shot, step } = stepsWithShots(checks, artifacts, 'recreate');
const stale = (page) => page.locator('[data-testid=stale-save]');
const gone = (page) => page.locator('[data-testid=gone-save]');
const nodeOf = async (id) => (await api('GET', '/api/nodes')).find((n) => n.id === id);
const TOPIC = 'studio1/tally';

let browser;
try {
  await waitFor(async () => !service.exited && (await fetch(`${base}/health`)).ok, HANG_MS, 'the service');
  const studio = (await api('POST', '/api/nodes', { type: 'mqtt', name: 'Studio broker', ip: '127.0.0.1', port: brokerPort })).id;
  await api('POST', '/api/password', { password: PASSWORD });
  await waitFor(async () => (await nodeOf(studio))?.state === 'connected', HANG_MS, 'the broker node connected');
  const source = { protocol: 'node', ip: studio, path: `/MQTT/${TOPIC}` };
  const ofSource = async (kind) => (await api('GET', '/api/store'))[kind].filter((e) => e.ip === studio && e.path === source.path);
  // The tally's value reaches the entries of its source.
  const tally = async (kind, value) => {
    if (!publish(TOPIC, value)) throw new Error(`the tally ${value} was not published`);
    await waitFor(async () => (await ofSource(kind)).some((e) => e.value === value), HANG_MS, `the tally ${value} in the ${kind} entry`);
  };

  browser = await launchChromium(chromium, { executablePath: args.chromium || '/usr/bin/chromium', args: chromiumArgs() }, artifacts);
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
  const openEntry = async (page, tab, id) => {
    await openScreen(page, '/points');
    await page.getByRole('tab', { name: tab }).click();
    await page.locator(`[data-point-id="${id}"]`).click();
    return page.locator('[data-testid=point-editor]');
  };
  const closeEditor = async (page) => {
    await page.keyboard.press('Escape');
    await page.locator('[data-testid=point-editor]').waitFor({ state: 'detached' });
  };
  // The question B is asked, compared: the field's row as opened | saved now (A's) | B's.
  const comparedRow = async (field) => {
    await stale(b).locator('[data-testid=stale-compare]').click();
    return (await stale(b).locator(`[data-testid=stale-diff] tr[data-field="${field}"] td[data-col]`).allTextContents()).join(' | ');
  };
  const saidNothingCreated = async (editor) => {
    const said = await editor.locator('[data-testid=editor-message]').allTextContents();
    if (said.some((s) => /Created again/.test(s))) throw new Error(`B's screen says: ${said.join(' / ')}`);
  };

  await step('a tally-fed store entry deleted while two users have it open, created again by both: the second is asked, and the first keeps its name and the newest tally', b, async () => {
    const entry = (await api('POST', '/api/store/store', { name: 'Tally', ...source })).id;
    await tally('store', 'ON');
    const edA = await openEntry(a, /^Store/, entry);
    const edB = await openEntry(b, /^Store/, entry);
    await api('DELETE', `/api/store/store/${entry}`);
    await edA.locator('[data-testid=editor-gone]').waitFor();
    await edB.locator('[data-testid=editor-gone]').waitFor();

    await edA.locator('input[name=name]').fill('Tally (A)');
    await edA.locator('[data-testid=point-rename]').click();
    await gone(a).locator('[data-testid=gone-recreate]').click();
    await edA.locator('[data-testid=editor-message]', { hasText: 'Created again under a new id' }).waitFor();
    const [made] = await ofSource('store');
    if (!made || made.name !== 'Tally (A)') throw new Error(`A made: ${JSON.stringify(made)}`);
    await tally('store', 'OFF');

    await edB.locator('input[name=name]').fill('Tally (B)');
    await edB.locator('[data-testid=point-rename]').click();
    await gone(b).locator('[data-testid=gone-recreate]').click();
    await stale(b).waitFor();
    const said = await stale(b).textContent();
    if (!said.includes('Created elsewhere meanwhile') || !said.includes('Someone created it again meanwhile')) throw new Error(`B is asked: ${said}`);
    const row = await comparedRow('Name');
    if (row !== 'Tally | Tally (A) | Tally (B)') throw new Error(`compared: ${row}`);
    await shot(b, 'store-created-meanwhile');
    await stale(b).locator('[data-testid=stale-theirs]').click();
    await edB.locator('[data-testid=editor-message]', { hasText: 'Someone else had created it again meanwhile' }).waitFor();
    await saidNothingCreated(edB);
    if ((await edB.locator('input[name=name]').inputValue()) !== 'Tally (A)') throw new Error("B's editor does not show A's entry");

    const stored = await ofSource('store');
    if (stored.length !== 1 || stored[0].id !== made.id || stored[0].name !== 'Tally (A)' || stored[0].value !== 'OFF')
      throw new Error(`stored: ${JSON.stringify(stored)}`);
    // The tally still feeds A's entry, which A's screen shows under its own name.
    await tally('store', 'ON');
    await waitFor(async () => (await edA.locator('[data-testid=editor-value]').textContent()) === 'ON', HANG_MS, "A's editor showing the newest tally");
    if ((await edA.locator('input[name=name]').inputValue()) !== 'Tally (A)') throw new Error("A's editor changed its name");
    await closeEditor(a);
    await closeEditor(b);
  });

  await step('a tally-fed rule deleted while two users have it open, created again by both: the second is asked, Take theirs keeps the first, Keep mine saves over it by id', b, async () => {
    const rule = (await api('POST', '/api/store/rule', { name: 'Tally rule', ...source, destination: 'e2e://h/light/red' })).id;
    await tally('rule', 'OFF');
    const edA = await openEntry(a, /^Rules/, rule);
    const edB = await openEntry(b, /^Rules/, rule);
    await api('DELETE', `/api/store/rule/${rule}`);
    await edA.locator('[data-testid=editor-gone]').waitFor();
    await edB.locator('[data-testid=editor-gone]').waitFor();

    await edA.locator('select[name=mode]').selectOption('string');
    await edA.locator('textarea[name=code]').fill('A: {{value}}');
    await edA.locator('[data-testid=point-save]').click();
    await gone(a).locator('[data-testid=gone-recreate]').click();
    await edA.locator('[data-testid=editor-message]', { hasText: 'Created again.' }).waitFor();
    const [made] = await ofSource('rule');
    if (!made || made.mode !== 'string' || made.code !== 'A: {{value}}') throw new Error(`A made: ${JSON.stringify(made)}`);
    await tally('rule', 'ON');

    await edB.locator('input[name=active]').check();
    await edB.locator('[data-testid=point-save]').click();
    await gone(b).locator('[data-testid=gone-recreate]').click();
    await stale(b).waitFor();
    const said = await stale(b).locator('[data-testid=stale-text]').textContent();
    if (!said.includes('Someone created it again meanwhile')) throw new Error(`B is asked: ${said}`);
    const row = await comparedRow('Mode');
    if (row !== '1:1 | string | string') throw new Error(`compared: ${row}`);
    await shot(b, 'rule-created-meanwhile');
    await stale(b).locator('[data-testid=stale-theirs]').click();
    await edB.locator('[data-testid=editor-message]', { hasText: 'Someone else had created it again meanwhile' }).waitFor();
    await saidNothingCreated(edB);
    let stored = await ofSource('rule');
    if (stored.length !== 1 || stored[0].id !== made.id || stored[0].name !== 'Tally rule' || stored[0].mode !== 'string' || stored[0].active || stored[0].value !== 'ON')
      throw new Error(`stored: ${JSON.stringify(stored)}`);
    if ((await edB.locator('select[name=mode]').inputValue()) !== 'string') throw new Error("B's editor does not show A's rule");
    await edB.locator('[data-testid=editor-gone]').waitFor({ state: 'detached' });

    // The editor now stands on A's rule: B's switch saves over it by its id, A's mode and code stay.
    await edB.locator('input[name=active]').check();
    await edB.locator('[data-testid=point-save]').click();
    await edB.locator('[data-testid=editor-message]', { hasText: 'Saved' }).waitFor();
    stored = await ofSource('rule');
    if (stored.length !== 1 || stored[0].id !== made.id || !stored[0].active || stored[0].mode !== 'string' || stored[0].code !== 'A: {{value}}')
      throw new Error(`after B's save: ${JSON.stringify(stored)}`);
    await closeEditor(a);
    await closeEditor(b);
  });

  await step('Keep mine over a rule someone else created again meanwhile saves the change by its id, keeping the rest of theirs', b, async () => {
    const [rule] = await ofSource('rule');
    const edA = await openEntry(a, /^Rules/, rule.id);
    const edB = await openEntry(b, /^Rules/, rule.id);
    await api('DELETE', `/api/store/rule/${rule.id}`);
    await edA.locator('[data-testid=editor-gone]').waitFor();
    await edB.locator('[data-testid=editor-gone]').waitFor();
    await edA.locator('[data-testid=point-save]').click();
    await gone(a).locator('[data-testid=gone-recreate]').click();
    await edA.locator('[data-testid=editor-message]', { hasText: 'Created again.' }).waitFor();
    const [made] = await ofSource('rule');
    await edB.locator('input[name=active]').uncheck();
    await edB.locator('[data-testid=point-save]').click();
    await gone(b).locator('[data-testid=gone-recreate]').click();
    await stale(b).locator('[data-testid=stale-mine]').click();
    await edB.locator('[data-testid=editor-message]', { hasText: 'Saved over the entry someone else had created again meanwhile' }).waitFor();
    const stored = await ofSource('rule');
    if (stored.length !== 1 || stored[0].id !== made.id || stored[0].active || stored[0].mode !== 'string' || stored[0].code !== 'A: {{value}}')
      throw new Error(`stored: ${JSON.stringify(stored)}`);
    await closeEditor(a);
    await closeEditor(b);
  });

  await step('the form for a new entry whose source someone else created meanwhile asks, and Keep mine updates their entry by its id', b, async () => {
    const path2 = '/MQTT/studio2/tally';
    const ofPath = async () => (await api('GET', '/api/store')).store.filter((e) => e.ip === studio && e.path === path2);
    await openScreen(b, '/points');
    await b.getByRole('tab', { name: /^Store/ }).click();
    await b.locator('[data-testid=point-add]').click();
    const form = b.locator('[data-testid=point-form]');
    await form.locator('select[name=kind]').selectOption('store');
    await form.locator('input[name=name]').fill('Studio 2 (B)');
    await form.locator('input[name=protocol]').fill('node');
    await form.locator('select[name=ip]').selectOption(studio);
    await form.locator('input[name=path]').fill(path2);
    // Someone else's entry of that source is made while B's create is on its way.
    let sent;
    await b.route('**/api/store/store', async (route) => {
      sent = route.request().postDataJSON();
      await api('POST', '/api/store/store', { name: 'Studio 2 (A)', ...source, path: path2 });
      await route.continue();
    });
    await form.locator('button[type=submit]', { hasText: 'Create' }).click();
    await stale(b).waitFor();
    await b.unroute('**/api/store/store');
    if (sent?.create !== true) throw new Error(`sent: ${JSON.stringify(sent)}`);
    if ((await ofPath()).length !== 1 || (await ofPath())[0].name !== 'Studio 2 (A)') throw new Error(`written over: ${JSON.stringify(await ofPath())}`);
    const row = await comparedRow('Name');
    if (row !== '(empty) | Studio 2 (A) | Studio 2 (B)') throw new Error(`compared: ${row}`);
    await stale(b).locator('[data-testid=stale-mine]').click();
    const done = b.locator('[data-testid=point-done]');
    await done.waitFor();
    if (!(await done.textContent()).includes('"Studio 2 (B)" updated')) throw new Error(`said: ${await done.textContent()}`);
    const stored = await ofPath();
    if (stored.length !== 1 || stored[0].name !== 'Studio 2 (B)') throw new Error(`stored: ${JSON.stringify(stored)}`);
  });
} catch (e) {
  checks.check('recreate e2e run', false, e.stack || String(e));
} finally {
  await closeBrowser(browser);
  broker.kill();
  const reports = await service.stop();
  checks.check('the service reported no sanitizer finding', reports.length === 0, reports.join(' | '));
  fs.rmSync(service.tmp, { recursive: true, force: true });
}
checks.finish();
