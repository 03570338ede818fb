// End-to-end test of what the routing-group editor and the scheduled tasks tell before and
// after a change: a deleted group's tasks, the saved rows of a device that could not be read,
// what Compare compares, a Capture that another user's save refuses (the stored rows counted, the
// typed row kept), and "Last triggered" as the scheduler fires. One device answers on its
// control port (Stage-Box); another is announced but never answers (Silent-Box).
//
// usage: node groupTasks.mjs --service <exe> --chromium <exe> --peer <dante_mdns_peer.py> --artifacts <dir>
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { DANTE_NETWORK, startDanteRig } from './danteRig.mjs';
import { misfits } from './fitCheck.mjs';
import { answerQuestion, Checks, chromiumArgs, HANG_MS, openApp, openScreen, parseArgs, reenterInNamespace, waitFor, waitForLiveOpen } from './support.mjs';
import { closeBrowser, launchChromium, screenshot } from './browser.mjs';

const args = parseArgs();
reenterInNamespace('TVQ_E2E_NS', DANTE_NETWORK);

const { chromium } = await import('playwright-core');
const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-group-tasks'));
fs.mkdirSync(artifacts, { recursive: true });
const checks = new Checks();
const step = (...a) => checks.step(...a);

const rig = await startDanteRig({
  service: args.service,
  peer: args.peer,
  artifacts,
  name: 'group-tasks',
  device: { tx: ['out1', 'out2', 'out3'], rx: [{ name: 'in1', txChannel: 'out1', txDevice: 'Other', status: 9 }, { name: 'in2', txChannel: '', txDevice: '', status: 0 }] },
  // Silent-Box's control port is one nothing listens on: it is listed, its channels never load.
  announce: ['dante:Stage-Box:stagebox.local.:4440:8800:Maker:Box 16', 'dante:Silent-Box:silentbox.local.:4450:8810:Maker:Box 8'],
});
const { base } = rig;
const rest = async (method, route, body) => {
  const r = await fetch(base + route, { method, headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body) });
  const text = await r.text();
  if (!r.ok) throw new Error(`${method} ${route}: ${r.status} ${text}`);
  return text ? JSON.parse(text) : null;
};
const savedSubs = async (id) => (await rest('GET', `/api/routing-groups/${id}`)).subs.map((s) => `${s.rxDevice}:${s.rxChannel}<${s.txDevice}:${s.txChannel}`).sort();
const sub = (rxDevice, rxChannel, txDevice, txChannel) => ({ kind: 'dante', rxDevice, rxChannel, txDevice, txChannel });

let browser;
try {
  await waitFor(async () => {
    const devices = await rest('GET', '/api/dante/devices');
    const named = (n) => devices.find((d) => d.name === n);
    return named('Stage-Box')?.channelsLoaded && named('Silent-Box') && !named('Silent-Box').channelsLoaded;
  }, HANG_MS, 'Stage-Box read and Silent-Box listed unread');

  browser = await launchChromium(chromium, { executablePath: args.chromium || '/usr/bin/chromium', args: chromiumArgs() }, artifacts);
  const page = await (await browser.newContext({ locale: 'en-US', viewport: { width: 1300, height: 1000 } })).newPage();
  page.setDefaultTimeout(HANG_MS);
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  // Every question the page asks, and the answers the test gives in turn (true: OK).
  const questions = [];
  const answers = [];
  page.on('dialog', (d) => {
    questions.push(d.message());
    void (answers.shift() ?? false ? d.accept() : d.dismiss());
  });
  const ask = (...given) => {
    answers.length = 0;
    answers.push(...given);
    questions.length = 0;
  };

  const show = await rest('POST', '/api/routing-groups', { name: 'Show', subs: [sub('Silent-Box', '1', 'Stage-Box', 'out1'), sub('Stage-Box', 'in2', 'Stage-Box', 'out3')] });
  await openApp(page, base + '/routing-groups');
  await page.locator('[data-testid=groups] tr[data-group=Show] button').click();
  const editor = page.locator('[data-testid=group-editor][data-group=Show]');
  const rows = editor.locator('[data-testid=group-subs] tbody tr');
  const message = editor.locator('[data-testid=group-message]');
  await rows.first().waitFor();

  // --- Capture and the saved row of a device that could not be read ------------------------------
  // The question answers with what each choice stores.
  const captureAnswering = async (answer) => {
    questions.length = 0;
    await editor.locator('[data-testid=group-capture]').click();
    return answerQuestion(page, answer);
  };
  await step('capture asks in its own dialog before dropping the saved row of an unread device, and "keep" keeps it', async () => {
    const q = await captureAnswering('keep');
    await waitFor(async () => (await message.textContent()).includes('Kept because their device was not read: 1 row.'), HANG_MS, 'the capture that kept the row');
    if (questions.length) throw new Error(`native questions: ${questions.join(' | ')}`);
    if (!q.text.includes('Replace the 2 saved rows of group "Show" by the 1 current subscription?')) throw new Error(`question: ${q.text}`);
    if (!q.text.includes('could not be read now (Silent-Box)') || !q.text.includes('Row 1 (Silent-Box:1 ⇦ Stage-Box:out1)') || q.text.includes('Stage-Box:in2')) throw new Error(`question: ${q.text}`);
    if (q.labels.join(' | ') !== 'Capture and keep these rows (stores 2 rows) | Capture and drop these rows (stores 1 row) | Cancel') throw new Error(`answers: ${q.labels.join(' | ')}`);
    const saved = await savedSubs(show.id);
    if (saved.join(' ') !== 'Silent-Box:1<Stage-Box:out1 Stage-Box:in1<Other:out1') throw new Error(`saved: ${saved.join(' ')}`);
    await waitFor(async () => (await rows.count()) === 2, HANG_MS, 'two rows on screen');
    if (!(await message.textContent()).startsWith('Captured 1 subscription.')) throw new Error(await message.textContent());
  });
  await screenshot(page, { path: path.join(artifacts, 'capture-kept-unread.png') });
  await step('Cancel changes nothing, and "drop" lets the capture drop the row, and the screen says why', async () => {
    await captureAnswering('cancel');
    await waitFor(async () => (await message.textContent()).startsWith('Not captured'), HANG_MS, 'the refusal said');
    if ((await savedSubs(show.id)).length !== 2) throw new Error('the group changed on Cancel');
    await captureAnswering('drop');
    await waitFor(async () => (await rows.count()) === 1, HANG_MS, 'one row');
    const saved = await savedSubs(show.id);
    if (saved.join(' ') !== 'Stage-Box:in1<Other:out1') throw new Error(`saved: ${saved.join(' ')}`);
    const warning = await editor.locator('[data-testid=group-warning]').textContent();
    if (!warning.includes('Not read completely, so not certain: Silent-Box')) throw new Error(warning);
  });
  await step('with no saved row of an unread device the capture asks with one way to capture', async () => {
    const q = await captureAnswering('drop');
    await waitFor(async () => (await message.textContent()).startsWith('Captured 1 subscription.'), HANG_MS, 'the capture');
    if (q.labels.join(' | ') !== 'Capture | Cancel' || q.text.includes('Silent-Box')) throw new Error(`question: ${q.text} (${q.labels.join(' | ')})`);
    await waitFor(async () => (await rows.count()) === 1, HANG_MS, 'one row');
  });

  // --- Compare with changes on screen ------------------------------------------------------------
  const caption = editor.locator('[data-testid=diff-caption]');
  await step('Compare with an unsaved row says it compares the saved group and names the row', async () => {
    await editor.locator('button', { hasText: 'Add row' }).click();
    const row = rows.nth(1);
    // The keyboard goes on in the new row.
    await waitFor(() => row.locator('input[data-field=rxDevice]').evaluate((el) => el === document.activeElement), HANG_MS, 'the focus in the new row');
    for (const [field, value] of [['rxDevice', 'Stage-Box'], ['rxChannel', 'in2'], ['txDevice', 'Stage-Box'], ['txChannel', 'out2']]) await row.locator(`input[data-field=${field}]`).fill(value);
    await editor.locator('[data-testid=group-diff]').click();
    await waitFor(async () => (await editor.locator('[data-testid=diff-unchanged]').getAttribute('data-count')) === '1', HANG_MS, 'the comparison');
    const text = await caption.textContent();
    if (!text.includes('Compared: the saved group') || !text.includes('not in it (Row 2 (Stage-Box:in2 ⇦ Stage-Box:out2))')) throw new Error(text);
    if ((await editor.locator('[data-testid=diff-add]').getAttribute('data-count')) !== '0') throw new Error('the unsaved row was compared');
    if ((await rows.count()) !== 2) throw new Error('the unsaved row is gone');
  });
  await step('Compare after removing a saved row names the removed row too', async () => {
    await rows.nth(0).locator('button', { hasText: 'Remove' }).click();
    await editor.locator('[data-testid=group-diff]').click();
    await waitFor(async () => (await caption.textContent()).includes('removed: Stage-Box:in1 ⇦ Other:out1'), HANG_MS, 'the removed row named');
    if (!(await caption.textContent()).includes('not in it (Row 1 (Stage-Box:in2 ⇦ Stage-Box:out2); removed: Stage-Box:in1 ⇦ Other:out1)')) throw new Error(await caption.textContent());
  });
  await screenshot(page, { path: path.join(artifacts, 'compare-unsaved.png') });
  await step('after Save the old comparison goes, and Compare takes in the saved row', async () => {
    await editor.locator('[data-testid=group-save]').click();
    await waitFor(async () => (await message.textContent()) === 'Saved.', HANG_MS, 'saved');
    if (await editor.locator('[data-testid=group-diff-result]').count()) throw new Error('the comparison of the old group is still shown');
    await editor.locator('[data-testid=group-diff]').click();
    await waitFor(async () => (await editor.locator('[data-testid=diff-add]').getAttribute('data-count')) === '1', HANG_MS, 'the comparison with the saved row');
    const text = await caption.textContent();
    if (text !== 'Compared: the saved group with the devices as they are now.') throw new Error(text);
  });

  await step('a new group named as an existing one is told so before it is created', async () => {
    await page.locator('[data-testid=group-name]').fill('Show');
    await page.locator('[data-testid=group-name-taken]').waitFor({ timeout: HANG_MS });
    await page.locator('[data-testid=group-name]').fill('');
    await page.locator('[data-testid=group-name-taken]').waitFor({ state: 'detached', timeout: HANG_MS });
  });

  // --- a Capture another user's save refuses ------------------------------------------------------
  await step('Capture counts the rows stored at the moment; refused by a save made while it asked, it says nothing was captured, names the stored rows and keeps the typed row', async () => {
    const two = [sub('Stage-Box', 'in1', 'Stage-Box', 'out1'), sub('Stage-Box', 'in2', 'Stage-Box', 'out2')];
    const late = await rest('POST', '/api/routing-groups', { name: 'Late show', subs: two });
    await page.reload();
    await waitForLiveOpen(page);
    await page.locator('[data-testid=groups] tr[data-group="Late show"] button').click();
    const ed = page.locator('[data-testid=group-editor][data-group="Late show"]');
    const lateRows = ed.locator('[data-testid=group-subs] tbody tr');
    await waitFor(async () => (await lateRows.count()) === 2, HANG_MS, 'two rows on screen');
    // This window out of view reads nothing meanwhile: its table still shows two rows when
    // another user saves a third.
    await page.evaluate(() => Object.defineProperty(document, 'hidden', { configurable: true, get: () => true }));
    await rest('PUT', `/api/routing-groups/${late.id}`, { name: 'Late show', description: '', subs: [...two, sub('Stage-Box', 'in4', 'Stage-Box', 'out4')] });
    await ed.locator('button', { hasText: 'Add row' }).click();
    const typed = lateRows.nth(2);
    for (const [field, value] of [['rxDevice', 'Stage-Box'], ['rxChannel', 'in3'], ['txDevice', 'Stage-Box'], ['txChannel', 'out3']]) await typed.locator(`input[data-field=${field}]`).fill(value);
    await ed.locator('[data-testid=group-capture]').click();
    const dialog = page.locator('[data-testid=question]');
    await dialog.waitFor();
    const text = (await dialog.locator('.modal-body p').allTextContents()).join('\n');
    if (!text.includes('Replace the 3 saved rows of group "Late show"')) throw new Error(`question: ${text}`);
    // While the question is open the other user saves again: four rows now.
    const four = [...two, sub('Stage-Box', 'in4', 'Stage-Box', 'out4'), sub('Stage-Box', 'in5', 'Stage-Box', 'out5')];
    await rest('PUT', `/api/routing-groups/${late.id}`, { name: 'Late show', description: '', subs: four });
    await dialog.locator('[data-answer=drop]').click();
    const refused = ed.locator('.notice-error', { hasText: 'Nothing captured' });
    await refused.waitFor();
    if (!(await refused.textContent()).includes('it now holds 4 rows as saved. Your unsaved rows stay in the table')) throw new Error(await refused.textContent());
    await screenshot(page, { path: path.join(artifacts, 'capture-refused.png') });
    if ((await savedSubs(late.id)).length !== 4) throw new Error(`captured all the same: ${(await savedSubs(late.id)).join(' ')}`);
    if ((await lateRows.count()) !== 3 || (await typed.locator('input[data-field=rxChannel]').inputValue()) !== 'in3') throw new Error('the typed row is gone');
    await page.evaluate(() => delete document.hidden);
    // Save merges the typed row with the other user's rows, after asking.
    await ed.locator('[data-testid=group-save]').click();
    await page.locator('[data-testid=stale-save] [data-testid=stale-mine]').click();
    await ed.locator('[data-testid=group-message]', { hasText: 'Saved' }).waitFor();
    const saved = (await savedSubs(late.id)).join(' ');
    if (saved !== 'Stage-Box:in1<Stage-Box:out1 Stage-Box:in2<Stage-Box:out2 Stage-Box:in3<Stage-Box:out3 Stage-Box:in4<Stage-Box:out4 Stage-Box:in5<Stage-Box:out5') throw new Error(`saved: ${saved}`);
  });

  // --- deleting a group that tasks apply -----------------------------------------------------------
  const night = await rest('POST', '/api/routing-groups', { name: 'Night', subs: [] });
  for (const [name, targetId] of [['Nightly', night.id], ['Weekend', night.id], ['Morning', show.id]])
    await rest('POST', '/api/scheduled-tasks', { name, cron: '0 0 3 * * *', action: 'routing-group', targetId, payload: 'merge' });
  await step('the delete question names the tasks that apply the group, and no other', async () => {
    await page.reload();
    await waitForLiveOpen(page);
    await page.locator('[data-testid=groups] tr[data-group=Night] button').click();
    await page.locator('[data-testid=group-editor][data-group=Night]').waitFor();
    ask(false);
    await page.locator('[data-testid=group-editor] button.danger').click();
    await waitFor(async () => questions.length === 1, HANG_MS, 'the question');
    const q = questions[0];
    if (!q.startsWith('Delete group "Night"?') || !q.includes('will do nothing once it is gone: "Nightly", "Weekend".') || q.includes('Morning')) throw new Error(q);
    if (!(await rest('GET', '/api/routing-groups')).some((g) => g.id === night.id)) throw new Error('deleted after "Cancel"');
    ask(true);
    await page.locator('[data-testid=group-editor] button.danger').click();
    await waitFor(async () => (await page.locator('[data-testid=groups] tr[data-group=Night]').count()) === 0, HANG_MS, 'the group gone');
  });

  const taskRow = (name) => page.locator(`tr[data-task="${name}"]`);
  await step('a task whose group was deleted says so on Scheduled tasks; the others do not', async () => {
    await openScreen(page, '/schedule');
    for (const name of ['Nightly', 'Weekend']) await taskRow(name).locator('[data-testid=task-target-gone]').waitFor();
    const text = await taskRow('Nightly').locator('[data-testid=task-target-gone]').textContent();
    if (!text.includes('group deleted') || !text.includes('every firing does nothing')) throw new Error(text);
    if (await taskRow('Morning').locator('[data-testid=task-target-gone]').count()) throw new Error('Morning marked');
    if (!(await taskRow('Morning').textContent()).includes('Show')) throw new Error('Morning does not name its group');
  });
  await step('its edit form says the group is gone instead of showing an id', async () => {
    await page.locator('button[aria-label="Edit Nightly"]').click();
    const form = page.locator('[data-testid=task-form]');
    await form.waitFor();
    const text = await form.textContent();
    if (!text.includes('(deleted group)') || !text.includes('no longer exists') || text.includes(night.id)) throw new Error(text);
    // Save stores no target that is gone: the form stays open and says why under the target.
    const before = (await rest('GET', '/api/scheduled-tasks')).find((x) => x.name === 'Nightly');
    await form.locator('input[name=name]').fill('Nightly renamed');
    await form.locator('button[type=submit]').click();
    await form.locator('.field-error, [role=alert]', { hasText: 'Not saved: the chosen routing group has been deleted meanwhile' }).first().waitFor();
    const after = (await rest('GET', '/api/scheduled-tasks')).find((x) => x.id === before.id);
    if (after?.name !== 'Nightly' || after.version !== before.version) throw new Error(`stored all the same: ${JSON.stringify(after)}`);
    await form.locator('input[name=name]').fill('Nightly');
    await form.locator('button', { hasText: 'Cancel' }).click();
    await form.waitFor({ state: 'detached' });
  });
  await screenshot(page, { path: path.join(artifacts, 'task-group-gone.png') });

  // --- times on screen follow the scheduler --------------------------------------------------------
  await page.evaluate(() => (window.__sameDocument = true));
  const empty = await rest('POST', '/api/routing-groups', { name: 'Empty', subs: [] });
  await rest('POST', '/api/scheduled-tasks', { name: 'Every second', cron: '* * * * * *', action: 'routing-group', targetId: empty.id, payload: 'merge' });
  const firedAt = async () => Number((await taskRow('Every second').locator('[data-testid=task-last-triggered]').getAttribute('data-at')) ?? 0);
  await step('a task added elsewhere shows up, and its "Last triggered" moves while the screen stays open', async () => {
    await waitFor(async () => (await firedAt()) > 0, HANG_MS, 'a first firing shown');
    const first = await firedAt();
    await waitFor(async () => (await firedAt()) > first, HANG_MS, 'a later firing shown');
    const text = await taskRow('Every second').locator('[data-testid=task-last-triggered]').textContent();
    if (!/\d{1,2}:\d{2}:\d{2}/.test(text)) throw new Error(`time: ${text}`);
    if (!(await page.evaluate(() => window.__sameDocument === true))) throw new Error('the page was reloaded');
  });
  await step('a group deleted elsewhere marks its task without a reload', async () => {
    await rest('DELETE', `/api/routing-groups/${empty.id}`);
    await taskRow('Every second').locator('[data-testid=task-target-gone]').waitFor();
    if (!(await page.evaluate(() => window.__sameDocument === true))) throw new Error('the page was reloaded');
  });

  // --- a node that rules use, and the import report --------------------------------------------
  await step('the delete question of a node names the rules that use it', async () => {
    const node = await rest('POST', '/api/nodes', { type: 'udp-generic', name: 'UDP desk', ip: '127.0.0.1', port: 9 });
    await rest('POST', '/api/store/rule', { name: 'to the desk', protocol: 'e2e', ip: 'h', path: '/a', destination: `node://${node.id}/UDP/send` });
    await rest('POST', '/api/store/rule', { name: 'elsewhere', protocol: 'e2e', ip: 'h', path: '/b', destination: 'e2e://h/x' });
    await openScreen(page, '/nodes');
    const del = page.locator('button[aria-label="Delete UDP desk"]');
    await waitFor(async () => {
      ask(false);
      await del.click();
      await waitFor(async () => questions.length === 1, HANG_MS, 'the question');
      return questions[0].includes('"to the desk"');
    }, HANG_MS, 'the rule named in the question');
    if (questions[0].includes('elsewhere') || !questions[0].includes('source or destination')) throw new Error(questions[0]);
    if (!(await rest('GET', '/api/nodes')).some((n) => n.id === node.id)) throw new Error('deleted after "Cancel"');
  });
  await step('the import report names the safety copy by its file, not by the service\'s folder', async () => {
    await openScreen(page, '/config');
    const doc = {
      format: 'norvelcom-tolvareen-config', formatVersion: 1, nodes: [], rules: [], scheduledTasks: [], routingGroups: [], globalVars: [], settings: {},
      variables: [{ id: '6f1c2a52-8c53-4e0e-9f4c-7f3b1a2c9d11', name: 'imported', protocol: 'imp', ip: 'h', path: '/x', value: '1', variable: 'var20000' }],
    };
    await page.setInputFiles('input[type=file]', { name: 'config.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(doc)) });
    await page.locator('button', { hasText: /^Import$/ }).click();
    const copy = page.locator('[data-testid=import-backup]');
    await copy.waitFor();
    const name = await copy.textContent();
    const report = await page.locator('[data-testid=import-report]').textContent();
    if (!/^config-before-import-.*\.json$/.test(name) || report.includes('/backup') || report.includes('Tolvareen/')) throw new Error(report);
  });
  await step('in German on a phone, the marked tasks and the comparison note fit the screen', async () => {
    const phone = await (await browser.newContext({ locale: 'de-DE', viewport: { width: 390, height: 844 } })).newPage();
    phone.setDefaultTimeout(HANG_MS);
    phone.on('pageerror', (e) => pageErrors.push(String(e)));
    await phone.goto(base + '/schedule');
    await phone.locator('tr[data-task="Nightly"] [data-testid=task-target-gone]', { hasText: 'Gruppe gelöscht' }).waitFor();
    const onSchedule = await phone.evaluate(misfits);
    await screenshot(phone, { path: path.join(artifacts, 'task-group-gone-de-390.png'), fullPage: true });
    await phone.goto(base + '/routing-groups');
    await phone.locator('[data-testid=groups] tr[data-group=Show] button').click();
    const phoneEditor = phone.locator('[data-testid=group-editor][data-group=Show]');
    await phoneEditor.locator('button', { hasText: 'Zeile hinzufügen' }).click();
    await phoneEditor.locator('[data-testid=group-subs] tbody tr').last().locator('input[data-field=rxDevice]').fill('Stage-Box');
    await phoneEditor.locator('[data-testid=group-diff]').click();
    await phoneEditor.locator('[data-testid=diff-caption]', { hasText: 'nicht enthalten' }).waitFor();
    const onEditor = await phone.evaluate(misfits);
    await screenshot(phone, { path: path.join(artifacts, 'compare-unsaved-de-390.png'), fullPage: true });
    await phone.context().close();
    const found = [...onSchedule.map((f) => `schedule: ${f}`), ...onEditor.map((f) => `editor: ${f}`)];
    if (found.length) throw new Error(found.join('; '));
  });
  // --- answers where the user is looking ------------------------------------------------------------
  // The answer's box lies within the window and within the scrolled screen (not above or below it).
  const inView = (locator) =>
    locator.evaluate((el) => {
      const r = el.getBoundingClientRect();
      const main = document.getElementById('main').getBoundingClientRect();
      const top = Math.max(0, main.top);
      const bottom = Math.min(window.innerHeight, main.bottom);
      return { ok: r.height > 0 && r.top >= top - 1 && r.bottom <= bottom + 1 && r.left >= -1 && r.right <= window.innerWidth + 1, box: `${Math.round(r.top)}–${Math.round(r.bottom)} in ${Math.round(top)}–${Math.round(bottom)}` };
    });
  const seventeen = Array.from({ length: 17 }, (_, i) => sub('Stage-Box', `in${i + 1}`, 'Stage-Box', `out${(i % 3) + 1}`));
  const tall = await rest('POST', '/api/routing-groups', { name: 'Tall', subs: seventeen });
  await step('on a German phone, a refused Capture and a refused Delete of a long group answer inside the screen', async () => {
    const phone = await (await browser.newContext({ locale: 'de-DE', viewport: { width: 390, height: 844 } })).newPage();
    phone.setDefaultTimeout(HANG_MS);
    phone.on('pageerror', (e) => pageErrors.push(String(e)));
    phone.on('dialog', (d) => void d.accept());
    await openApp(phone, base + '/routing-groups');
    await phone.locator('[data-testid=groups] tr[data-group=Tall] button').click();
    const ed = phone.locator('[data-testid=group-editor][data-group=Tall]');
    await ed.locator('[data-testid=group-subs] tbody tr').nth(16).waitFor();
    // Saved elsewhere while the capture's question is open: nothing captured.
    await ed.locator('[data-testid=group-capture]').click();
    await phone.locator('[data-testid=question]').waitFor();
    await rest('PUT', `/api/routing-groups/${tall.id}`, { name: 'Tall', description: 'elsewhere', subs: seventeen.slice(1) });
    await phone.locator('[data-testid=question] [data-answer=drop]').click();
    const refusedCapture = ed.locator('[data-testid=group-error]', { hasText: 'Nichts übernommen' });
    await refusedCapture.waitFor();
    await waitFor(async () => (await inView(refusedCapture)).ok, HANG_MS, `the refused capture in view (${(await inView(refusedCapture)).box})`);
    await screenshot(phone, { path: path.join(artifacts, 'capture-refused-de-390.png') });
    // This window out of view reads nothing meanwhile: its Delete is based on the group it showed.
    await phone.evaluate(() => Object.defineProperty(document, 'hidden', { configurable: true, get: () => true }));
    await ed.locator('[data-testid=group-subs] tbody tr').nth(15).waitFor();
    await rest('PUT', `/api/routing-groups/${tall.id}`, { name: 'Tall', description: '', subs: seventeen });
    await ed.locator('button.danger', { hasText: 'Löschen' }).last().click();
    const refusedDelete = ed.locator('[data-testid=group-error]', { hasText: 'Nicht gelöscht' });
    await refusedDelete.waitFor();
    await waitFor(async () => (await inView(refusedDelete)).ok, HANG_MS, `the refused delete in view (${(await inView(refusedDelete)).box})`);
    await screenshot(phone, { path: path.join(artifacts, 'delete-refused-de-390.png') });
    if (!(await rest('GET', '/api/routing-groups')).some((g) => g.id === tall.id)) throw new Error('deleted all the same');
    await phone.context().close();
  });
  await step('at 1280 px, the Save of a 17-row group answers inside the screen; rows come in natural order and a typed row keeps its place', async () => {
    const ctx = await browser.newContext({ locale: 'en-US', viewport: { width: 1280, height: 800 } });
    const p = await ctx.newPage();
    p.setDefaultTimeout(HANG_MS);
    p.on('pageerror', (e) => pageErrors.push(String(e)));
    await openApp(p, base + '/routing-groups');
    await p.locator('[data-testid=groups] tr[data-group=Tall] button').click();
    const ed = p.locator('[data-testid=group-editor][data-group=Tall]');
    const tallRows = ed.locator('[data-testid=group-subs] tbody tr');
    await tallRows.nth(16).waitFor();
    const channels = () => tallRows.locator('input[data-field=rxChannel]').evaluateAll((inputs) => inputs.map((i) => i.value).join(' '));
    const natural = Array.from({ length: 17 }, (_, i) => `in${i + 1}`).join(' ');
    if ((await channels()) !== natural) throw new Error(`rows: ${await channels()}`);
    await ed.locator('[data-testid=group-add-row]').click();
    const typed = tallRows.nth(17);
    for (const [field, value] of [['rxDevice', 'Stage-Box'], ['rxChannel', 'in0'], ['txDevice', 'Stage-Box'], ['txChannel', 'out1']]) await typed.locator(`input[data-field=${field}]`).fill(value);
    await ed.locator('[data-testid=group-save]').click();
    const saved = ed.locator('[data-testid=group-message]', { hasText: 'Saved.' });
    await saved.waitFor();
    await waitFor(async () => (await inView(saved)).ok, HANG_MS, `"Saved." in view (${(await inView(saved)).box})`);
    await screenshot(p, { path: path.join(artifacts, 'saved-17-rows-1280.png') });
    if ((await savedSubs(tall.id)).length !== 18) throw new Error(`saved: ${(await savedSubs(tall.id)).join(' ')}`);
    if ((await channels()) !== `${natural} in0`) throw new Error(`the typed row moved: ${await channels()}`);
    await ctx.close();
  });
  await step('in a Berlin browser, "Last triggered" is in the service\'s time, labelled with its zone as the cron is', async () => {
    const ctx = await browser.newContext({ locale: 'en-US', timezoneId: 'Europe/Berlin', viewport: { width: 1300, height: 1000 } });
    const p = await ctx.newPage();
    p.setDefaultTimeout(HANG_MS);
    p.on('pageerror', (e) => pageErrors.push(String(e)));
    await openApp(p, base + '/schedule');
    const clock = await rest('GET', '/api/time');
    await p.locator('[data-testid=task-last-triggered-head]', { hasText: `in the service’s time, ${clock.zone}` }).waitFor();
    const cell = p.locator('tr[data-task="Every second"] [data-testid=task-last-triggered]');
    await cell.filter({ hasText: /\(UTC[+-]\d\d:\d\d\)/ }).waitFor();
    // Berlin is an hour ahead of UTC in winter, two in summer: where the service's clock differs, the browser's follows.
    const berlin = await p.evaluate(() => -new Date().getTimezoneOffset() * 60);
    const differs = await cell.locator('[data-testid=task-last-triggered-browser]').count();
    if (typeof clock.offsetSeconds === 'number' && (clock.offsetSeconds !== berlin) !== (differs > 0))
      throw new Error(`service offset ${clock.offsetSeconds} s; shown: ${await cell.textContent()}`);
    await ctx.close();
  });
  await step('a group\'s Edit takes the keyboard to its editor: "Add row" is one Tab on, whatever the rows', async () => {
    const rowsOf = Array.from({ length: 7 }, (_, i) => sub('Stage-Box', `in${i + 1}`, 'Stage-Box', `out${i + 1}`));
    await rest('POST', '/api/routing-groups', { name: 'Seven', subs: rowsOf });
    const ctx = await browser.newContext({ locale: 'en-US', viewport: { width: 1300, height: 1000 } });
    const p = await ctx.newPage();
    p.setDefaultTimeout(HANG_MS);
    await openApp(p, base + '/routing-groups');
    await p.locator('[data-testid=groups] tr[data-group=Seven] button').focus();
    await p.keyboard.press('Enter');
    await p.locator('[data-testid=group-editor][data-group=Seven] [data-testid=group-subs] tbody tr').nth(6).waitFor();
    const focused = () => p.evaluate(() => document.activeElement?.getAttribute('data-testid'));
    await waitFor(async () => (await focused()) === 'group-editor-heading', HANG_MS, 'the editor\'s heading focused');
    let tabs = 0;
    while ((await focused()) !== 'group-add-row') {
      if (++tabs > 40) break;
      await p.keyboard.press('Tab');
    }
    if (tabs > 1) throw new Error(`${tabs} Tabs from Edit to "Add row"`);
    await ctx.close();
  });
  await step('from the top of the page, Tab reaches the first Edit past the top bar and the new-group form, not through the navigation', async () => {
    const ctx = await browser.newContext({ locale: 'en-US', viewport: { width: 1300, height: 1000 } });
    const p = await ctx.newPage();
    p.setDefaultTimeout(HANG_MS);
    await openApp(p, base + '/routing-groups');
    await p.locator('[data-testid=groups] tr button').first().waitFor();
    await p.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
    const onFirstEdit = () => p.evaluate(() => document.activeElement === document.querySelector('[data-testid=groups] tr button'));
    let tabs = 0;
    while (!(await onFirstEdit())) {
      if (++tabs > 40) break;
      await p.keyboard.press('Tab');
    }
    // Skip link, brand, manual, language; name, description, capture, Create: then Edit.
    if (tabs > 10) throw new Error(`${tabs} Tabs from the top to the first Edit`);
    await ctx.close();
  });
  checks.check('no page errors', pageErrors.length === 0, pageErrors.join('; '));
} catch (e) {
  checks.check('routing groups and tasks e2e run', false, e.stack || String(e));
} finally {
  await closeBrowser(browser);
  const reports = await rig.stop();
  checks.check('the service reported no sanitizer finding', reports.length === 0, reports.join(' | '));
}
checks.finish();
