// End-to-end test of what the app tells about a rule's source and its last firing: a source the
// MQTT node refuses (a path outside its tree) shows the node's reason on the rule, in its editor
// and in Subscriptions, and the mark clears live once that source is subscribed; a firing whose
// destination fails reads as one story (nothing sent, the failure under the destination, not
// under the code); a rule without a source reads as what fires it, on every screen, in English
// and German. A real mosquitto broker; everything inside a private network namespace (loopback).
//
// usage: node sources.mjs --service <exe> --chromium <exe> --artifacts <dir>
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { rest } from './load.mjs';
import { Checks, chromiumArgs, followRestCalls, HANG_MS, openApp, openScreen, parseArgs, reenterInNamespace, SKIP, startBroker, startService, waitFor } from './support.mjs';
import { closeBrowser, launchChromium, screenshot } from './browser.mjs';

const args = parseArgs();
if (spawnSync('sh', ['-c', 'command -v mosquitto']).status !== 0) {
  console.log('SKIP: no mosquitto');
  process.exit(SKIP);
}
reenterInNamespace('TVQ_E2E_NS', []);

const { chromium } = await import('playwright-core');
const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-sources'));
fs.mkdirSync(artifacts, { recursive: true });
const checks = new Checks();
const step = (...a) => checks.step(...a);
const shot = (page, name) => screenshot(page, { path: path.join(artifacts, name) });

const service = await startService('sources', args.service, artifacts);
const { tmp, port, base } = service;

// The broker; two loopback addresses: one per node that names it by address.
const { port: brokerPort, proc: broker, publish } = await startBroker(tmp, ['127.0.0.1', '127.0.0.2']);

const api = (method, route, body) => rest(base, method, route, body);
const listening = (p) =>
  new Promise((resolve) => {
    const s = net.connect(p, '127.0.0.1', () => (s.destroy(), resolve(true)));
    s.on('error', () => resolve(false));
  });

// Every screen of the navigation with what a user reads there: the text and the tooltips.
async function screenTexts(page) {
  const hrefs = await page.locator('nav a.nav-item').evaluateAll((as) => as.map((a) => a.getAttribute('href')));
  const texts = [];
  for (const href of hrefs) {
    await openScreen(page, href);
    texts.push([href, await page.evaluate(() => [document.body.innerText, ...[...document.querySelectorAll('[title]')].map((e) => e.getAttribute('title'))].join('\n'))]);
  }
  return texts;
}

let browser;
try {
  await waitFor(async () => !service.exited && (await fetch(`${base}/health`)).ok, HANG_MS, 'the service');
  await waitFor(() => listening(brokerPort), HANG_MS, 'the broker');
  const desk = (await api('POST', '/api/nodes', { type: 'mqtt', name: 'Desk broker', ip: '127.0.0.1', port: brokerPort })).id;
  await waitFor(async () => (await api('GET', '/api/nodes')).some((n) => n.id === desk && n.state === 'connected'), HANG_MS, 'the MQTT node connected');
  if (!publish('studio/light', 'on')) throw new Error('mosquitto_pub failed');

  browser = await launchChromium(chromium, { executablePath: args.chromium || '/usr/bin/chromium', args: chromiumArgs() }, artifacts);
  const ctx = await browser.newContext({ locale: 'en-US', viewport: { width: 1300, height: 950 } });
  ctx.setDefaultTimeout(HANG_MS);
  const page = await ctx.newPage();
  followRestCalls(page);
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  page.on('dialog', (d) => void d.accept());
  await openApp(page, base + '/points');
  const ed = page.locator('[data-testid=point-editor]');
  const rowOf = (name) => page.locator('[data-testid=points-list] [role=row]', { hasText: name });
  const tab = (name) => page.locator('[role=tab]', { hasText: name });
  const create = async (name, nodePath) => {
    await page.locator('[data-testid=point-add]').click();
    const form = page.locator('[data-testid=point-form]');
    await form.locator('input[name=name]').fill(name);
    await form.locator('input[name=protocol]').fill('node');
    await form.locator('select[name=ip]').selectOption(desk);
    await form.locator('input[name=path]').fill(nodePath);
    await form.locator('button[type=submit]').click();
    await form.waitFor({ state: 'detached' });
  };

  // --- a source the node refuses ------------------------------------------------------------------
  const BAD = /Source not subscribed: bad path '\/studio\/light'.*\/MQTT\/studio\/light/;
  await step('a rule on a path outside the MQTT tree says so when it is made, with the node\'s reason', async () => {
    await create('Studio light', '/studio/light');
    const done = page.locator('[data-testid=point-done]');
    await waitFor(async () => /but its source is not subscribed: bad path/.test(await done.textContent()), HANG_MS, 'the refusal in the notice');
    if (!(await done.getAttribute('class')).includes('notice-warn')) throw new Error('not a warning');
  });
  await step('the rule is marked in the list with the reason, not "not fired yet"', async () => {
    const row = rowOf('Studio light');
    await waitFor(async () => (await row.getAttribute('data-source-refused')) === 'true', HANG_MS, 'the mark on the row');
    const outcome = await row.locator('[data-testid=point-outcome]').innerText();
    if (!BAD.test(outcome) || /not fired yet/.test(outcome)) throw new Error(outcome);
    await shot(page, 'sources-refused-list.png');
  });
  await step('its editor shows the reason beside the source', async () => {
    await rowOf('Studio light').click();
    const text = await ed.locator('[data-testid=editor-source-refused]').innerText();
    if (!BAD.test(text)) throw new Error(text);
    await shot(page, 'sources-refused-editor.png');
    await page.keyboard.press('Escape');
    await ed.waitFor({ state: 'detached' });
  });
  await step('Subscriptions marks the source with the reason', async () => {
    await tab('Subscriptions').click();
    const row = page.locator('[data-testid=points-list] [role=row][data-source-refused=true]');
    await waitFor(async () => (await row.count()) === 1, HANG_MS, 'one marked subscription');
    const text = await row.innerText();
    if (!BAD.test(text)) throw new Error(text);
    await shot(page, 'sources-refused-subscriptions.png');
    await tab('Rules').click();
  });
  await step('made again with the path the reason names, the rule is unmarked and fires from the topic', async () => {
    await create('Studio light on air', '/MQTT/studio/light');
    const done = page.locator('[data-testid=point-done]');
    if (!(await done.getAttribute('class')).includes('notice-ok') || /not subscribed/.test(await done.textContent())) throw new Error(await done.textContent());
    const row = rowOf('Studio light on air');
    await waitFor(async () => (await row.locator('[data-testid=point-value]').textContent()) === 'on', HANG_MS, 'the topic\'s value');
    if ((await row.getAttribute('data-source-refused')) !== null) throw new Error('marked');
  });
  await step('a refusal clears live once the same source is subscribed (its address gets the MQTT node)', async () => {
    // The broker's address first belongs to a node kind that subscribes nothing.
    const plain = (await api('POST', '/api/nodes', { type: 'http-rest', name: 'Web', ip: '127.0.0.2', port: brokerPort })).id;
    await api('POST', '/api/store/rule', { name: 'Fader by address', protocol: 'tcp', ip: `127.0.0.2:${brokerPort}`, path: '/MQTT/studio/light' });
    const row = rowOf('Fader by address');
    await waitFor(async () => (await row.getAttribute('data-source-refused')) === 'true', HANG_MS, 'the mark');
    if (!/http-rest/.test(await row.locator('[data-testid=point-outcome]').innerText())) throw new Error('no reason');
    await api('DELETE', `/api/nodes/${plain}`);
    await api('POST', '/api/nodes', { type: 'mqtt', name: 'Desk broker 2', ip: '127.0.0.2', port: brokerPort });
    await waitFor(async () => (await row.getAttribute('data-source-refused')) === null, HANG_MS, 'the mark cleared');
    await waitFor(async () => (await row.locator('[data-testid=point-value]').textContent()) === 'on', HANG_MS, 'the topic\'s value');
  });

  // --- a firing whose destination fails -------------------------------------------------------------
  const level = (await api('POST', '/api/store/rule', { name: 'Desk level', destination: 'https://x' })).id;
  await api('POST', '/api/store/code', { kind: 'rule', id: level, code: 'return value' });
  await api('POST', '/api/store/mode', { kind: 'rule', id: level, mode: 'lua' });
  await step('a firing whose destination fails reads as one story, its failure under the destination', async () => {
    await rowOf('Desk level').click();
    await ed.locator('input[placeholder="Value (optional)"]').fill('24');
    await ed.locator('[data-testid=point-fire]').click();
    const res = ed.locator('[data-testid=fire-result]');
    await waitFor(async () => (await res.getAttribute('class')).includes('notice-warn'), HANG_MS, 'the outcome of the firing');
    // The reason comes by the log feed, apart from the firing's live updates: until it is in, the
    // result says that none was reported yet.
    await waitFor(async () => /Reason: see Destination/.test(await res.textContent()), HANG_MS, 'the reason in the fire result');
    const said = await res.textContent();
    // The reason stands once, under the destination; the fire result and the outcome point there.
    if (!/sent nothing/.test(said) || !/Reason: see Destination/.test(said) || /incomplete URL/.test(said)) throw new Error(said);
    const outcome = ed.locator('[data-testid=editor-outcome]');
    await waitFor(async () => /Nothing sent\. Reason: see Destination/.test(await outcome.innerText()), HANG_MS, 'the outcome in the editor');
    const sent = await ed.locator('[data-testid=editor-sent]').innerText();
    if (sent.includes('24') || !/nothing/.test(sent)) throw new Error(`Sent: ${sent}`);
    const all = await ed.innerText();
    if (/Sent "|= 24/.test(all)) throw new Error(`a sent value beside the failure: ${all}`);
    const underDestination = await ed.locator('.node-field .field-error').allInnerTexts();
    if (!underDestination.some((e) => e.includes('incomplete URL'))) throw new Error(`under the destination: ${underDestination.join(' | ')}`);
    if (await ed.locator('.field:has(textarea[name=code]) .field-error').count()) throw new Error('an error under the valid code');
    if ((await ed.locator('dl.facts').innerText()).includes('manual://')) throw new Error('internal source address shown');
    await shot(page, 'sources-failed-firing.png');
    await page.keyboard.press('Escape');
    await ed.waitFor({ state: 'detached' });
  });

  // --- no internal address on any screen -----------------------------------------------------------
  const inline = (await api('POST', '/api/store/rule', { name: 'Inline boom', destination: 'lua:error("boom")' })).id;
  await api('POST', '/api/store/log', { kind: 'rule', id: inline, enabled: true });
  await api('POST', '/api/store/rule/run', { name: 'Inline boom', value: '5' });
  await waitFor(async () => (await rowOf('Inline boom').getAttribute('data-failed')) === 'true', HANG_MS, 'the script error in the list');
  for (const [lang, words] of [
    ['en', 'fired by hand or by a task'],
    ['de', 'von Hand oder durch eine Aufgabe ausgelöst'],
  ]) {
    await step(`no screen shows "manual://" (${lang}); a rule without a source reads "${words}"`, async () => {
      await page.selectOption('select.lang', lang);
      const found = (await screenTexts(page)).filter(([, text]) => text.includes('manual://')).map(([href]) => href);
      await openScreen(page, '/points');
      const source = await rowOf('Desk level').locator('[role=gridcell]').nth(1).innerText();
      if (source.trim() !== words) throw new Error(`source cell: ${source}`);
      await rowOf('Inline boom').click();
      const editor = await ed.innerText();
      if (!editor.includes(words) || !editor.includes('boom')) throw new Error(`editor: ${editor}`);
      if (editor.includes('manual://')) found.push('the rule editor');
      await page.keyboard.press('Escape');
      await ed.waitFor({ state: 'detached' });
      if (found.length) throw new Error(`shown on ${found.join(', ')}`);
    });
  }
  await page.selectOption('select.lang', 'en');
  checks.check('no page errors', pageErrors.length === 0, pageErrors.join('; '));
} catch (e) {
  checks.check('sources e2e run', false, e.stack || String(e));
} finally {
  await closeBrowser(browser);
  const reports = await service.stop();
  broker.kill('SIGTERM');
  checks.check('the service reported no sanitizer finding', reports.length === 0, reports.join(' | '));
  fs.rmSync(tmp, { recursive: true, force: true });
}
checks.finish();
