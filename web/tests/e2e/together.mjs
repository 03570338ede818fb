// End-to-end test that two users at once never silently undo each other, in two browser windows:
// rows both added to one routing group are both kept ("Keep mine"), and the other window learns of
// the save; Apply after another user's save shows the saved group and asks before it sends; a
// task saved after another user's cron change keeps that cron; two users adding a global variable
// at once keep both, and the second is told where it went; a rule, a script rule and a routing
// group deleted elsewhere while open keep what was typed, say so, and can be created again.
// The service checks at the write that a save is based on the record as stored: another save
// made while a question is open is asked about again, never undone (groups, tasks, variables,
// nodes), and Apply sends exactly the rows of the version on screen. A node deleted while its form
// is open is told. The cron preview of a browser in Berlin shows when a task of a service on UTC
// fires; a cleared variable shows what the service stored. Two users adding a variable into the
// same free slot at the same moment: the later write is refused by the service and asks.
// Take theirs shows the record as stored at the answer, after a save made while the question was
// open (tasks, nodes). A node created again takes its old id back: its rules are named, and a
// rule's datagram reaches the device again. A Delete based on an older save than the stored one
// (a data point, a script rule, a routing group) deletes nothing, says so and keeps what was typed.
//
// usage: node together.mjs --service <exe> --chromium <exe> --artifacts <dir>
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { rest, udpSourceNode } from './load.mjs';
import { Checks, chromiumArgs, freePort, HANG_MS, openApp, openScreen, parseArgs, reenterInNamespace, startService, stepsWithShots, waitFor } from './support.mjs';
import { closeBrowser, launchChromium } from './browser.mjs';

const args = parseArgs();
reenterInNamespace('TVQ_E2E_NS', []);
// The service's clock runs on UTC; one browser runs on Berlin's.
process.env.TZ = 'UTC';

const { chromium } = await import('playwright-core');
const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-together'));
fs.mkdirSync(artifacts, { recursive: true });
const checks = new Checks();
const service = await startService('together', args.service, artifacts);
const api = (method, route, body) => rest(service.base, method, route, body);

// A window whose native questions (confirm) are answered in turn as the step says (true: OK,
// none left: Cancel; a function: what it returns once it has run, while the question is open);
// each question is kept.
async function openWindow(browser, options = {}) {
  const ctx = await browser.newContext({ locale: 'en-US', viewport: { width: 1280, height: 900 }, ...options });
  ctx.setDefaultTimeout(HANG_MS);
  const page = await ctx.newPage();
  const asked = [];
  const answers = [];
  page.on('dialog', async (d) => {
    asked.push(d.message());
    const a = answers.shift();
    const yes = typeof a === 'function' ? await a(d.message()) : a;
    void (yes ? d.accept() : d.dismiss());
  });
  await openApp(page, service.base + '/nodes');
  return { page, asked, answer: (...given) => answers.splice(0, answers.length, ...given) };
}

const { shot, step } = stepsWithShots(checks, artifacts, 'together');

const row = (rxChannel, txChannel) => ({ kind: 'dante', rxDevice: 'Stage-Box', rxChannel, txDevice: 'Desk', txChannel });
// "in3<out3" for each stored row, sorted (the service keeps its own order).
const storedRows = async (id) => (await api('GET', `/api/routing-groups/${id}`)).subs.map((s) => `${s.rxChannel}<${s.txChannel}`).sort().join(' ');
const stale = (page) => page.locator('[data-testid=stale-save]');
// The question asked again: someone saved once more while the one before was open.
const askedAgain = (page) => page.locator('[data-testid=stale-save] [data-testid=stale-again]');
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

  await step('Apply with a change on screen after another user\'s save: one question, the merge, which says Apply follows; the merged group is sent', L.page, async () => {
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
    await edL.locator('[data-testid=group-apply]').click();
    await stale(L.page).locator('[data-testid=stale-note]', { hasText: 'Apply then saves the merged group and sends it to the devices' }).waitFor();
    const note = await stale(L.page).locator('[data-testid=stale-note]').textContent();
    if (!note.includes('The other user added these rows; they stay: Stage-Box:in5 ⇦ Desk:out5.')) throw new Error(`the question says: ${note}`);
    await stale(L.page).locator('[data-testid=stale-mine]').click();
    await edL.locator('[data-testid=group-message]', { hasText: 'Applied:' }).waitFor();
    if (L.asked.length !== before) throw new Error(`asked besides the merge: ${L.asked.slice(before).join(' | ')}`);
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

  await step('a save made while the question is open is asked about again, and Keep mine then keeps it', L.page, async () => {
    const edL = L.page.locator('[data-testid=group-editor]');
    const put = (rows) => api('PUT', `/api/routing-groups/${group.id}`, { name: 'Studio A', description: '', subs: rows });
    await addRow(edL, 'in6', 'out6');
    await put([row('in3', 'out3'), row('in4', 'out1'), row('in5', 'out5'), row('in7', 'out7')]);
    await edL.locator('[data-testid=group-elsewhere]', { hasText: 'Your changes stay' }).waitFor();
    await edL.locator('[data-testid=group-save]').click();
    await stale(L.page).locator('[data-testid=stale-note]', { hasText: 'in7' }).waitFor();
    // The other user saves again while the question is open: in3 goes, in8 comes.
    await put([row('in4', 'out1'), row('in5', 'out5'), row('in7', 'out7'), row('in8', 'out8')]);
    await stale(L.page).locator('[data-testid=stale-mine]').click();
    await askedAgain(L.page).waitFor();
    const note = await stale(L.page).locator('[data-testid=stale-note]').textContent();
    if (!note.includes('in8') || !note.includes('they stay removed: Stage-Box:in3')) throw new Error(`asked again: ${note}`);
    await shot(L.page, 'group-asked-again');
    await stale(L.page).locator('[data-testid=stale-mine]').click();
    await edL.locator('[data-testid=group-message]', { hasText: 'Saved' }).waitFor();
    const stored = await storedRows(group.id);
    if (stored !== 'in4<out1 in5<out5 in6<out6 in7<out7 in8<out8') throw new Error(`stored: ${stored}`);
  });

  await step('another save while Apply\'s question is open: Apply sends nothing unseen, shows the newer rows and asks again', L.page, async () => {
    const edL = L.page.locator('[data-testid=group-editor]');
    const put = (rows) => api('PUT', `/api/routing-groups/${group.id}`, { name: 'Studio A', description: '', subs: rows });
    const applies = [];
    L.page.on('request', (r) => r.method() === 'POST' && r.url().endsWith('/apply') && applies.push(JSON.parse(r.postData() || '{}')));
    await waitFor(async () => (await shownRows(edL)) === 'in4 in5 in6 in7 in8', HANG_MS, 'L\'s table showing the saved group');
    // L's window out of view reads nothing meanwhile: its Apply meets the other user's save.
    await L.page.evaluate(() => Object.defineProperty(document, 'hidden', { configurable: true, get: () => true }));
    const five = [row('in4', 'out1'), row('in5', 'out5'), row('in6', 'out6'), row('in7', 'out7'), row('in8', 'out8')];
    await put([...five, row('in9', 'out9')]);
    const before = L.asked.length;
    // While the first question is open the other user saves a seventh row.
    L.answer(async () => {
      await put([...five, row('in9', 'out9'), row('in10', 'out10')]);
      return true;
    }, true);
    await edL.locator('[data-testid=group-apply]').click();
    await edL.locator('[data-testid=group-message]', { hasText: 'Applied:' }).waitFor();
    await L.page.evaluate(() => delete document.hidden);
    const questions = L.asked.slice(before);
    if (questions.length !== 2 || !questions[0].includes('exactly these 6 rows') || !questions[1].includes('exactly these 7 rows') || !questions[1].includes('Added: Stage-Box:in10'))
      throw new Error(`asked: ${questions.join(' | ')}`);
    if ((await shownRows(edL)) !== 'in10 in4 in5 in6 in7 in8 in9') throw new Error(`the table shows: ${await shownRows(edL)}`);
    // What was applied is the version on screen.
    const stored = await api('GET', `/api/routing-groups/${group.id}`);
    if (!applies.length || applies.at(-1).version !== stored.version) throw new Error(`applied ${JSON.stringify(applies)}; stored version ${stored.version}`);
  });

  // --- a scheduled task ---------------------------------------------------------------------------
  await step('a task saved after another user\'s cron change asks; saved again meanwhile, asked again; Keep mine keeps both their changes and my name', L.page, async () => {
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
    // The other user saves again while the question is open: the task disabled.
    await api('PUT', `/api/scheduled-tasks/${task.id}`, { enabled: false });
    await stale(L.page).locator('[data-testid=stale-mine]').click();
    await askedAgain(L.page).waitFor();
    await stale(L.page).locator('[data-testid=stale-mine]').click();
    await formL.waitFor({ state: 'detached' });
    const stored = await api('GET', `/api/scheduled-tasks/${task.id}`);
    if (stored.name !== 'Morning show' || stored.cron !== '0 7 * * *' || stored.enabled !== false) throw new Error(`stored: ${stored.name}, ${stored.cron}, enabled ${stored.enabled}`);
  });

  await step('Take theirs after a third save shows the task as stored at the answer; an untouched Save then asks nothing', L.page, async () => {
    const task = await api('POST', '/api/scheduled-tasks', { name: 'Morning D', cron: '0 6 * * *', action: 'routing-group', targetId: group.id, payload: 'strict', enabled: true });
    await openScreen(L.page, '/schedule');
    await L.page.getByRole('button', { name: 'Edit Morning D', exact: true }).click();
    const form = L.page.locator('[data-testid=task-form]');
    await form.locator('input[name=name]').fill('Morning D (A)');
    await api('PUT', `/api/scheduled-tasks/${task.id}`, { cron: '0 7 * * *' });
    await form.locator('[data-testid=task-save]').click();
    await stale(L.page).waitFor();
    // The other user saves again (a rename) while the question is open.
    await api('PUT', `/api/scheduled-tasks/${task.id}`, { name: 'Morning D (B again)' });
    await stale(L.page).locator('[data-testid=stale-theirs]').click();
    await form.getByText('The other version was taken').waitFor();
    const shown = [await form.locator('input[name=name]').inputValue(), await form.locator('input[name=cron]').inputValue()].join(' | ');
    if (shown !== 'Morning D (B again) | 0 7 * * *') throw new Error(`the form shows ${shown}`);
    await form.locator('[data-testid=task-save]').click();
    await form.waitFor({ state: 'detached' });
    if (await stale(L.page).count()) throw new Error('an untouched Save asked');
    const stored = await api('GET', `/api/scheduled-tasks/${task.id}`);
    if (stored.name !== 'Morning D (B again)' || stored.cron !== '0 7 * * *') throw new Error(`stored: ${stored.name}, ${stored.cron}`);
  });

  await step('the cron preview of a browser in Berlin shows when the task of a service on UTC fires', L.page, async () => {
    const berlin = await openWindow(browser, { timezoneId: 'Europe/Berlin' });
    try {
      await openScreen(berlin.page, '/schedule');
      await berlin.page.click('[data-testid=task-new]');
      // The next 08:05 UTC after an instant; the service asked in between sees one of the two.
      const nextFiring = (ms) => {
        const d = new Date(ms);
        const today = Date.UTC(d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate(), 8, 5, 0);
        return today > ms ? today : today + 24 * 3600 * 1000;
      };
      const before = Date.now();
      await berlin.page.locator('[data-testid=task-form] input[name=cron]').fill('0 5 8 * * *');
      const first = berlin.page.locator('[data-testid=cron-preview] li').first();
      await first.waitFor();
      const at = Number(await first.getAttribute('data-at'));
      const fires = [nextFiring(before), nextFiring(Date.now())].includes(at) ? at : nextFiring(before);
      const text = await first.textContent();
      const zone = await berlin.page.locator('[data-testid=cron-preview-zone]').textContent();
      if (at !== fires || !text.includes('08:05:00') || !text.includes('UTC+00:00')) throw new Error(`first run ${new Date(at).toISOString()}: ${text} (fires ${new Date(fires).toISOString()})`);
      // Labelled with the service's zone, and the browser's own time of the same instant beside.
      if (!zone.includes("service's time") && !zone.includes('service’s time')) throw new Error(`labelled: ${zone}`);
      if (!(await first.locator('[data-testid=cron-browser-time]').textContent()).includes('09:05')) throw new Error(`beside: ${text}`);
      await shot(berlin.page, 'cron-berlin');
    } finally {
      await berlin.page.context().close();
    }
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
    await L.page.locator('[data-testid=vars-note]', { hasText: 'Someone else saved slot 0 meanwhile ("studio_name"); "show_mode" is saved in slot 1.' }).waitFor();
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

  await step('a variable saved again while the question is open is asked about again; Keep mine keeps their value and my name', L.page, async () => {
    const nameIn = L.page.locator('[data-slot="1"] input').first();
    await L.page.locator('[data-slot="1"] button').click();
    await stale(L.page).waitFor();
    await api('PUT', '/api/vars/1', { name: 'mode_of_show', value: 'rehearsal' });
    await stale(L.page).locator('[data-testid=stale-mine]').click();
    await askedAgain(L.page).waitFor();
    await stale(L.page).locator('[data-testid=stale-mine]').click();
    await L.page.locator('[data-testid=vars-note]', { hasText: 'Slot 1 saved.' }).waitFor();
    const stored = (await api('GET', '/api/vars')).find((v) => v.idx === 1);
    if (stored.name !== 'show_state' || stored.value !== 'rehearsal') throw new Error(`stored: ${JSON.stringify(stored)}`);
    await waitFor(async () => (await nameIn.inputValue()) === 'show_state', HANG_MS, 'the row showing the stored name');
  });

  await step('a variable emptied: the screen says before the Save that the name stays, and after it what the service stored', L.page, async () => {
    const inputs = L.page.locator('[data-slot="1"] input');
    await inputs.first().fill('');
    await inputs.nth(1).fill('');
    await L.page.locator('[data-testid=vars-name-kept]', { hasText: 'Slot 1: the service keeps a variable\'s name ("show_state")' }).waitFor();
    await L.page.locator('[data-slot="1"] button').click();
    await L.page.locator('[data-testid=vars-note]', { hasText: 'Slot 1 saved: its value is emptied; the name "show_state" stays' }).waitFor();
    const stored = (await api('GET', '/api/vars')).find((v) => v.idx === 1);
    if (stored?.name !== 'show_state' || stored.value !== '') throw new Error(`stored: ${JSON.stringify(stored)}`);
    await waitFor(async () => (await inputs.first().inputValue()) === 'show_state' && (await inputs.nth(1).inputValue()) === '', HANG_MS, 'the row showing what is stored');
    if (await L.page.locator('[data-testid=vars-name-kept]').count()) throw new Error('the note before the Save still stands');
    await shot(L.page, 'var-emptied');
    L.answer();
  });

  await step('two users add a variable into the same free slot at the same moment: the later write is refused and asks, naming the other variable', R.page, async () => {
    const slot = (page) => page.locator('[data-slot="2"] input');
    for (const [page, name] of [[L.page, 'clock_source'], [R.page, 'clock_ref']]) {
      await slot(page).first().fill(name);
      await slot(page).nth(1).fill('ptp');
    }
    // R's write leaves the browser after R's Save read slot 2 as free, and reaches the service
    // only once L's write into that slot is stored.
    let held;
    const reached = new Promise((resolve) => (held = resolve));
    let release;
    const released = new Promise((resolve) => (release = resolve));
    await R.page.route('**/api/vars/2', async (route) => {
      held();
      await released;
      await route.continue();
    });
    try {
      await R.page.locator('[data-slot="2"] button').click();
      await reached;
      await L.page.locator('[data-slot="2"] button').click();
      await L.page.locator('[data-testid=vars-note]', { hasText: 'Slot 2 saved.' }).waitFor();
      release();
      await stale(R.page).waitFor();
    } finally {
      release();
      await R.page.unroute('**/api/vars/2');
    }
    const note = await stale(R.page).locator('[data-testid=stale-note]').textContent();
    if (!note.includes('Slot 2 was free when you began typing into it; it holds the variable "clock_source" now.') || !note.includes('"Cancel" keeps both'))
      throw new Error(`the question says: ${note}`);
    // Nobody opened this variable: the question says another person saved one into the free slot, not that one saved what was opened.
    const said = await stale(R.page).locator('[data-testid=stale-text]').textContent();
    if (/since you opened it/.test(said) || !/someone else has saved a variable in it meanwhile/.test(said)) throw new Error(`the question says: ${said}`);
    if (await askedAgain(R.page).count()) throw new Error('asked "again" though no question came before');
    await stale(R.page).locator('[data-testid=stale-compare]').click();
    const names = stale(R.page).locator('[data-testid=stale-diff] tr[data-field="Name"]');
    if ((await names.locator('td[data-col=theirs]').textContent()) !== 'clock_source' || (await names.locator('td[data-col=mine]').textContent()) !== 'clock_ref')
      throw new Error(`compared: ${await names.textContent()}`);
    await shot(R.page, 'var-free-slot-taken');
    const stored = (await api('GET', '/api/vars')).find((v) => v.idx === 2);
    if (stored?.name !== 'clock_source') throw new Error(`overwritten while the question is open: ${JSON.stringify(stored)}`);
    await stale(R.page).locator('[data-testid=stale-theirs]').click();
    await R.page.locator('[data-testid=vars-note]', { hasText: 'The other version was taken; your changes are discarded.' }).waitFor();
    await waitFor(async () => (await slot(R.page).first().inputValue()) === 'clock_source', HANG_MS, 'R\'s list showing L\'s variable');
    if ((await api('GET', '/api/vars')).find((v) => v.idx === 2)?.name !== 'clock_source') throw new Error('L\'s variable is gone');
  });

  await step('a variable changed elsewhere after a save: the note of that save gives way to one that says so', L.page, async () => {
    await L.page.locator('[data-slot="2"] input').nth(1).fill('ptp-2');
    await L.page.locator('[data-slot="2"] button').click();
    await L.page.locator('[data-testid=vars-note]', { hasText: 'Slot 2 saved.' }).waitFor();
    await api('PUT', '/api/vars/2', { name: 'clock_source', value: 'gps' });
    await L.page.locator('[data-testid=vars-note]', { hasText: 'Slot 2 was saved again by someone else since your save' }).waitFor();
  });

  // --- a node -------------------------------------------------------------------------------------
  const nodePort = await freePort();
  const node = (await api('POST', '/api/nodes', { type: 'casparcg', name: 'Playout B', ip: '127.0.0.1', port: nodePort })).id;
  const openNode = async (page, name) => {
    await openScreen(page, '/nodes');
    const rowOf = page.locator(`[data-testid=nodes-table] tr[data-node-id="${node}"]`);
    await rowOf.locator('td', { hasText: name }).first().waitFor();
    await rowOf.getByRole('button', { name: /^Edit / }).click();
    return page.locator('[data-testid=node-form]');
  };
  await step('a node saved again while the question is open is asked about again; Keep mine keeps their host and my name', L.page, async () => {
    const form = await openNode(L.page, 'Playout B');
    await form.locator('input[name=name]').fill('Playout B main');
    await api('PUT', `/api/nodes/${node}`, { name: 'Playout B', ip: '127.0.0.1', port: nodePort + 1 });
    await form.locator('button[type=submit]').click();
    await stale(L.page).waitFor();
    await api('PUT', `/api/nodes/${node}`, { name: 'Playout B', ip: '127.0.0.2', port: nodePort + 1 });
    await stale(L.page).locator('[data-testid=stale-mine]').click();
    await askedAgain(L.page).waitFor();
    await stale(L.page).locator('[data-testid=stale-mine]').click();
    await form.waitFor({ state: 'detached' });
    const stored = (await api('GET', '/api/nodes')).find((n) => n.id === node);
    if (stored.name !== 'Playout B main' || stored.ip !== '127.0.0.2' || stored.port !== nodePort + 1) throw new Error(`stored: ${JSON.stringify(stored)}`);
  });

  await step('a node deleted elsewhere while its form is open says so; Save creates it again under its old id and names the rules that use it again', L.page, async () => {
    await api('POST', '/api/store/rule', { name: 'Tally out', protocol: 'e2e', ip: 'h', path: '/tally', destination: `node://${node}/AMCP/PLAY` });
    const form = await openNode(L.page, 'Playout B main');
    await form.locator('input[name=name]').fill('Playout B again');
    await api('DELETE', `/api/nodes/${node}`);
    await form.locator('[data-testid=node-gone]', { hasText: 'Someone else deleted this' }).waitFor();
    if (await form.locator('[data-testid=node-form-state]').count()) throw new Error('the form still tells a connection state');
    await shot(L.page, 'node-gone');
    await form.locator('button[type=submit]').click();
    await gone(L.page).locator('[data-testid=gone-recreate]').click();
    await form.waitFor({ state: 'detached' });
    const again = (await api('GET', '/api/nodes')).find((n) => n.name === 'Playout B again');
    if (!again || again.type !== 'casparcg' || again.ip !== '127.0.0.2') throw new Error(`stored: ${JSON.stringify(again)}`);
    if (again.id !== node) throw new Error(`created again under a new id ${again.id}`);
    await L.page.locator('[data-testid=nodes-note]', { hasText: 'Created again under its old id: the rules "Tally out" use the node again.' }).waitFor();
    await shot(L.page, 'node-recreated');
  });

  await step('a UDP node deleted while its form is open and created again: its rule fires to the device again', L.page, async () => {
    const udp = await udpSourceNode(service.base, waitFor, 'Tally UDP');
    try {
      const rule = (await api('POST', '/api/store/rule', { name: 'Tally fire', destination: `node://${udp.nodeId}/UDP/send` })).id;
      await api('POST', '/api/store/active', { kind: 'rule', id: rule, active: true });
      await openScreen(L.page, '/nodes');
      await L.page.locator(`[data-testid=nodes-table] tr[data-node-id="${udp.nodeId}"]`).getByRole('button', { name: /^Edit / }).click();
      const form = L.page.locator('[data-testid=node-form]');
      await form.locator('input[name=name]').fill('Tally UDP (A)');
      await api('DELETE', `/api/nodes/${udp.nodeId}`);
      await form.locator('[data-testid=node-gone]').waitFor();
      await form.locator('button[type=submit]').click();
      await gone(L.page).locator('[data-testid=gone-recreate]').click();
      await form.waitFor({ state: 'detached' });
      await L.page.locator('[data-testid=nodes-note]', { hasText: '"Tally fire"' }).waitFor();
      await waitFor(async () => (await api('GET', '/api/nodes')).find((n) => n.id === udp.nodeId)?.state === 'connected', HANG_MS, 'the node created again, under its old id, connected');
      const fired = await api('POST', '/api/store/rule/run', { name: 'Tally fire', value: 'tally-on' });
      if (!fired?.fired) throw new Error(`fired: ${JSON.stringify(fired)}`);
      await waitFor(async () => udp.received.includes('tally-on'), HANG_MS, 'the datagram at the device');
    } finally {
      udp.close();
    }
  });

  await step('Take theirs after a third save shows the node as stored at the answer', L.page, async () => {
    const form = await openNode(L.page, 'Playout B again');
    await form.locator('input[name=name]').fill('Playout B (A)');
    await api('PUT', `/api/nodes/${node}`, { name: 'Playout B again', ip: '127.0.0.3', port: nodePort + 1 });
    await form.locator('button[type=submit]').click();
    await stale(L.page).waitFor();
    await api('PUT', `/api/nodes/${node}`, { name: 'Playout B (B again)', ip: '127.0.0.3', port: nodePort + 1 });
    await stale(L.page).locator('[data-testid=stale-theirs]').click();
    await form.locator('[data-testid=node-form-note]').waitFor();
    const shown = [await form.locator('input[name=name]').inputValue(), await form.locator('input[name=ip]').inputValue()].join(' | ');
    if (shown !== 'Playout B (B again) | 127.0.0.3') throw new Error(`the form shows ${shown}`);
    await form.locator('button[type=submit]').click();
    await form.waitFor({ state: 'detached' });
    if (await stale(L.page).count()) throw new Error('an untouched Save asked');
  });

  // --- records deleted elsewhere ------------------------------------------------------------------
  await step('a rule deleted elsewhere while open says so without a Save, keeps the typed destination, and Save creates it again', L.page, async () => {
    L.answer(true); // leaving the variables drops a typed name the service did not take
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

  await step('a data point deleted after another user saved it since the editor showed it is not deleted, and says so', L.page, async () => {
    const rule = (await api('POST', '/api/store/rule', { name: 'Fader to light', protocol: 'e2e', ip: 'h', path: '/studio/fader', destination: 'e2e://h/light/red' })).id;
    await openScreen(L.page, '/points');
    await L.page.locator(`[data-point-id="${rule}"]`).click();
    const editor = L.page.locator('[data-testid=point-editor]');
    await editor.locator('input[name=destination]').waitFor();
    await api('POST', '/api/store/destination', { kind: 'rule', id: rule, destination: 'e2e://h/light/green' });
    const deletes = [];
    const seen = (r) => r.method() === 'DELETE' && deletes.push(r.url());
    L.page.on('request', seen);
    L.answer(true);
    await editor.getByRole('button', { name: 'Delete Fader to light' }).click();
    await editor.locator('[data-testid=editor-message]', { hasText: 'Not deleted: someone else saved this since it was shown here.' }).waitFor();
    if (!(await api('GET', '/api/store')).rule.some((r) => r.id === rule)) throw new Error('deleted all the same');
    if ((await editor.locator('input[name=destination]').inputValue()) !== 'e2e://h/light/green') throw new Error('the form does not show their save');
    // Asked again, the delete goes, based on the version now shown.
    L.answer(true);
    await editor.getByRole('button', { name: 'Delete Fader to light' }).click();
    await editor.waitFor({ state: 'detached' });
    L.page.off('request', seen);
    if ((await api('GET', '/api/store')).rule.some((r) => r.id === rule)) throw new Error('not deleted when asked again');
    if (!deletes.length || !deletes.every((u) => u.includes('?version='))) throw new Error(`deletes sent: ${deletes.join(' ')}`);
  });

  await step('a group Delete refused by another user\'s save keeps the unsaved row and says so; asked again it deletes', L.page, async () => {
    const studio = await api('POST', '/api/routing-groups', { name: 'Studio B', subs: [row('in1', 'out1')] });
    const edL = await openGroup(L.page, 'Studio B');
    await addRow(edL, 'in2', 'out2');
    // Another user saves the group (its description): the rows stay as they were.
    await api('PUT', `/api/routing-groups/${studio.id}`, { name: 'Studio B', description: 'late change', subs: [row('in1', 'out1')] });
    L.answer(true);
    await edL.locator('button.danger', { hasText: 'Delete' }).click();
    await edL.locator('.notice-error', { hasText: 'Not deleted' }).waitFor();
    const said = await edL.locator('.notice-error').textContent();
    if (!said.includes('it now holds 1 row as saved. Your unsaved rows stay in the table')) throw new Error(said);
    if ((await shownRows(edL)) !== 'in1 in2') throw new Error(`the table shows ${await shownRows(edL)}`);
    if (!(await api('GET', '/api/routing-groups')).some((g) => g.id === studio.id)) throw new Error('deleted all the same');
    await shot(L.page, 'group-delete-refused');
    L.answer(true, true); // delete: yes; leave the unsaved row: yes
    await edL.locator('button.danger', { hasText: 'Delete' }).click();
    await waitFor(async () => !(await api('GET', '/api/routing-groups')).some((g) => g.id === studio.id), HANG_MS, 'the group deleted when asked again');
    L.answer();
  });

  await step('a script rule Delete refused by another user\'s save keeps the typed code and says so; asked again it deletes', L.page, async () => {
    const body = { name: 'Clock script', language: 'lua', outputNodeId: '', outputPath: '' };
    const script = (await api('POST', '/api/rules', { ...body, code: 'return 1' })).id;
    await openScreen(L.page, '/scripts');
    await L.page.locator('.picklist button', { hasText: 'Clock script' }).click();
    await L.page.locator('textarea.code').fill('return 3');
    await api('PUT', `/api/rules/${script}`, { ...body, code: 'return 2' });
    L.answer(true);
    await L.page.getByRole('button', { name: 'Delete Clock script' }).click();
    await L.page.locator('.notice-error', { hasText: 'Not deleted: someone else saved this since it was shown here. What you typed stays' }).waitFor();
    if ((await L.page.locator('textarea.code').inputValue()) !== 'return 3') throw new Error('the typed code is gone');
    if (!(await api('GET', '/api/rules')).some((r) => r.id === script)) throw new Error('deleted all the same');
    L.answer(true);
    await L.page.getByRole('button', { name: 'Delete Clock script' }).click();
    await L.page.locator('textarea.code').waitFor({ state: 'detached' });
    if ((await api('GET', '/api/rules')).some((r) => r.id === script)) throw new Error('not deleted when asked again');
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
    await addRow(edL, 'in11', 'out11');
    await api('DELETE', `/api/routing-groups/${group.id}`);
    await edL.locator('[data-testid=group-elsewhere]', { hasText: 'Someone else deleted this' }).waitFor();
    await L.page.locator('[data-testid=groups] tr[data-group="Studio A"]').waitFor({ state: 'detached' });
    await edL.locator('[data-testid=group-save]').click();
    await gone(L.page).locator('[data-testid=gone-recreate]').click();
    await L.page.locator('[data-testid=group-message]', { hasText: 'Created again.' }).waitFor();
    const again = (await api('GET', '/api/routing-groups')).find((g) => g.name === 'Studio A');
    if (!again || again.id === group.id) throw new Error('not created again');
    if (!(await storedRows(again.id)).includes('in11<out11')) throw new Error(`stored: ${await storedRows(again.id)}`);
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
