// What a user meets in the app: outcomes of broken rules, names in cells, the tree picker,
// refused cron expressions, keyboard use of dialogs and rows, narrow windows and an automated
// accessibility check of every screen.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { rest } from './load.mjs';
import { appSettled, followRestCalls, HANG_MS, openScreen, screenShown } from './support.mjs';
import { chromiumThreadStates, screenshot } from './browser.mjs';

// How often a step under way notes its browser's state.
const STALL_NOTE_MS = 20_000;

const require = createRequire(import.meta.url);
const AXE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

const SCREENS = ['/nodes', '/points', '/scripts', '/variables', '/schedule', '/logs', '/config', '/security', '/update', '/discovery'];

const api = rest;

// Serious and critical findings of axe-core on the page as it is now.
export async function axeViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ content: AXE });
  const found = await page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ['violations'] });
    return r.violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`);
  });
  return found;
}

// Screenshots, steps and navigation for a run of checks on one page. A failed step leaves a
// screenshot (prefix-N.png) and closes what it left open, so the next one starts clean.
export function pageSteps(page, record, artifacts, prefix) {
  const shot = (name) => screenshot(page, { path: path.join(artifacts, name) });
  let failed = 0;
  const step = (name, fn) =>
    record(name, async () => {
      // A step still under way after this long has its browser's state noted, and said if it fails.
      const noted = [];
      const watch = setInterval(() => noted.push(`  | ${new Date().toISOString()} Chromium: ${chromiumThreadStates().join(' ;; ')}`), STALL_NOTE_MS);
      try {
        await fn();
      } catch (e) {
        if (noted.length) console.log(noted.join('\n'));
        await shot(`${prefix}-${++failed}.png`).catch(() => undefined);
        // Playwright's call log says what the action waited for (a covering element, an element
        // that never settled): kept beside the one-line verdict for a failure seen only in CI.
        const lines = String(e?.message ?? e).split('\n').slice(1).filter((l) => l.trim()).slice(0, 16);
        if (lines.length) console.log(lines.map((l) => `  | ${l}`).join('\n'));
        for (let i = 0; i < 3 && (await page.locator('[role=dialog]').count()); i++) await page.keyboard.press('Escape');
        throw e;
      } finally {
        clearInterval(watch);
      }
    });
  followRestCalls(page);
  const nav = (p) => openScreen(page, p);
  return { shot, step, nav };
}

export async function uxChecks({ page, base, step: record, artifacts, waitFor }) {
  const { shot, step, nav } = pageSteps(page, record, artifacts, 'fail');
  // Questions such as "Discard the unsaved changes?" are answered yes unless a step says otherwise.
  const questions = [];
  let answer = (d) => d.accept();
  const onDialog = (d) => {
    questions.push(d.message());
    return answer(d);
  };
  page.on('dialog', onDialog);
  const fileNode = (await api(base, 'GET', '/api/nodes')).find((n) => n.name === 'E2E file');

  // --- the tree picker fills the form and does not submit it ---------------------------------
  await nav('/points');
  await step('tree picker: "as source" and "as destination" fill the form without submitting it', async () => {
    await page.click('[data-testid=point-add]');
    const dlg = page.locator('[data-testid=point-new-dialog]');
    await dlg.locator('summary').click();
    await dlg.locator('select[aria-label="Node"]').selectOption(fileNode.id);
    await dlg.locator('[data-testid=tree] .tree-leaf').first().waitFor();
    const leaf = dlg.locator('.tree-leaf', { has: page.locator('.tree-name', { hasText: /^content$/ }) });
    await leaf.locator('button', { hasText: 'as source' }).click();
    const form = dlg.locator('[data-testid=point-form]');
    const proto = await form.locator('input[name=protocol]').inputValue();
    // The node is chosen by its name; the form keeps its id.
    const ip = await form.locator('select[name=ip]').inputValue();
    const ipText = await form.locator('select[name=ip] option:checked').textContent();
    if (!ipText.startsWith('E2E file')) throw new Error(`node shown as: ${ipText}`);
    const p = await form.locator('input[name=path]').inputValue();
    if (proto !== 'node' || ip !== fileNode.id || !p.endsWith('/content')) throw new Error(`source fields: ${proto} ${ip} ${p}`);
    const writable = dlg.locator('.tree-leaf', { has: page.locator('.tree-name', { hasText: /^write$/ }) });
    await writable.locator('button', { hasText: 'as destination' }).click();
    const dest = `node://${await form.locator('select[name=destinationNode]').inputValue()}${await form.locator('input[name=destinationPath]').inputValue()}`;
    if (!dest.startsWith(`node://${fileNode.id}/`) || !dest.endsWith('/write')) throw new Error(`destination: ${dest}`);
    if (!(await dlg.isVisible())) throw new Error('the form was submitted');
    await shot('40-picker-filled.png');
    await form.locator('input[name=name]').fill('picked-rule');
    await form.locator('button[type=submit]').click();
    await dlg.waitFor({ state: 'detached' });
  });

  // --- names instead of ids -----------------------------------------------------------------
  await step('source and destination cells show the node name, the full address in the tooltip', async () => {
    const row = page.locator('[data-testid=points-list] [role=row]', { hasText: 'picked-rule' });
    await row.waitFor({ timeout: HANG_MS });
    const cells = row.locator('[role=gridcell] [title]');
    const src = cells.nth(0);
    const text = (await src.textContent()).trim();
    const title = await src.getAttribute('title');
    if (!text.startsWith('E2E file › ') || !text.endsWith('/content')) throw new Error(`source cell: ${text}`);
    if (title !== `node://${fileNode.id}${text.slice('E2E file › '.length)}`) throw new Error(`tooltip: ${title}`);
    const dst = (await cells.nth(1).textContent()).trim();
    if (!dst.startsWith('E2E file › ')) throw new Error(`destination cell: ${dst}`);
    await shot('41-names-in-cells.png');
  });

  // --- the rules list shows the active flag and switches it --------------------------------
  await step('the rules list shows each rule inactive at first, and its switch makes it active', async () => {
    const row = page.locator('[data-testid=points-list] [role=row]', { hasText: 'picked-rule' });
    const sw = row.locator('[data-testid=rule-active]');
    if (await sw.isChecked()) throw new Error('a new rule shows as active');
    if ((await sw.getAttribute('aria-label')) !== 'active: picked-rule') throw new Error(`switch label: ${await sw.getAttribute('aria-label')}`);
    await row.locator('.switch').click();
    await waitFor(async () => await sw.isChecked(), HANG_MS, 'the switch to show the rule as active');
    const id = await row.getAttribute('data-point-id');
    const store = await api(base, 'GET', '/api/store');
    if (!store.rule.find((r) => r.id === id)?.active) throw new Error('the service did not make the rule active');
    if (await page.locator('[role=dialog]').count()) throw new Error('the switch opened the editor');
  });

  // --- keyboard: rows open with Enter, dialogs hold and return the focus ----------------------
  await step('a focused row opens with Enter; the dialog is modal, takes and keeps the focus, × is "Close", focus returns', async () => {
    const row = page.locator('[data-testid=points-list] [role=row]', { hasText: 'picked-rule' });
    await row.focus();
    await page.keyboard.press('Enter');
    const dlg = page.locator('[role=dialog]');
    await dlg.waitFor();
    if ((await dlg.getAttribute('aria-modal')) !== 'true') throw new Error('not marked modal');
    if ((await dlg.locator('.modal-head button').getAttribute('aria-label')) !== 'Close') throw new Error('× is not "Close"');
    const inside = () => page.evaluate(() => !!document.activeElement?.closest('[role=dialog]'));
    if (!(await inside())) throw new Error('the dialog did not take the focus');
    for (let i = 0; i < 40; i++) {
      await page.keyboard.press(i % 7 === 6 ? 'Shift+Tab' : 'Tab');
      if (!(await inside())) throw new Error(`focus left the dialog after ${i + 1} Tab presses`);
    }
    await shot('42-dialog-focus.png');
    await page.keyboard.press('Escape');
    await dlg.waitFor({ state: 'detached' });
    const back = await page.evaluate(() => document.activeElement?.getAttribute('data-point-id'));
    if (!back) throw new Error('the focus did not return to the row');
  });

  // --- outcomes of broken rules ---------------------------------------------------------------
  const brokenRule = async (name) => {
    await api(base, 'POST', '/api/store/rule', { name, destination: 'tvq://dummy' });
    const row = page.locator('[data-testid=points-list] [role=row]', { hasText: name });
    await row.waitFor({ timeout: HANG_MS });
    await row.click();
    return page.locator('[data-testid=point-editor]');
  };
  await step('broken JavaScript is refused before saving, with its line under the code box', async () => {
    const ed = await brokenRule('broken-js');
    await ed.locator('select[name=mode]').selectOption('js');
    await ed.locator('textarea[name=code]').fill('const a = 1;\nreturn a +;');
    await ed.locator('[data-testid=point-save]').click();
    const err = ed.locator('.field-invalid .field-error');
    await err.waitFor({ timeout: HANG_MS });
    const text = await err.textContent();
    if (!/^Line 2: /.test(text)) throw new Error(`error text: ${text}`);
    if (await ed.locator('.notice-ok').count()) throw new Error('"Saved" shown for broken code');
    const stored = (await api(base, 'GET', '/api/store')).rule.find((r) => r.name === 'broken-js');
    if (stored.mode !== '1:1' || stored.code !== '') throw new Error('broken code reached the service');
    await shot('43-js-syntax-error.png');
    // Valid modern syntax passes the check.
    await ed.locator('textarea[name=code]').fill('const {a = 1} = {};\nlabel: for (const x of [1]) { break label; }\nreturn `${a ?? 0}` + (2 ** 3);');
    await ed.locator('[data-testid=point-save]').click();
    await ed.locator('.notice-ok').waitFor({ timeout: HANG_MS });
    await page.keyboard.press('Escape');
  });
  for (const [name, mode, code, what] of [
    ['broken-lua', 'lua', 'return nil .. "x"', 'Lua that fails when it runs'],
    ['slow-js', 'js', 'while (true) {}', 'JavaScript that hits its time limit'],
  ]) {
    await step(`a hand fire of ${what} says in a warning that nothing was sent`, async () => {
      const ed = await brokenRule(name);
      await ed.locator('select[name=mode]').selectOption(mode);
      await ed.locator('textarea[name=code]').fill(code);
      await ed.locator('[data-testid=point-save]').click();
      await ed.locator('.notice-ok').waitFor({ timeout: HANG_MS });
      await ed.locator('[data-testid=point-fire]').click();
      const res = ed.locator('[data-testid=fire-result]');
      await waitFor(async () => (await res.getAttribute('class'))?.includes('notice-warn'), HANG_MS, 'the warning');
      // The reason comes by the log feed, apart from the firing's live updates: until it is in, the
      // warning says that none was reported yet.
      await waitFor(async () => /Reason: see Code/.test(await res.textContent()), HANG_MS, 'the reason in the warning');
      const text = await res.textContent();
      // The service's own words for the failure, from the live log feed, stand under the code.
      if (!/sent nothing/.test(text) || !/Reason: see Code/.test(text)) throw new Error(`outcome: ${text}`);
      const under = ed.locator('.field:has(textarea[name=code]) .field-error');
      await waitFor(async () => (mode === 'lua' ? /Lua rule: / : /JavaScript rule: /).test(await under.innerText()), HANG_MS, 'the reason under the code');
      if (await ed.locator('.notice-ok').count()) throw new Error('a success notice is still shown');
      await shot(`44-fire-${name}.png`);
      await page.keyboard.press('Escape');
    });
  }
  await step('a hand fire that sends shows the sent value and time', async () => {
    const row = page.locator('[data-testid=points-list] [role=row]', { hasText: 'broken-js' });
    await row.click();
    const ed = page.locator('[data-testid=point-editor]');
    await ed.locator('[data-testid=point-fire]').click();
    const res = ed.locator('[data-testid=fire-result]');
    await waitFor(async () => (await res.getAttribute('class'))?.includes('notice-ok'), HANG_MS, 'the sent value');
    const text = await res.textContent();
    if (!text.includes('Sent "18" → tvq://dummy')) throw new Error(`outcome: ${text}`);
    await page.keyboard.press('Escape');
  });

  // --- a store entry can be renamed ------------------------------------------------------------
  await step('a store entry is renamed in its editor and keeps its value', async () => {
    const made = await api(base, 'POST', '/api/store/store', { name: 'old name', protocol: 'e2e', ip: 'host', path: '/rename', value: 'keep me' });
    await page.locator('.tab', { hasText: 'Store' }).click();
    const row = page.locator(`[data-point-id="${made.id}"]`);
    await row.waitFor({ timeout: HANG_MS });
    await row.click();
    const ed = page.locator('[data-testid=point-editor]');
    await ed.locator('input[name=name]').fill('new name');
    await ed.locator('[data-testid=point-rename]').click();
    await ed.locator('.notice-ok').waitFor({ timeout: HANG_MS });
    const e = (await api(base, 'GET', '/api/store')).store.find((x) => x.id === made.id);
    if (e?.name !== 'new name' || e.value !== 'keep me') throw new Error(`entry: ${JSON.stringify(e)}`);
    await page.keyboard.press('Escape');
    await page.locator('.tab', { hasText: 'Rules' }).click();
  });

  // --- REST errors under their fields ----------------------------------------------------------
  await step('a refused entry shows the app\'s words for the service\'s refusal under the fields it concerns', async () => {
    await page.click('[data-testid=point-add]');
    const form = page.locator('[data-testid=point-form]');
    await form.locator('select[name=kind]').selectOption('store');
    await form.locator('input[name=name]').fill('no source');
    await form.locator('button[type=submit]').click();
    const errs = form.locator('.field-error', { hasText: 'Please give the source\'s protocol, address and path.' });
    await waitFor(async () => (await errs.count()) === 3, HANG_MS, 'the error under protocol, node and path');
    if (!(await form.locator('input[name=protocol]').getAttribute('aria-invalid'))) throw new Error('field not marked invalid');
    await shot('45-field-errors.png');
    await page.keyboard.press('Escape');
  });

  // --- cron ----------------------------------------------------------------------------------
  await nav('/schedule');
  await step('an invalid cron expression cannot be saved, the reason under the cron field', async () => {
    const before = (await api(base, 'GET', '/api/scheduled-tasks')).length;
    await page.locator('button', { hasText: 'New task' }).click();
    const form = page.locator('[data-testid=task-form]');
    await form.locator('input[name=name]').fill('bad cron');
    await form.locator('input[name=cron]').fill('61 * * * *');
    const err = form.locator('.field-error');
    await err.waitFor();
    if (!/Minute "61" matches no value from 0 to 59/.test(await err.textContent())) throw new Error(`message: ${await err.textContent()}`);
    if (!(await form.locator('[data-testid=task-save]').isDisabled())) throw new Error('save is possible');
    await form.locator('input[name=cron]').press('Enter');
    // Nothing may be saved: a save would have been asked for while the key was handled, so once the
    // app has drawn its next frames with no REST call open, the list shows whether one went through.
    await appSettled(page);
    if ((await api(base, 'GET', '/api/scheduled-tasks')).length !== before) throw new Error('the task was saved');
    await shot('46-cron-refused.png');
    await form.locator('input[name=cron]').fill('0 6 * * 1-5');
    if ((await err.count()) !== 0) throw new Error('a valid expression is refused');
  });
  await step('closing a changed form asks first; "no" keeps the form and what was typed', async () => {
    const form = page.locator('[data-testid=task-form]');
    answer = (d) => d.dismiss();
    questions.length = 0;
    await page.keyboard.press('Escape');
    await waitFor(async () => questions.length === 1, HANG_MS, 'the question');
    answer = (d) => d.accept();
    if (questions[0] !== 'Discard the unsaved changes?') throw new Error(`question: ${questions[0]}`);
    if ((await form.locator('input[name=name]').inputValue()) !== 'bad cron') throw new Error('the form lost its text');
    await page.keyboard.press('Escape');
    await form.waitFor({ state: 'detached' });
  });

  // --- unsaved changes: the browser's Back button, rows scrolled out of view -----------------
  await step('Back with a changed dialog asks first; "no" keeps the screen, the dialog and the text', async () => {
    await page.locator('button', { hasText: 'New task' }).click();
    const form = page.locator('[data-testid=task-form]');
    await form.locator('input[name=name]').fill('unsaved task');
    answer = (d) => d.dismiss();
    questions.length = 0;
    await page.goBack();
    await waitFor(async () => questions.length === 1, HANG_MS, 'the question');
    answer = (d) => d.accept();
    if (questions[0] !== 'Discard the unsaved changes?') throw new Error(`question: ${questions[0]}`);
    await waitFor(async () => new URL(page.url()).pathname === '/schedule', HANG_MS, 'the address to stay /schedule');
    if ((await form.locator('input[name=name]').inputValue()) !== 'unsaved task') throw new Error('the dialog lost its text');
    await page.keyboard.press('Escape');
    await form.waitFor({ state: 'detached' });
  });
  await nav('/variables');
  await step('a variable typed in and scrolled out of view keeps its text; Back asks, "yes" leaves', async () => {
    await page.locator('label.check', { hasText: 'Show all 1000 slots' }).locator('input').check();
    const name = page.locator('input[aria-label="Name 3"]');
    await name.fill('typed, not saved');
    const list = page.locator('.vlist');
    await list.evaluate((el) => (el.scrollTop = el.scrollHeight));
    await page.locator('input[aria-label="Name 999"]').waitFor();
    if (await name.count()) throw new Error('the row stayed drawn: the list does not scroll it out');
    await list.evaluate((el) => (el.scrollTop = 0));
    await name.waitFor();
    if ((await name.inputValue()) !== 'typed, not saved') throw new Error(`after scrolling back: "${await name.inputValue()}"`);
    if (!(await page.locator('button[aria-label="Save 3"]').isEnabled())) throw new Error('save is not offered');
    answer = (d) => d.dismiss();
    questions.length = 0;
    await page.goBack();
    await waitFor(async () => questions.length === 1, HANG_MS, 'the question');
    await waitFor(async () => new URL(page.url()).pathname === '/variables', HANG_MS, 'the address to stay /variables');
    if ((await name.inputValue()) !== 'typed, not saved') throw new Error('the text was lost');
    answer = (d) => d.accept();
    await page.goBack();
    await waitFor(async () => new URL(page.url()).pathname === '/schedule' && (await page.locator('h1').textContent()) === 'Scheduled tasks', HANG_MS, 'the previous screen');
    if (questions.length !== 2) throw new Error(`questions: ${questions.join(' | ')}`);
    await page.goForward();
    await waitFor(async () => new URL(page.url()).pathname === '/variables', HANG_MS, 'the variables screen again');
    if ((await page.locator('input[aria-label="Name 3"]').count()) && (await page.locator('input[aria-label="Name 3"]').inputValue()) === 'typed, not saved') throw new Error('discarded text came back');
  });

  // --- node failure reason, kind descriptions, logs explanation, import report ---------------
  await nav('/nodes');
  // The row's reason for its failure; when none comes, what the row shows instead and what
  // the service says, so a failure tells why.
  const checkReason = async (row) => {
    const reason = row.locator('[data-testid=fail-reason]');
    await reason.waitFor({ timeout: HANG_MS }).catch(async () => {
      const shown = ((await row.locator('.state-cell').textContent().catch(() => null)) ?? '(no state cell)').trim();
      const said = (await api(base, 'GET', '/api/nodes')).find((n) => n.name === 'Outside file');
      throw new Error(`no reason within ${HANG_MS} ms: the row shows "${shown}", the service says "${said?.state}"`);
    });
    const text = (await reason.textContent()).trim();
    if (!text || /service log/.test(text)) throw new Error(`reason: ${text}`);
  };
  await step('a failed node shows the reason the service gives next to its state', async () => {
    // On a busy machine a node list the app asked for before the node failed can come in after
    // the failure's state message; it must not hide the failure. Here the first list asked for
    // is held until the row shows the failure, and it names the node differently, so the test
    // sees when the app took it; lists asked for later wait until the reason was checked.
    const { id } = await api(base, 'POST', '/api/nodes', { type: 'file', name: 'Outside file', ip: 'outside-later.txt' });
    const row = page.locator('[data-testid=nodes-table] tr', { hasText: 'Outside file' });
    await row.locator('.badge-connected').waitFor({ timeout: HANG_MS });
    const gate = () => {
      let open;
      const shut = new Promise((r) => (open = r));
      return { open, shut };
    };
    const first = gate();
    const later = gate();
    let asked = 0;
    const hold = async (route) => {
      if (route.request().method() !== 'GET') return route.continue();
      const answer = await route.fetch();
      const list = await answer.json();
      if (asked++ === 0) {
        for (const n of list) if (n.id === id) n.name = 'Outside file, as listed before';
        await first.shut;
      } else {
        await later.shut;
      }
      await route.fulfill({ response: answer, json: list }).catch(() => undefined);
    };
    await nav('/logs');
    await page.route('**/api/nodes', hold);
    try {
      // Not settled: the page's node list is held on purpose.
      await page.click('a.nav-item[href="/nodes"]');
      await page.locator('nav a[aria-current=page][href="/nodes"]').waitFor({ state: 'attached', timeout: HANG_MS });
      await waitFor(async () => asked > 0, HANG_MS, 'the node list asked for');
      await api(base, 'PUT', `/api/nodes/${id}`, { name: 'Outside file', ip: '../outside.txt', port: 0 });
      await row.locator('.badge-failed').waitFor({ timeout: HANG_MS });
      first.open();
      await row.filter({ hasText: 'as listed before' }).waitFor({ timeout: HANG_MS });
      await checkReason(row);
    } finally {
      first.open();
      later.open();
      await page.unroute('**/api/nodes', hold);
    }
    await shot('47-node-failed.png');
  });
  await step('node kind descriptions follow the UI language', async () => {
    await page.click('[data-testid=node-add]');
    const form = page.locator('[data-testid=node-form]');
    await form.locator('select[name=type]').selectOption('udp-generic');
    const en = await form.locator('[data-testid=kind-description]').textContent();
    if (!/^Sends and receives raw UDP datagrams/.test(en)) throw new Error(`English: ${en}`);
    // Each form must be gone before the next step: a form left open would block the next click
    // behind its modal while the language still changes under it.
    await page.keyboard.press('Escape');
    await form.waitFor({ state: 'detached', timeout: HANG_MS });
    await page.selectOption('select.lang', 'de');
    await page.click('[data-testid=node-add]');
    await form.locator('select[name=type]').selectOption('udp-generic');
    const de = await form.locator('[data-testid=kind-description]').textContent();
    await page.keyboard.press('Escape');
    await form.waitFor({ state: 'detached', timeout: HANG_MS });
    await page.selectOption('select.lang', 'en');
    if (!/^Sendet und empfängt/.test(de)) throw new Error(`German: ${de}`);
  });
  await nav('/logs');
  await step('the empty Logs screen says what fills it and where the app shows the service\'s warnings', async () => {
    const text = await page.locator('[data-testid=logs-empty]').textContent();
    if (!text.includes('"Last outcome"') || /tolvareen\.log|data\//.test(text)) throw new Error(text);
  });
  await nav('/config');
  await step('the import report is told in sentences', async () => {
    const doc = {
      format: 'norvelcom-tolvareen-config', formatVersion: 1, nodes: [], rules: [], scheduledTasks: [], routingGroups: [], globalVars: [], settings: {},
      variables: [{ id: '6f1c2a52-8c53-4e0e-9f4c-7f3b1a2c9d10', name: 'imported', protocol: 'imp', ip: 'h', path: '/x', value: '1', variable: 'var20000' }],
    };
    await page.setInputFiles('input[type=file]', { name: 'config.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(doc)) });
    await page.locator('button', { hasText: /^Import$/ }).click();
    const rep = page.locator('[data-testid=import-report]');
    await rep.waitFor({ timeout: HANG_MS });
    const text = await rep.textContent();
    if (!text.includes('Data points (store): 1 added.') || !text.includes('Nodes: none in the file.') || !/safety copy/.test(text)) throw new Error(text);
    await shot('48-import-report.png');
  });

  // --- accessibility on every screen ---------------------------------------------------------
  const findings = [];
  for (const p of SCREENS) {
    await nav(p);
    for (const v of await axeViolations(page)) findings.push(`${p}: ${v}`);
  }
  await nav('/nodes');
  await page.click('[data-testid=node-add]');
  for (const v of await axeViolations(page)) findings.push(`add node dialog: ${v}`);
  await page.keyboard.press('Escape');
  await nav('/points');
  await page.locator('[data-testid=points-list] [role=row]', { hasText: 'picked-rule' }).click();
  for (const v of await axeViolations(page)) findings.push(`entry dialog: ${v}`);
  await page.keyboard.press('Escape');
  await step('axe-core finds no serious or critical violation on any screen', async () => {
    if (findings.length) throw new Error(findings.join(' | '));
  });
  await step('the navigation marks the current page', async () => {
    const cur = await page.locator('nav a[aria-current=page]').getAttribute('href');
    if (cur !== '/points') throw new Error(`current: ${cur}`);
  });

  // --- 800 px wide -------------------------------------------------------------------------------
  await page.setViewportSize({ width: 800, height: 900 });
  await step('at 800 px the navigation is a menu button and no row action is cut off', async () => {
    if (await page.locator('.sidenav').isVisible()) throw new Error('the sidebar is still shown');
    await page.click('[data-testid=menu-button]');
    await page.locator('.sidenav').waitFor();
    await shot('50-narrow-menu.png');
    await page.click('a.nav-item[href="/nodes"]');
    if (await page.locator('.sidenav').isVisible()) throw new Error('the menu stays open after a choice');
    await screenShown(page, '/nodes');
    const cut = [];
    const check = async (sel, where) => {
      for (const b of await page.locator(sel).all()) {
        const box = await b.boundingBox();
        if (!box || box.x < 0 || box.x + box.width > 800) cut.push(`${where}: ${await b.getAttribute('aria-label') ?? await b.textContent()}`);
      }
    };
    await check('[data-testid=nodes-table] td.actions button', 'nodes');
    await shot('51-narrow-nodes.png');
    await page.click('[data-testid=menu-button]');
    await page.click('a.nav-item[href="/points"]');
    await screenShown(page, '/points');
    await check('[data-testid=points-list] [role=row] .switch', 'rules');
    await shot('52-narrow-points.png');
    await api(base, 'POST', '/api/scheduled-tasks', { name: 'Morning routing', cron: '0 6 * * 1-5', enabled: true, action: 'rule-destination', targetId: 'e2e', payload: '' });
    await page.click('[data-testid=menu-button]');
    await page.click('a.nav-item[href="/schedule"]');
    await screenShown(page, '/schedule');
    await check('td.actions button', 'tasks');
    await shot('53-narrow-schedule.png');
    if (cut.length) throw new Error(`cut off: ${cut.join(', ')}`);
  });
  await step('on a narrow window Escape closes the open menu, and a screen chosen by keyboard takes the keyboard', async () => {
    await page.click('[data-testid=menu-button]');
    await page.locator('.sidenav').waitFor();
    await page.keyboard.press('Escape');
    await page.locator('.sidenav').waitFor({ state: 'hidden' });
    if (!(await page.evaluate(() => document.activeElement?.getAttribute('data-testid') === 'menu-button'))) throw new Error('the focus is not back on the menu button');
    await page.keyboard.press('Enter');
    await page.locator('a.nav-item[href="/nodes"]').focus();
    await page.keyboard.press('Enter');
    await screenShown(page, '/nodes');
    if ((await page.evaluate(() => document.activeElement?.id)) !== 'main') throw new Error('the focus stays in the navigation');
    await page.keyboard.press('Tab');
    if (!(await page.evaluate(() => !!document.activeElement?.closest('#main')))) throw new Error('Tab leaves the screen');
  });
  await page.setViewportSize({ width: 1400, height: 900 });
  page.off('dialog', onDialog);
}
