// End-to-end test that no click loses what a user typed or another user saved: Log out with
// unsaved edits asks first (routing-group editor with a typed row, script-rule editor with changed
// code); a login that ends under unsaved edits asks for the password over the screen and keeps
// them; a Save of a routing group, a data point rule or a script rule that someone else saved since
// it was opened (also a node) asks whether to keep mine, take theirs or compare, and does what was chosen; the
// "active" switch keeps the focus while it saves; a notice follows a switch of the language.
// Runs inside a private network namespace (loopback, plus a second address on it that counts as
// another machine, which has to log in).
//
// usage: node keepwork.mjs --service <exe> --chromium <exe> --artifacts <dir>
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { misfits } from './fitCheck.mjs';
import { rest } from './load.mjs';
import { Checks, chromiumArgs, freePort, HANG_MS, openScreen, parseArgs, reenterInNamespace, stepsWithShots, sanitizerReports, waitFor, waitForLiveOpen } from './support.mjs';
import { closeBrowser, launchChromium } from './browser.mjs';

const REMOTE_IP = '10.77.0.1';
const PASSWORD = 'keep-secret';
const args = parseArgs();
reenterInNamespace('TVQ_E2E_NS', [`ip addr add ${REMOTE_IP}/32 dev lo`]);

const { chromium } = await import('playwright-core');
const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-keepwork'));
fs.mkdirSync(artifacts, { recursive: true });
const checks = new Checks();

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tvq-e2e-keepwork-'));
const root = path.join(tmp, 'Kestrabond', 'Norvelcom', 'Tolvareen');
fs.mkdirSync(path.join(root, 'config'), { recursive: true });
const port = await freePort();
fs.writeFileSync(path.join(root, 'config', 'tolvareen.cfg'), ['[http]', 'host = 0.0.0.0', `port = ${port}`, '[dante]', 'interface = 127.0.0.1', ''].join('\n'));
const serviceLog = fs.openSync(path.join(artifacts, 'keepwork-service-stdout.log'), 'w');
const svc = spawn(args.service, [], { env: { ...process.env, PROGRAMDATA: tmp }, stdio: ['ignore', serviceLog, serviceLog] });
let svcExited = false;
svc.on('exit', () => (svcExited = true));
const base = `http://127.0.0.1:${port}`;
const remoteBase = `http://${REMOTE_IP}:${port}`;
const api = (method, route, body) => rest(base, method, route, body);

// A page whose questions (confirm) are answered as the step says; each question is kept.
function questions(page) {
  const asked = [];
  let answer = 'accept';
  page.on('dialog', (d) => {
    asked.push(d.message());
    void (answer === 'accept' ? d.accept() : d.dismiss());
  });
  return { asked, answer: (a) => (answer = a) };
}

const { shot, step } = stepsWithShots(checks, artifacts, 'keepwork');

// The dialog on screen fits a phone: nothing cut, nothing wider than the window.
async function fitsPhone(page, what) {
  await page.setViewportSize({ width: 390, height: 844 });
  try {
    const found = await page.evaluate(misfits);
    await shot(page, `${what}-390`);
    if (found.length) throw new Error(`${what} at 390 px: ${found.join(' | ')}`);
  } finally {
    await page.setViewportSize({ width: 1280, height: 800 });
  }
}

// The service keeps a group's rows in its own order: compared sorted.
const groupRows = async (id) => (await api('GET', `/api/routing-groups/${id}`)).subs.map((s) => `${s.rxDevice}:${s.rxChannel}`).sort();
const storedRule = async (id) => (await api('GET', '/api/store')).rule.find((r) => r.id === id);

// Opens the editor of the routing group `name` and types a new row's receiving side.
async function typeRow(page, name, rx, ch) {
  await openScreen(page, '/routing-groups');
  const editor = page.locator('[data-testid=group-editor]');
  if (!(await editor.count()) || (await editor.getAttribute('data-group')) !== name) {
    await page.locator(`[data-testid=groups] tr[data-group="${name}"] button`).click();
    await editor.locator('[data-testid=group-subs] tbody tr').first().waitFor({ timeout: HANG_MS });
  }
  await editor.getByRole('button', { name: /^(Add row|Zeile hinzufügen)$/ }).click();
  const last = editor.locator('[data-testid=group-subs] tbody tr').last();
  await last.locator('input[data-field=rxDevice]').fill(rx);
  await last.locator('input[data-field=rxChannel]').fill(ch);
}

async function saveGroup(page) {
  await page.locator('[data-testid=group-save]').click();
}

async function groupMessage(page, text) {
  await page.locator('[data-testid=group-message]', { hasText: text }).waitFor({ timeout: HANG_MS });
}

let browser;
try {
  await waitFor(async () => !svcExited && (await fetch(`${base}/health`)).ok, HANG_MS, 'the service');
  const row = { kind: 'dante', txDevice: '', txChannel: '' };
  const group = await api('POST', '/api/routing-groups', { name: 'Morning show', subs: [{ ...row, rxDevice: 'Stage', rxChannel: 'in1' }] });
  const rule = (await api('POST', '/api/store/rule', { name: 'Mic to light', protocol: 'e2e', ip: 'h', path: '/studio/mic', destination: 'e2e://h/light/red' })).id;
  const script = (await api('POST', '/api/rules', { name: 'Fader script', language: 'lua', code: 'return 1', outputNodeId: '', outputPath: '' })).id;
  const [portA, portB] = [await freePort(), await freePort()];
  const node = (await api('POST', '/api/nodes', { type: 'casparcg', name: 'Playout A', ip: '127.0.0.1', port: portA })).id;
  await api('POST', '/api/password', { password: PASSWORD });

  browser = await launchChromium(chromium, { executablePath: args.chromium || '/usr/bin/chromium', args: chromiumArgs() }, artifacts);
  const open = async (origin) => {
    const ctx = await browser.newContext({ locale: 'en-US', viewport: { width: 1280, height: 800 } });
    ctx.setDefaultTimeout(HANG_MS);
    const page = await ctx.newPage();
    const q = questions(page);
    await page.goto(origin + '/nodes');
    return { ctx, page, q };
  };

  // --- Log out and a login that ends -------------------------------------------------------------
  const remote = await open(remoteBase);
  const r = remote.page;
  const login = async (where) => {
    await where.locator('input[type=password]').fill(PASSWORD);
    await where.locator('button[type=submit]').click();
  };
  await login(r.locator('[data-testid=login]'));
  await waitForLiveOpen(r);

  await step('Log out with a typed row in the routing-group editor asks; No keeps the row', r, async () => {
    await typeRow(r, 'Morning show', 'Stage', 'in2');
    remote.q.answer('dismiss');
    const before = remote.q.asked.length;
    await r.locator('[data-testid=logout]').click();
    await waitFor(async () => remote.q.asked.length > before, HANG_MS, 'the question');
    if (!/unsaved/i.test(remote.q.asked.at(-1))) throw new Error(`asked: ${remote.q.asked.at(-1)}`);
    const last = r.locator('[data-testid=group-subs] tbody tr').last();
    if ((await last.locator('input[data-field=rxChannel]').inputValue()) !== 'in2') throw new Error('the typed row is gone');
    if (await r.locator('[data-testid=login]').count()) throw new Error('logged out all the same');
    const me = await r.evaluate(async () => (await fetch('/api/me')).json());
    if (!me.authed) throw new Error('the session ended all the same');
  });

  await step('Log out with changed code in the script-rule editor asks; No keeps the code', r, async () => {
    remote.q.answer('accept'); // leaving the group editor drops the typed row
    await openScreen(r, '/scripts');
    await r.locator('.picklist button', { hasText: 'Fader script' }).click();
    await r.locator('textarea.code').fill('return 2');
    remote.q.answer('dismiss');
    const before = remote.q.asked.length;
    await r.locator('[data-testid=logout]').click();
    await waitFor(async () => remote.q.asked.length > before, HANG_MS, 'the question');
    if ((await r.locator('textarea.code').inputValue()) !== 'return 2') throw new Error('the changed code is gone');
    if (await r.locator('[data-testid=login]').count()) throw new Error('logged out all the same');
  });

  await step('Log out answered yes drops the changes and shows the login page', r, async () => {
    remote.q.answer('accept');
    await r.locator('[data-testid=logout]').click();
    await r.locator('[data-testid=login]').waitFor({ timeout: HANG_MS });
    if ((await api('GET', '/api/rules')).find((x) => x.id === script).code !== 'return 1') throw new Error('the code was saved');
  });

  await step('a login that ends under a typed row asks for the password over the screen; the row is kept and saved', r, async () => {
    await login(r.locator('[data-testid=login]'));
    await waitForLiveOpen(r);
    await typeRow(r, 'Morning show', 'Stage', 'in3');
    // The same browser logs out in another tab: this tab's login ends.
    const other = await remote.ctx.newPage();
    questions(other);
    await other.goto(remoteBase + '/nodes');
    await other.locator('[data-testid=logout]').click();
    await other.locator('[data-testid=login]').waitFor({ timeout: HANG_MS });
    await other.close();
    // The screen may have met the ended login already; else the Save does. Looked at and clicked
    // in one turn of the page: a question that comes between the two would cover Save.
    await r.evaluate(() => {
      if (!document.querySelector('[data-testid=relogin]')) document.querySelector('[data-testid=group-save]').click();
    });
    const dialog = r.locator('[data-testid=relogin]');
    await dialog.waitFor({ timeout: HANG_MS });
    await shot(r, 'relogin');
    await fitsPhone(r, 'relogin');
    const last = r.locator('[data-testid=group-subs] tbody tr').last();
    if ((await last.locator('input[data-field=rxChannel]').inputValue()) !== 'in3') throw new Error('the typed row is gone');
    await login(dialog);
    await dialog.waitFor({ state: 'detached', timeout: HANG_MS });
    await saveGroup(r);
    await groupMessage(r, 'Saved');
    const rows = await groupRows(group.id);
    if (rows.join(' ') !== 'Stage:in1 Stage:in3') throw new Error(`stored: ${rows.join(' ')}`);
  });
  await remote.ctx.close();

  // --- two people editing one record -------------------------------------------------------------
  const a = await open(base);
  const b = await open(base);
  await waitForLiveOpen(a.page);
  await waitForLiveOpen(b.page);
  const stale = (page) => page.locator('[data-testid=stale-save]');
  // The note a background read puts over the table when someone else saved the open group. It
  // pushes the buttons down as it comes, so a click is aimed only once it stands.
  const elsewhere = (page, text) => page.locator('[data-testid=group-elsewhere]', { hasText: text }).waitFor({ timeout: HANG_MS });

  await step('routing group: a Save over another\'s save asks; Cancel saves nothing and keeps the typed row', a.page, async () => {
    await typeRow(a.page, 'Morning show', 'Stage', 'in4'); // A opened the group before B saved
    await typeRow(b.page, 'Morning show', 'Stage', 'in5');
    await saveGroup(b.page);
    await groupMessage(b.page, 'Saved');
    await elsewhere(a.page, 'Your changes stay');
    await saveGroup(a.page);
    await stale(a.page).waitFor({ timeout: HANG_MS });
    await stale(a.page).locator('[data-testid=stale-compare]').click();
    // One line per row that differs, named by its receive channel: B's row stays with "Keep mine".
    const diff = stale(a.page).locator('[data-testid=stale-diff]');
    const cells = async (rx) => (await diff.locator(`tr[data-field="${rx}"] td[data-col]`).allTextContents()).join(' | ');
    const [in4, in5] = [await cells('Stage:in4'), await cells('Stage:in5')];
    if (in4 !== '(no row) | (no row) | ⇦ (no transmitter)' || in5 !== '(no row) | ⇦ (no transmitter) | ⇦ (no transmitter)' || (await diff.locator('tr[data-field]').count()) !== 2)
      throw new Error(`compared: in4 "${in4}", in5 "${in5}"`);
    await shot(a.page, 'group-compare');
    await fitsPhone(a.page, 'group-compare');
    await stale(a.page).locator('[data-testid=stale-cancel]').click();
    await a.page.locator('[data-testid=group-warning]', { hasText: 'Nothing saved' }).waitFor({ timeout: HANG_MS });
    const last = a.page.locator('[data-testid=group-subs] tbody tr').last();
    if ((await last.locator('input[data-field=rxChannel]').inputValue()) !== 'in4') throw new Error('the typed row is gone');
    const rows = await groupRows(group.id);
    if (rows.join(' ') !== 'Stage:in1 Stage:in3 Stage:in5') throw new Error(`stored: ${rows.join(' ')}`);
  });

  await step('routing group: Take theirs shows the other\'s rows; a row typed then saves beside them without a question', a.page, async () => {
    await saveGroup(a.page);
    await stale(a.page).locator('[data-testid=stale-theirs]').click();
    await a.page.locator('[data-testid=group-message]', { hasText: 'other version was taken' }).waitFor({ timeout: HANG_MS });
    const shown = await a.page.locator('[data-testid=group-subs] tbody tr input[data-field=rxChannel]').evaluateAll((l) => l.map((i) => i.value));
    if (shown.join(' ') !== 'in1 in3 in5') throw new Error(`shown: ${shown.join(' ')}`);
    await typeRow(a.page, 'Morning show', 'Stage', 'in4');
    await saveGroup(a.page);
    await groupMessage(a.page, 'Saved');
    if (await stale(a.page).count()) throw new Error('asked although nobody saved since');
    const rows = await groupRows(group.id);
    if (rows.join(' ') !== 'Stage:in1 Stage:in3 Stage:in4 Stage:in5') throw new Error(`stored: ${rows.join(' ')}`);
  });

  await step('routing group: Keep mine removes only the row this user removed and keeps the row the other added', a.page, async () => {
    const rowsB = b.page.locator('[data-testid=group-subs] tbody tr');
    // B's table shows A's save (a background read) before B edits it.
    await elsewhere(b.page, 'the table now shows the saved rows');
    const at = await rowsB.locator('input[data-field=rxChannel]').evaluateAll((l) => l.findIndex((i) => i.value === 'in3'));
    await rowsB.nth(at).getByRole('button', { name: 'Remove' }).click();
    await typeRow(a.page, 'Morning show', 'Stage', 'in6');
    await saveGroup(a.page); // A's "Saved." of the last step may still be shown: the stored row is waited for
    await waitFor(async () => (await groupRows(group.id)).includes('Stage:in6'), HANG_MS, 'A\'s row stored');
    await saveGroup(b.page);
    await stale(b.page).locator('[data-testid=stale-mine]').click();
    await groupMessage(b.page, 'Saved');
    const rows = await groupRows(group.id);
    if (rows.join(' ') !== 'Stage:in1 Stage:in4 Stage:in5 Stage:in6') throw new Error(`stored: ${rows.join(' ')}`);
  });

  const openRule = async (page) => {
    await openScreen(page, '/points');
    await page.locator(`[data-point-id="${rule}"]`).click();
    return page.locator('[data-testid=point-editor]');
  };
  await step('rule: a destination saved over another\'s asks; Compare names it; Keep mine stores mine, the other\'s untouched change stays', a.page, async () => {
    const edA = await openRule(a.page);
    const edB = await openRule(b.page);
    await edB.locator('input[name=destination]').fill('e2e://h/light/green');
    await edB.locator('input[name=active]').check();
    await edB.locator('[data-testid=point-save]').click();
    await edB.locator('[data-testid=editor-message]', { hasText: 'Saved' }).waitFor({ timeout: HANG_MS });
    // A's page has B's save from the live updates (its list behind the editor shows the rule active).
    await a.page.locator(`[data-point-id="${rule}"] [data-testid=rule-active]:checked`).waitFor({ state: 'attached', timeout: HANG_MS });
    await edA.locator('input[name=destination]').fill('e2e://h/light/blue');
    await edA.locator('[data-testid=point-save]').click();
    await stale(a.page).waitFor({ timeout: HANG_MS });
    await stale(a.page).locator('[data-testid=stale-compare]').click();
    const dest = stale(a.page).locator('[data-testid=stale-diff] tr', { hasText: 'Destination' });
    const text = (col) => dest.locator(`td[data-col=${col}]`).textContent();
    if ((await text('opened')) !== 'e2e://h/light/red' || (await text('theirs')) !== 'e2e://h/light/green' || (await text('mine')) !== 'e2e://h/light/blue')
      throw new Error(`compared: ${await dest.textContent()}`);
    // The labels head their rows: "Active", not "active".
    if (!(await stale(a.page).locator('[data-testid=stale-diff] tr[data-field="Active"]').count())) throw new Error(`rows: ${await stale(a.page).locator('[data-testid=stale-diff]').textContent()}`);
    await shot(a.page, 'rule-compare');
    await stale(a.page).locator('[data-testid=stale-mine]').click();
    await edA.locator('[data-testid=editor-message]', { hasText: 'Saved' }).waitFor({ timeout: HANG_MS });
    await waitFor(async () => (await storedRule(rule)).destination === 'e2e://h/light/blue', HANG_MS, 'A\'s destination stored');
    const stored = await storedRule(rule);
    if (!stored.active) throw new Error('the other\'s "active" was undone');
    if (!(await edA.locator('input[name=active]').isChecked())) throw new Error('the editor does not show the other\'s "active"');
  });

  await step('rule: Take theirs shows the other\'s destination and stores nothing', a.page, async () => {
    const edA = a.page.locator('[data-testid=point-editor]');
    const edB = b.page.locator('[data-testid=point-editor]');
    await edB.locator('[data-testid=point-save]').click(); // B still holds green over A's blue
    await stale(b.page).locator('[data-testid=stale-theirs]').click();
    await edB.locator('[data-testid=editor-message]', { hasText: 'other version was taken' }).waitFor({ timeout: HANG_MS });
    if ((await edB.locator('input[name=destination]').inputValue()) !== 'e2e://h/light/blue') throw new Error('the other\'s destination is not shown');
    if ((await storedRule(rule)).destination !== 'e2e://h/light/blue') throw new Error('stored all the same');
    await a.page.keyboard.press('Escape');
    await edA.waitFor({ state: 'detached', timeout: HANG_MS });
  });

  await step('rule: Compare names a node in a destination by the node\'s name', a.page, async () => {
    await b.page.keyboard.press('Escape'); // B's editor of the step before
    await b.page.locator('[data-testid=point-editor]').waitFor({ state: 'detached', timeout: HANG_MS });
    const edA = await openRule(a.page);
    const edB = await openRule(b.page);
    await edB.locator('input[name=destination]').fill(`node://${node}/play/1`);
    await edB.locator('[data-testid=point-save]').click();
    await edB.locator('[data-testid=editor-message]', { hasText: 'Saved' }).waitFor({ timeout: HANG_MS });
    await edA.locator('input[name=destination]').fill(`node://${node}/play/2`);
    await edA.locator('[data-testid=point-save]').click();
    await stale(a.page).locator('[data-testid=stale-compare]').click();
    const dest = stale(a.page).locator('[data-testid=stale-diff] tr', { hasText: 'Destination' });
    const shown = await Promise.all(['theirs', 'mine'].map((col) => dest.locator(`td[data-col=${col}]`).textContent()));
    if (shown.join(' | ') !== 'Playout A › /play/1 | Playout A › /play/2') throw new Error(`compared: ${shown.join(' | ')}`);
    await stale(a.page).locator('[data-testid=stale-theirs]').click();
    await a.page.keyboard.press('Escape');
    await edA.waitFor({ state: 'detached', timeout: HANG_MS });
  });

  await step('script rule: a Save over another\'s asks; Take theirs shows the other\'s code', a.page, async () => {
    const pick = async (page) => {
      await openScreen(page, '/scripts');
      await page.locator('.picklist button', { hasText: 'Fader script' }).click();
    };
    await pick(a.page);
    await b.page.keyboard.press('Escape');
    await pick(b.page);
    await b.page.locator('textarea.code').fill('return 3');
    await b.page.locator('.form button.primary', { hasText: 'Save' }).click();
    await b.page.locator('.form .notice-ok', { hasText: 'Saved' }).waitFor({ timeout: HANG_MS });
    await a.page.locator('textarea.code').fill('return 4');
    await a.page.locator('.form button.primary', { hasText: 'Save' }).click();
    await stale(a.page).locator('[data-testid=stale-theirs]').click();
    await waitFor(async () => (await a.page.locator('textarea.code').inputValue()) === 'return 3', HANG_MS, 'the other\'s code shown');
    if ((await api('GET', '/api/rules')).find((x) => x.id === script).code !== 'return 3') throw new Error('stored all the same');
  });

  // A opens the node's form; B then renames the node and saves. A's form, still open, is given back.
  const renamedWhileOpen = async (newName) => {
    // Each opens the form on the node as stored: a list that has not caught up with the last
    // save yet would make its form's Save ask about that save, which is not what is tested here.
    const edit = async (page) => {
      await openScreen(page, '/nodes');
      const row = page.locator(`[data-testid=nodes-table] tr[data-node-id="${node}"]`);
      const stored = (await api('GET', '/api/nodes')).find((n) => n.id === node);
      await waitFor(async () => {
        const cells = await row.locator('td').allInnerTexts();
        return cells[0] === stored.name && cells[3] === String(stored.port);
      }, HANG_MS, 'the node as stored in the list');
      await row.getByRole('button', { name: /^Edit / }).click();
      return page.locator('[data-testid=node-form]');
    };
    const formA = await edit(a.page);
    const formB = await edit(b.page);
    await formB.locator('input[name=name]').fill(newName);
    await formB.locator('button[type=submit]').click();
    await formB.waitFor({ state: 'detached', timeout: HANG_MS });
    return formA;
  };
  await step('node: a Save over another\'s asks; Keep mine stores my port beside the other\'s name', a.page, async () => {
    const formA = await renamedWhileOpen('Playout B');
    // The other's rename reaches this screen's list while the form is open, without a reload.
    const rowA = a.page.locator(`[data-testid=nodes-table] tr[data-node-id="${node}"]`);
    await waitFor(async () => (await rowA.textContent()).includes('Playout B'), HANG_MS, 'the rename on the other screen');
    await formA.locator('input[name=port]').fill(String(portB));
    await formA.locator('button[type=submit]').click();
    await stale(a.page).locator('[data-testid=stale-compare]').click();
    const name = stale(a.page).locator('[data-testid=stale-diff] tr', { hasText: 'Name' });
    if ((await name.locator('td[data-col=mine]').textContent()) !== 'Playout B') throw new Error(`compared: ${await name.textContent()}`);
    await stale(a.page).locator('[data-testid=stale-mine]').click();
    await formA.waitFor({ state: 'detached', timeout: HANG_MS });
    const stored = (await api('GET', '/api/nodes')).find((n) => n.id === node);
    if (stored.name !== 'Playout B' || stored.port !== portB) throw new Error(`stored: ${stored.name} ${stored.port}`);
  });

  await step('node: Take theirs says so as a note, not as a failure', a.page, async () => {
    const formA = await renamedWhileOpen('Playout C');
    await formA.locator('input[name=name]').fill('Playout A');
    await formA.locator('button[type=submit]').click();
    await stale(a.page).locator('[data-testid=stale-theirs]').click();
    const note = formA.locator('[data-testid=node-form-note]');
    await note.waitFor({ timeout: HANG_MS });
    if (!(await note.getAttribute('class')).includes('notice-info') || (await formA.locator('.notice-error').count())) throw new Error(`shown as: ${await note.getAttribute('class')}`);
    if ((await formA.locator('input[name=name]').inputValue()) !== 'Playout C') throw new Error('the other version is not in the form');
    await a.page.keyboard.press('Escape');
    await formA.waitFor({ state: 'detached', timeout: HANG_MS });
  });

  await step('Space on a rule\'s "active" switch keeps the focus on the switch', a.page, async () => {
    await openScreen(a.page, '/points');
    const was = (await storedRule(rule)).active;
    const sw = a.page.locator(`[data-point-id="${rule}"] [data-testid=rule-active]`);
    await sw.focus();
    await a.page.keyboard.press('Space');
    await waitFor(async () => (await storedRule(rule)).active !== was, HANG_MS, 'the switch saved');
    await waitFor(async () => (await sw.isChecked()) !== was, HANG_MS, 'the switch shown turned');
    const focused = await a.page.evaluate(() => document.activeElement?.getAttribute('data-testid') ?? document.activeElement?.tagName);
    if (focused !== 'rule-active') throw new Error(`the focus is on ${focused}`);
  });

  await step('a notice follows a switch of the language', a.page, async () => {
    await openScreen(a.page, '/security');
    const form = a.page.locator('form.card');
    await form.locator('input[autocomplete=new-password]').first().fill('one');
    await form.locator('input[autocomplete=new-password]').last().fill('two');
    await form.locator('button[type=submit]').click();
    const notice = a.page.locator('[data-testid=sec-error]');
    await notice.filter({ hasText: 'The passwords do not match.' }).waitFor({ timeout: HANG_MS });
    await a.page.locator('select.lang').selectOption('de');
    try {
      await notice.filter({ hasText: 'Die Kennwörter stimmen nicht überein.' }).waitFor({ timeout: HANG_MS });
    } finally {
      await a.page.locator('select.lang').selectOption('en');
    }
  });
} catch (e) {
  checks.check('keepwork e2e run', false, e.stack || String(e));
} finally {
  await closeBrowser(browser);
  svc.kill('SIGTERM');
  await new Promise((r) => (svcExited ? r() : svc.once('exit', r)));
  const reports = sanitizerReports(path.join(artifacts, 'keepwork-service-stdout.log'));
  checks.check('the service reported no sanitizer finding', reports.length === 0, reports.join(' | '));
  fs.rmSync(tmp, { recursive: true, force: true });
}
checks.finish();
