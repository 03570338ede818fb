// End-to-end test of what the parameter tree hands out and of what a failed write tells. A pick
// gives the path its node kind takes and goes only into the field it was asked for: an MQTT topic
// picked as source makes a rule that is subscribed (a real mosquitto broker) and MQTT offers no
// "as destination"; the rule editor's tree changes the destination only. A write the node refuses
// shows the node's reason and the paths its kind takes (a UDP path "/light", an HTTP path
// "/POST/scene"); a request the device took and never answered reads as sent, unanswered, not as
// "nothing sent"; on a German screen the service's English reason is framed as its words. Node
// forms ask only for what the kind uses. Everything inside a private network namespace.
//
// usage: node picks.mjs --service <exe> --chromium <exe> --artifacts <dir>
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { rest } from './load.mjs';
import { Checks, chromiumArgs, followRestCalls, freePort, HANG_MS, openApp, parseArgs, reenterInNamespace, SKIP, startBroker, startService, waitFor } from './support.mjs';
import { closeBrowser, launchChromium, screenshot } from './browser.mjs';

const args = parseArgs();
if (spawnSync('sh', ['-c', 'command -v mosquitto']).status !== 0) {
  console.log('SKIP: no mosquitto');
  process.exit(SKIP);
}
reenterInNamespace('TVQ_E2E_NS', []);

const { chromium } = await import('playwright-core');
const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-picks'));
fs.mkdirSync(artifacts, { recursive: true });
const checks = new Checks();
const step = (...a) => checks.step(...a);
const shot = (page, name) => screenshot(page, { path: path.join(artifacts, name) });

const service = await startService('picks', args.service, artifacts);
const { tmp, port, base } = service;

// The broker, on loopback of the namespace.
const { port: brokerPort, proc: broker, publish } = await startBroker(tmp, ['127.0.0.1']);

// A web device that answers what it is asked about itself (GET) and takes a scene change
// (POST) without ever answering it.
const unanswered = [];
const device = http.createServer((req, res) => {
  if (req.method === 'GET') return res.end('ok');
  req.resume();
  unanswered.push({ req, res, path: req.url });
});
await new Promise((r) => device.listen(0, '127.0.0.1', r));
const devicePort = device.address().port;

const api = (method, route, body) => rest(base, method, route, body);
const listening = (p) =>
  new Promise((resolve) => {
    const s = net.connect(p, '127.0.0.1', () => (s.destroy(), resolve(true)));
    s.on('error', () => resolve(false));
  });
const connected = (id) => async () => (await api('GET', '/api/nodes')).some((n) => n.id === id && n.state === 'connected');
const ruleNamed = async (name) => (await api('GET', '/api/store')).rule.find((r) => r.name === name);

let browser;
try {
  await waitFor(async () => !service.exited && (await fetch(`${base}/health`)).ok, HANG_MS, 'the service');
  await waitFor(() => listening(brokerPort), HANG_MS, 'the broker');
  const desk = (await api('POST', '/api/nodes', { type: 'mqtt', name: 'Desk broker', ip: '127.0.0.1', port: brokerPort })).id;
  const udp = (await api('POST', '/api/nodes', { type: 'udp-generic', name: 'Light desk', ip: '127.0.0.1', port: await freePort() })).id;
  const web = (await api('POST', '/api/nodes', { type: 'http-rest', name: 'Scene server', ip: '127.0.0.1', port: devicePort })).id;
  for (const [id, what] of [[desk, 'MQTT'], [udp, 'UDP'], [web, 'HTTP']]) await waitFor(connected(id), HANG_MS, `the ${what} node connected`);
  for (const [topic, value] of [['studio/light', 'on'], ['studio/fader', '7'], ['studio/fader/gain', '3']])
    if (!publish(topic, value)) throw new Error('mosquitto_pub failed');
  await waitFor(async () => {
    const tree = JSON.stringify(await api('GET', `/api/nodes/${desk}/tree`));
    return tree.includes('studio/light') && tree.includes('studio/fader/gain');
  }, HANG_MS, 'the topics in the MQTT tree');

  browser = await launchChromium(chromium, { executablePath: args.chromium || '/usr/bin/chromium', args: chromiumArgs() }, artifacts);
  const ctx = await browser.newContext({ locale: 'en-US', viewport: { width: 1300, height: 950 } });
  ctx.setDefaultTimeout(HANG_MS);
  const page = await ctx.newPage();
  followRestCalls(page);
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  page.on('dialog', (d) => void d.accept());
  await openApp(page, base + '/points');
  await page.selectOption('select.lang', 'en');
  const rowOf = (name) => page.locator('[data-testid=points-list] [role=row]', { hasText: name });
  const ed = page.locator('[data-testid=point-editor]');
  const leafOf = (scope, name) => scope.locator('.tree-leaf', { has: page.locator('.tree-name', { hasText: new RegExp(`^${name}$`) }) });
  // Opens the tree picker inside `scope` on a node and waits for its leaves.
  const openTree = async (scope, nodeId) => {
    const picker = scope.locator('details.picker');
    if (!(await picker.evaluate((d) => d.open))) await picker.locator('summary').click();
    await picker.locator('select[aria-label="Node"]').selectOption(nodeId);
    const tree = picker.locator(`[data-testid=tree][data-tree-of="${nodeId}"]`);
    await tree.locator('.tree-root').waitFor();
    return tree;
  };

  // --- a topic picked as source --------------------------------------------------------------------
  await step('an MQTT topic is offered as source only, with the path the node takes', async () => {
    await page.locator('[data-testid=point-add]').click();
    const dlg = page.locator('[data-testid=point-new-dialog]');
    const tree = await openTree(dlg, desk);
    await tree.locator('button.tree-toggle', { hasText: 'studio' }).click();
    const light = leafOf(tree, 'light');
    await light.waitFor();
    if ((await light.locator('button', { hasText: 'as destination' }).count()) !== 0) throw new Error('MQTT offered as destination');
    if (!/neither rule writes nor commands/.test(await tree.locator('[data-testid=tree-no-writes]').innerText())) throw new Error('no word that MQTT takes no writes');
    await light.locator('button', { hasText: 'as source' }).click();
    const form = dlg.locator('[data-testid=point-form]');
    const got = [await form.locator('input[name=protocol]').inputValue(), await form.locator('select[name=ip]').inputValue(), await form.locator('input[name=path]').inputValue()];
    if (got.join(' ') !== `node ${desk} /MQTT/studio/light`) throw new Error(`source fields: ${got.join(' ')}`);
    if ((await form.locator('input[name=destination]').inputValue()) !== '') throw new Error('the destination was touched');
    await shot(page, 'picks-mqtt-source.png');
    await form.locator('input[name=name]').fill('Picked light');
    await form.locator('button[type=submit]').click();
    await form.waitFor({ state: 'detached' });
  });
  await step('the rule made from the pick is subscribed: no refusal, and the topic\'s values reach it', async () => {
    const done = page.locator('[data-testid=point-done]');
    if (!(await done.getAttribute('class')).includes('notice-ok') || /not subscribed/.test(await done.textContent())) throw new Error(await done.textContent());
    const row = rowOf('Picked light');
    await waitFor(async () => (await row.locator('[data-testid=point-value]').textContent()) === 'on', HANG_MS, 'the retained value');
    if (!publish('studio/light', 'off')) throw new Error('mosquitto_pub failed');
    await waitFor(async () => (await row.locator('[data-testid=point-value]').textContent()) === 'off', HANG_MS, 'the new value');
    if ((await row.getAttribute('data-source-refused')) !== null) throw new Error('marked as refused');
  });

  await step('a topic with a value and subtopics is offered as source and opens as a folder; MQTT is no destination', async () => {
    await page.locator('[data-testid=point-add]').click();
    const dlg = page.locator('[data-testid=point-new-dialog]');
    const tree = await openTree(dlg, desk);
    await tree.locator('button.tree-toggle', { hasText: 'studio' }).click();
    const fader = tree.locator('li.tree-valued', { has: page.locator('button.tree-toggle', { hasText: 'fader' }) });
    if ((await fader.locator(':scope > .tree-value').textContent()) !== '7') throw new Error('the topic\'s own value is not shown');
    await fader.locator(':scope > button.tree-toggle').click();
    await leafOf(fader, 'gain').waitFor();
    await fader.locator(':scope > .tree-actions button', { hasText: 'as source' }).click();
    const form = dlg.locator('[data-testid=point-form]');
    if ((await form.locator('input[name=path]').inputValue()) !== '/MQTT/studio/fader') throw new Error(`path: ${await form.locator('input[name=path]').inputValue()}`);
    const option = form.locator(`select[name=destinationNode] option[value="${desk}"]`);
    if (!(await option.evaluate((el) => el.disabled)) || !(await option.textContent()).includes('takes no rule writes')) throw new Error(`MQTT offered as destination: ${await option.textContent()}`);
    await shot(page, 'picks-mqtt-valued-folder.png');
    const web_ = await openTree(dlg, web);
    await web_.locator('[data-testid=tree-state-only-note]').waitFor();
    const stateOnly = web_.locator('[data-testid=tree-state-only]');
    await stateOnly.first().waitFor();
    if ((await stateOnly.count()) < 3) throw new Error(`the HTTP tree's leaves do not say why they cannot be picked (${await stateOnly.count()} do)`);
    await shot(page, 'picks-http-state-only.png');
    await page.keyboard.press('Escape');
    await dlg.waitFor({ state: 'detached' });
  });
  await step('the service refuses a rule that writes to an MQTT node, with the reason', async () => {
    const r = await fetch(`${base}/api/store/rule`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ name: 'To the broker', destination: `node://${desk}/MQTT/studio/fader` }) });
    const body = await r.json();
    if (r.status !== 400 || !/MQTT nodes take no rule writes/.test(body.error)) throw new Error(`${r.status} ${JSON.stringify(body)}`);
    if (await ruleNamed('To the broker')) throw new Error('stored');
  });

  // --- the editor's tree changes the destination only -----------------------------------------------
  await step('the rule editor\'s tree offers destinations only, and a pick leaves the source alone', async () => {
    const before = await ruleNamed('Picked light');
    await rowOf('Picked light').click();
    let tree = await openTree(ed, desk);
    await tree.locator('button.tree-toggle', { hasText: 'studio' }).click();
    await leafOf(tree, 'light').waitFor();
    if ((await tree.locator('.tree-actions button').count()) !== 0) throw new Error('the editor offers picks from a tree that takes no writes');
    tree = await openTree(ed, udp);
    await leafOf(tree, 'send').waitFor();
    if ((await tree.locator('button', { hasText: 'as source' }).count()) !== 0) throw new Error('the editor offers "as source"');
    if ((await leafOf(tree, 'lastMessage').locator('button').count()) !== 0) throw new Error('a read-only leaf offered as destination');
    await leafOf(tree, 'send').locator('button', { hasText: 'as destination' }).click();
    if ((await ed.locator('select[name=destinationNode]').inputValue()) !== udp) throw new Error('the destination node is not the picked one');
    if ((await ed.locator('input[name=destinationPath]').inputValue()) !== '/UDP/send') throw new Error('the destination path is not the kind\'s');
    const hint = await ed.locator('.node-field .field-hint').innerText();
    if (!hint.includes('/UDP/send')) throw new Error(`the path hint: ${hint}`);
    await ed.locator('[data-testid=point-save]').click();
    await ed.locator('[data-testid=editor-message]', { hasText: 'Saved' }).waitFor();
    const after = await ruleNamed('Picked light');
    if (after.destination !== `node://${udp}/UDP/send`) throw new Error(`destination saved: ${after.destination}`);
    if (`${after.protocol} ${after.ip} ${after.path}` !== `${before.protocol} ${before.ip} ${before.path}`) throw new Error(`the source changed: ${after.protocol}://${after.ip}${after.path}`);
    await shot(page, 'picks-editor-destination.png');
    await page.keyboard.press('Escape');
    await ed.waitFor({ state: 'detached' });
  });

  // --- failures told as they happened ----------------------------------------------------------------
  const fire = async (name) => {
    await rowOf(name).click();
    await ed.locator('[data-testid=point-fire]').click();
    const res = ed.locator('[data-testid=fire-result]');
    await waitFor(async () => (await res.getAttribute('class')).includes('notice-warn'), HANG_MS, `the outcome of firing ${name}`);
    const outcome = ed.locator('[data-testid=editor-outcome]');
    await waitFor(async () => /✗/.test(await outcome.innerText()), HANG_MS, `the failure in the editor of ${name}`);
    const under = (await ed.locator('.node-field .field-error').allInnerTexts()).join(' | ');
    const said = { fire: await res.textContent(), outcome: await outcome.innerText(), sent: await ed.locator('[data-testid=editor-sent]').innerText(), under };
    return said;
  };
  const close = async () => {
    await page.keyboard.press('Escape');
    await ed.waitFor({ state: 'detached' });
  };
  await api('POST', '/api/store/rule', { name: 'Light by path', destination: `node://${udp}/light` });
  await api('POST', '/api/store/rule', { name: 'Scene by path', destination: `node://${web}/POST/scene` });
  await api('POST', '/api/store/rule', { name: 'Scene unanswered', destination: `node://${web}/HTTP-REST/POST/scene` });
  for (const [name, reason, form] of [
    ['Light by path', "UDP-Generic set: bad path '/light'", '/UDP/send'],
    ['Scene by path', "HTTP-REST set: bad path '/POST/scene'", '/HTTP-REST/POST/scene'],
  ]) {
    await step(`a refused path shows the node's reason and the paths the kind takes under the destination, once (${name})`, async () => {
      const said = await fire(name);
      const want = `Nothing sent: ${reason}. This kind takes paths like ${form}`;
      if (!said.under.includes(want)) throw new Error(`under the destination: ${said.under}`);
      if (!said.outcome.includes('Nothing sent. Reason: see Destination') || said.outcome.includes(reason)) throw new Error(`outcome: ${said.outcome}`);
      if (!said.fire.includes('Reason: see Destination') || said.fire.includes(reason)) throw new Error(`fire result: ${said.fire}`);
      if (said.under.includes('did not take the value')) throw new Error('the reason is not the node\'s');
      await shot(page, `picks-refused-${name.replace(/ /g, '-')}.png`);
      await close();
    });
  }
  await step('a request the device took and never answered reads as sent, unanswered', async () => {
    const said = await fire('Scene unanswered');
    if (!/The rule sent the value, but the device did not answer in time/.test(said.fire)) throw new Error(`fire result: ${said.fire}`);
    if (!/Sent, but the device did not answer: HTTP-REST POST \/scene: sent, no answer within 5 s/.test(said.under)) throw new Error(`under the destination: ${said.under}`);
    if (!/Sent, but the device did not answer\. Reason: see Destination/.test(said.outcome)) throw new Error(`outcome: ${said.outcome}`);
    if (/Nothing sent|sent nothing|nothing/i.test(`${said.fire} ${said.outcome} ${said.sent}`)) throw new Error(`told as nothing sent: ${said.sent}`);
    if (!unanswered.some((u) => u.path === '/scene')) throw new Error('the device did not get the request');
    await shot(page, 'picks-unanswered.png');
    await close();
  });
  await step('on a German screen the English reason is framed as the service\'s words', async () => {
    await page.selectOption('select.lang', 'de');
    await rowOf('Light by path').click();
    const under = (await ed.locator('.node-field .field-error').allInnerTexts()).join(' | ');
    const want = "Nichts gesendet: Meldung des Dienstes (englisch): „UDP-Generic set: bad path '/light'“. Diese Art nimmt Pfade wie /UDP/send an.";
    if (!under.includes(want)) throw new Error(`under the destination: ${under}`);
    const outcome = await ed.locator('[data-testid=editor-outcome]').innerText();
    if (!outcome.includes('Nichts gesendet. Grund: siehe Ziel')) throw new Error(`outcome: ${outcome}`);
    await shot(page, 'picks-german-reason.png');
    await close();
    await page.selectOption('select.lang', 'en');
  });

  // --- node forms ask for what the kind uses ----------------------------------------------------------
  await step('a node form asks for a password only where the kind uses one', async () => {
    await page.goto(base + '/');
    await page.click('[data-testid=node-add]');
    const form = page.locator('[data-testid=node-form]');
    for (const [kind, asks] of [['udp-generic', false], ['osc', false], ['http-rest', true], ['mqtt', true]]) {
      await form.locator('select[name=type]').selectOption(kind);
      const n = await form.locator('input[name=password]').count();
      if ((n > 0) !== asks) throw new Error(`${kind}: password field ${n > 0 ? 'shown' : 'missing'}`);
    }
    // The MQTT form names the user name the node sends with the password.
    await form.locator('select[name=type]').selectOption('mqtt');
    if (!(await form.innerText()).includes('sent with the user name "tolvareen"')) throw new Error('the MQTT form does not name the user name');
  });
  checks.check('no page errors', pageErrors.length === 0, pageErrors.join('; '));
} catch (e) {
  checks.check('picks e2e run', false, e.stack || String(e));
} finally {
  await closeBrowser(browser);
  const reports = await service.stop();
  broker.kill('SIGTERM');
  for (const u of unanswered) u.res.destroy();
  device.close();
  checks.check('the service reported no sanitizer finding', reports.length === 0, reports.join(' | '));
  fs.rmSync(tmp, { recursive: true, force: true });
}
checks.finish();
