// End-to-end test that two users at once never silently undo each other, in two browser windows:
// rows both added to one routing group are both kept ("Keep mine"), and the other window learns of
// the save; Apply after another user's save shows the saved group and asks before it sends; a
// task saved after another user's cron change keeps that cron; two users adding a global variable
// at once keep both, and the second is told where it went; a rule, a script rule and a routing
// group deleted elsewhere while open keep what was typed, say so, and can be created again.
//
// usage: node together.mjs --service <exe> --chromium <exe> --artifacts <dir>
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { rest } from './load.mjs';
import { Checks, chromiumArgs, HANG_MS, openApp, openScreen, parseArgs, reenterInNamespace, startService, stepsWithShots, waitFor } from './support.mjs';
import { closeBrowser, launchChromium } from './browser.mjs';

const args = parseArgs();
reenterInNamespace('TVQ_E2E_NS', []);

const { chromium } = await import('playwright-core');
const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-together'));
fs.mkdirSync(artifacts, { recursive: true });
const checks = new Checks();
const service = await startService('together', args.service, artifacts);
const api = (method, route, body) => rest(service.base, method, route, body);

// A window whose native questions (confirm) are answered in turn as the step says (true: OK,
// none left: Cancel); each question is kept.
async function openWindow(browser) {
  const ctx = await browser.newContext({ locale: 'en-US', viewport: { width: 1280, height: 900 } });
  ctx.setDefaultTimeout(HANG_MS);
  const page = await ctx.newPage();
  const asked = [];
  const answers = [];
  page.on('dialog', (d) => {
    asked.push(d.message());
    void (answers.shift() ? d.accept() : d.dismiss());
  });
  await openApp(page, service.base + '/nodes');
  return { page, asked, answer: (...given) => answers.splice(0, answers.length, ...given) };
}

const { shot, step } = stepsWithShots(checks, artifacts, 'together');

const row = (rxChannel, txChannel) => ({ kind: 'dante', rxDevice: 'Stage-Box', rxChannel, txDevice: 'Desk', txChannel });
// "in3<out3" for each stored row, sorted (the service keeps its own order).
const storedRows = async (id) => (await api('GET', `/api/routing-groups/${id}`)).subs.map((s) => `${s.rxChannel}<${s.txChannel}`).sort().join(' ');
const stale = (page) => page.locator('[data-testid=stale-save]');
const gone = (page) => page.locator('[data-testid=gone-save]');

async function openGroup(page, name) {
  await openScreen(page, '/routing-groups');
  await page.locator(`[data-testid=groups] tr[data-group="${name}"] button`).click();
  const editor = page.locator(`[data-testid=group-editor][data-group="${name}"]`);
  await editor.locator('[data-testid=group-subs] tbody tr').first().waitFor();
  return editor;
}
async function addRow(editor, rx, tx) {
  await editor.getByRole('button', { name: 'Add row' }).click();
  const last = editor.locator('[data-testid=group-subs] tbody tr').last();
  await last.locator('input[data-field=rxDevice]').fill('Stage-Box');
  await last.locator('input[data-field=rxChannel]').fill(rx);
  await last.locator('input[data-field=txDevice]').fill('Desk');
  await last.locator('input[data-field=txChannel]').fill(tx);
}
async function removeRow(editor, rx) {
  const at = await editor.locator('[data-testid=group-subs] tbody tr input[data-field=rxChannel]').evaluateAll((l, want) => l.findIndex((i) => i.value === want), rx);
  await editor.locator('[data-testid=group-subs] tbody tr').nth(at).getByRole('button', { name: 'Remove' }).click();
}
const shownRows = (editor) => editor.locator('[data-testid=group-subs] tbody tr input[data-field=rxChannel]').evaluateAll((l) => l.map((i) => i.value).sort().join(' '));

let browser;
try {
  await waitFor(async () => !service.exited && (await fetch(`${service.base}/health`)).ok, HANG_MS, 'the service');
  const group = await api('POST', '/api/routing-groups', { name: 'Studio A', subs: [row('in1', 'out1'), row('in2', 'out2')] });
  browser = await launchChromium(chromium, { executablePath: args.chromium || '/usr/bin/chromium', args: chromiumArgs() }, artifacts);
  const L = await openWindow(browser);
  const R = await openWindow(browser);

  // --- a routing group's rows ---------------------------------------------------------------------
  await step('two users each add a row to one group; the later answers Keep mine: both rows stored, the other window shows them', L.page, async () => {
    const edL = await openGroup(L.page, 'Studio A');
    const edR = await openGroup(R.page, 'Studio A');
    await addRow(edL, 'in4', 'out1'); // typed before R's save: L's table keeps it and does not follow
    await addRow(edR, 'in3', 'out3');
    await edR.locator('[data-testid=group-save]').click();
    await edR.locator('[data-testid=group-message]', { hasText: 'Saved' }).waitFor();
    await edL.locator('[data-testid=group-save]').click();
    await stale(L.page).waitFor();
    const note = await stale(L.page).locator('[data-testid=stale-note]').textContent();
    if (!note.includes('The other user added these rows; they stay: Stage-Box:in3 ⇦ Desk:out3.')) throw new Error(`the question says: ${note}`);
    await stale(L.page).locator('[data-testid=stale-compare]').click();
    const in3 = stale(L.page).locator('[data-testid=stale-diff] tr[data-field="Stage-Box:in3"]');
    if ((await in3.locator('td[data-col=opened]').textContent()) !== '(no row)' || (await in3.locator('td[data-col=mine]').textContent()) !== '⇦ Desk:out3')
      throw new Error(`compared: ${await in3.textContent()}`);
    await shot(L.page, 'group-question');
    await stale(L.page).locator('[data-testid=stale-mine]').click();
    await edL.locator('[data-testid=group-message]', { hasText: 'Saved' }).waitFor();
    const stored = await storedRows(group.id);
    if (stored !== 'in1<out1 in2<out2 in3<out3 in4<out1') throw new Error(`stored: ${stored}`);
    // R's window holds no changes: it shows the saved group, and says why.
    await edR.locator('[data-testid=group-elsewhere]', { hasText: 'Someone else saved this group' }).waitFor();
    if ((await shownRows(edR)) !== 'in1 in2 in3 in4') throw new Error(`R shows: ${await shownRows(edR)}`);
    if (await edR.locator('[data-testid=group-message]').count()) throw new Error('R still says "Saved."');
  });

  await step('Apply with a change on screen after another user\'s save: the save merges, the table shows the saved group, and Apply asks first', L.page, async () => {
    const edL = L.page.locator('[data-testid=group-editor]');
    const edR = R.page.locator('[data-testid=group-editor]');
    await removeRow(edL, 'in1'); // not saved
    await addRow(edR, 'in5', 'out5');
    await edR.locator('[data-testid=group-save]').click();
    await edR.locator('[data-testid=group-message]', { hasText: 'Saved' }).waitFor();
    // L's window holds a change: a background read says R saved, and its note pushes the buttons
    // down as it comes; Apply is clicked once it stands.
    await edL.locator('[data-testid=group-elsewhere]', { hasText: 'Your changes stay' }).waitFor();
    const before = L.asked.length;
    L.answer(true, false); // save first: yes; apply the saved group: not yet
    await edL.locator('[data-testid=group-apply]').click();
    await stale(L.page).locator('[data-testid=stale-mine]').click();
    await edL.locator('[data-testid=group-message]', { hasText: 'Not applied' }).waitFor();
    const question = L.asked.slice(before).join(' | ');
    if (!question.includes('Added: Stage-Box:in5 ⇦ Desk:out5.') || !question.includes('Apply sends exactly these 4 rows')) throw new Error(`asked: ${question}`);
    if ((await shownRows(edL)) !== 'in2 in3 in4 in5') throw new Error(`the table shows: ${await shownRows(edL)}`);
    if ((await storedRows(group.id)) !== 'in2<out2 in3<out3 in4<out1 in5<out5') throw new Error(`stored: ${await storedRows(group.id)}`);
    // The table is the saved group now: Apply sends it without another question.
    const asked = L.asked.length;
    await edL.locator('[data-testid=group-apply]').click();
    await edL.locator('[data-testid=group-message]', { hasText: 'Applied:' }).waitFor();
    if (L.asked.length !== asked) throw new Error(`asked: ${L.asked.at(-1)}`);
  });

  await step('another user\'s save reaches an unchanged table by itself; Apply then sends it without a question', L.page, async () => {
    const edL = L.page.locator('[data-testid=group-editor]');
    const edR = R.page.locator('[data-testid=group-editor]');
    await edR.locator('[data-testid=group-elsewhere]').waitFor();
    await removeRow(edR, 'in2');
    await edR.locator('[data-testid=group-save]').click();
    await edR.locator('[data-testid=group-message]', { hasText: 'Saved' }).waitFor();
    await edL.locator('[data-testid=group-elsewhere]', { hasText: 'the table now shows the saved rows' }).waitFor();
    if ((await shownRows(edL)) !== 'in3 in4 in5') throw new Error(`the table shows ${await shownRows(edL)}`);
    const asked = L.asked.length;
    await edL.locator('[data-testid=group-apply]').click();
    await edL.locator('[data-testid=group-message]', { hasText: 'Applied:' }).waitFor();
    if (L.asked.length !== asked) throw new Error(`asked: ${L.asked.at(-1)}`);
  });

  // --- a scheduled task ---------------------------------------------------------------------------
  await step('a task saved after another user\'s cron change asks; Keep mine keeps that cron and my name', L.page, async () => {
    const task = await api('POST', '/api/scheduled-tasks', { name: 'Morning', cron: '0 6 * * 1-5', action: 'routing-group', targetId: group.id, payload: 'strict', enabled: true });
    const openTask = async (page) => {
      await openScreen(page, '/schedule');
      await page.getByRole('button', { name: 'Edit Morning' }).click();
      return page.locator('[data-testid=task-form]');
    };
    const formL = await openTask(L.page);
    const formR = await openTask(R.page);
    await formR.locator('input[name=cron]').fill('0 7 * * *');
    await formR.locator('[data-testid=task-save]').click();
    await formR.waitFor({ state: 'detached' });
    await formL.locator('input[name=name]').fill('Morning show');
    await formL.locator('[data-testid=task-save]').click();
    await stale(L.page).locator('[data-testid=stale-compare]').click();
    const cron = stale(L.page).locator('[data-testid=stale-diff] tr', { hasText: 'Cron expression' });
    if ((await cron.locator('td[data-col=mine]').textContent()) !== '0 7 * * *') throw new Error(`compared: ${await cron.textContent()}`);
    await stale(L.page).locator('[data-testid=stale-mine]').click();
    await formL.waitFor({ state: 'detached' });
    const stored = await api('GET', `/api/scheduled-tasks/${task.id}`);
    if (stored.name !== 'Morning show' || stored.cron !== '0 7 * * *') throw new Error(`stored: ${stored.name}, ${stored.cron}`);
  });

  // --- global variables ---------------------------------------------------------------------------
  await step('two users add a global variable at once: both kept, the second told which slot it got, and each list shows both', L.page, async () => {
    const nameIn = (page, slot) => page.locator(`[data-slot="${slot}"] input`).first();
    const valueIn = (page, slot) => page.locator(`[data-slot="${slot}"] input`).nth(1);
    const saveIn = (page, slot) => page.locator(`[data-slot="${slot}"] button`);
    await openScreen(L.page, '/variables');
    await openScreen(R.page, '/variables');
    await nameIn(L.page, 0).fill('show_mode');
    await valueIn(L.page, 0).fill('live');
    // L's window out of view reads nothing meanwhile: its Save meets R's variable in slot 0.
    await L.page.evaluate(() => Object.defineProperty(document, 'hidden', { configurable: true, get: () => true }));
    await nameIn(R.page, 0).fill('studio_name');
    await valueIn(R.page, 0).fill('Studio A');
    await saveIn(R.page, 0).click();
    await R.page.locator('[data-testid=vars-note]', { hasText: 'Slot 0 saved.' }).waitFor();
    await saveIn(L.page, 0).click();
    await L.page.locator('[data-testid=vars-note]', { hasText: 'Slot 0 was taken by someone else meanwhile ("studio_name"); "show_mode" is saved in slot 1.' }).waitFor();
    await L.page.evaluate(() => delete document.hidden);
    const vars = (await api('GET', '/api/vars')).map((v) => `${v.idx}:${v.name}=${v.value}`).join(' ');
    if (vars !== '0:studio_name=Studio A 1:show_mode=live') throw new Error(`stored: ${vars}`);
    // R's window follows without a Refresh; L's shows both.
    await waitFor(async () => (await nameIn(R.page, 1).inputValue()) === 'show_mode', HANG_MS, 'R\'s list showing slot 1');
    // The note comes before the list is read again: the slot is waited for, not read at once.
    await waitFor(async () => (await nameIn(L.page, 0).inputValue()) === 'studio_name', HANG_MS, 'L\'s list showing slot 0');
  });

  await step('renaming a variable another user renamed since asks', L.page, async () => {
    const nameIn = (page) => page.locator('[data-slot="1"] input').first();
    await nameIn(L.page).fill('show_state');
    await api('PUT', '/api/vars/1', { name: 'mode_of_show', value: 'live' });
    await L.page.locator('[data-slot="1"] button').click();
    await stale(L.page).waitFor();
    await stale(L.page).locator('[data-testid=stale-cancel]').click();
    await L.page.getByText('Nothing saved; your changes are still in the form.').waitFor();
    if ((await nameIn(L.page).inputValue()) !== 'show_state') throw new Error('the typed name is gone');
    if ((await api('GET', '/api/vars')).find((v) => v.idx === 1).name !== 'mode_of_show') throw new Error('saved all the same');
  });

  // --- records deleted elsewhere ------------------------------------------------------------------
  await step('a rule deleted elsewhere while open says so without a Save, keeps the typed destination, and Save creates it again', L.page, async () => {
    L.answer(true); // leaving the variables drops the typed name
    const rule = (await api('POST', '/api/store/rule', { name: 'Mic to light', protocol: 'e2e', ip: 'h', path: '/studio/mic', destination: 'e2e://h/light/red' })).id;
    await openScreen(L.page, '/points');
    await L.page.locator(`[data-point-id="${rule}"]`).click();
    const editor = L.page.locator('[data-testid=point-editor]');
    await editor.locator('input[name=destination]').fill('e2e://h/light/blue');
    await api('DELETE', `/api/store/rule/${rule}`);
    // No message tells this window of the removal: the open editor learns it by reading again.
    await editor.locator('[data-testid=editor-gone]', { hasText: 'Someone else deleted this' }).waitFor();
    if ((await editor.locator('input[name=destination]').inputValue()) !== 'e2e://h/light/blue') throw new Error('the typed destination is gone');
    await shot(L.page, 'rule-gone');
    await editor.locator('[data-testid=point-save]').click();
    await gone(L.page).locator('[data-testid=gone-recreate]').click();
    await editor.locator('[data-testid=editor-message]', { hasText: 'Created again.' }).waitFor();
    const again = (await api('GET', '/api/store')).rule.find((r) => r.name === 'Mic to light');
    if (!again || again.destination !== 'e2e://h/light/blue' || again.path !== '/studio/mic') throw new Error(`stored: ${JSON.stringify(again)}`);
    await editor.locator('[data-testid=editor-gone]').waitFor({ state: 'detached' });
    await L.page.keyboard.press('Escape');
  });

  await step('a script rule deleted elsewhere while open keeps its code, says so, and Discard lets it go', L.page, async () => {
    const script = (await api('POST', '/api/rules', { name: 'Fader script', language: 'lua', code: 'return 1', outputNodeId: '', outputPath: '' })).id;
    await openScreen(L.page, '/scripts');
    await L.page.locator('.picklist button', { hasText: 'Fader script' }).click();
    await L.page.locator('textarea.code').fill('return 2');
    await api('DELETE', `/api/rules/${script}`);
    await L.page.locator('[data-testid=script-gone]').waitFor();
    if (await L.page.locator('.picklist button', { hasText: 'Fader script' }).count()) throw new Error('still in the list');
    if ((await L.page.locator('textarea.code').inputValue()) !== 'return 2') throw new Error('the typed code is gone');
    await L.page.locator('.form button.primary', { hasText: 'Save' }).click();
    await gone(L.page).locator('[data-testid=gone-discard]').click();
    await L.page.locator('textarea.code').waitFor({ state: 'detached' });
    if ((await api('GET', '/api/rules')).length !== 0) throw new Error('a rule was stored');
  });

  await step('a routing group deleted elsewhere while open keeps its rows, leaves the list, and Save creates it again', L.page, async () => {
    const edL = await openGroup(L.page, 'Studio A');
    await addRow(edL, 'in6', 'out6');
    await api('DELETE', `/api/routing-groups/${group.id}`);
    await edL.locator('[data-testid=group-elsewhere]', { hasText: 'Someone else deleted this' }).waitFor();
    await L.page.locator('[data-testid=groups] tr[data-group="Studio A"]').waitFor({ state: 'detached' });
    await edL.locator('[data-testid=group-save]').click();
    await gone(L.page).locator('[data-testid=gone-recreate]').click();
    await L.page.locator('[data-testid=group-message]', { hasText: 'Created again.' }).waitFor();
    const again = (await api('GET', '/api/routing-groups')).find((g) => g.name === 'Studio A');
    if (!again || again.id === group.id) throw new Error('not created again');
    if (!(await storedRows(again.id)).includes('in6<out6')) throw new Error(`stored: ${await storedRows(again.id)}`);
  });
} catch (e) {
  checks.check('together e2e run', false, e.stack || String(e));
} finally {
  await closeBrowser(browser);
  const reports = await service.stop();
  checks.check('the service reported no sanitizer finding', reports.length === 0, reports.join(' | '));
  fs.rmSync(service.tmp, { recursive: true, force: true });
}
checks.finish();
