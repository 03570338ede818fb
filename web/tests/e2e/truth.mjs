// The app tells what went wrong where the user looks: rule outcomes live in the list and the
// editor, node states with their reason, refused saves with the service's words, and notes on
// what cannot run or is not exported.
import { rest as api, udpSourceNode } from './load.mjs';
import { freePort, HANG_MS, waitForLiveOpen } from './support.mjs';
import { axeViolations, pageSteps } from './ux.mjs';

export async function truthChecks({ page, base, step: record, artifacts, waitFor, note }) {
  const { shot, step, nav } = pageSteps(page, record, artifacts, 'truth-fail');
  // Questions such as "Discard the unsaved changes?" are answered yes unless a step says otherwise.
  let answer = (d) => d.accept();
  const onDialog = (d) => answer(d);
  page.on('dialog', onDialog);

  // --- a UDP source feeding script rules -------------------------------------------------------
  const udp = await udpSourceNode(base, waitFor, 'UDP truth');
  const { received, send, source } = udp;
  const udpId = udp.nodeId;
  try {
    // Rules of one source are told apart by their destinations.
    const makeRule = async (name, mode, code, destination) => {
      const { id } = await api(base, 'POST', '/api/store/rule', { name, ...source, destination });
      await api(base, 'POST', '/api/store/mode', { kind: 'rule', id, mode });
      await api(base, 'POST', '/api/store/code', { kind: 'rule', id, code });
      await api(base, 'POST', '/api/store/active', { kind: 'rule', id, active: true });
      return id;
    };
    const jsId = await makeRule('throwing js', 'js', 'throw new Error("boom from js");', 'tvq://dummy');
    const luaId = await makeRule('failing lua', 'lua', 'error("boom from lua")', `node://${udpId}/UDP/send`);
    if (jsId === luaId) throw new Error('one rule for both');
    await nav('/points');
    const jsRow = page.locator(`[data-point-id="${jsId}"]`);
    const luaRow = page.locator(`[data-point-id="${luaId}"]`);
    await jsRow.waitFor({ timeout: HANG_MS });

    await step('a throwing JavaScript rule and a failing Lua rule are marked failed in the list after a datagram', async () => {
      const t0 = Date.now();
      await send('d1');
      await waitFor(async () => (await jsRow.getAttribute('data-failed')) === 'true' && (await luaRow.getAttribute('data-failed')) === 'true', HANG_MS, 'both rows marked failed');
      note(`INFO throwing rule marked failed in the list ${Date.now() - t0} ms after its datagram was sent`);
      const cell = await jsRow.locator('[data-testid=point-outcome]').textContent();
      if (!cell.includes('boom from js')) throw new Error(`outcome cell: ${cell}`);
      if (!(await luaRow.locator('[data-testid=point-outcome]').textContent()).includes('boom from lua')) throw new Error('Lua error text missing');
      await shot('60-rule-failed-in-list.png');
    });
    await step('the editor shows the last outcome, and a Lua error under its code', async () => {
      const failedBy = Math.floor(Date.now() / 1000);
      await luaRow.click();
      const ed = page.locator('[data-testid=point-editor]');
      const outcome = await ed.locator('[data-testid=editor-outcome]').textContent();
      if (!outcome.includes('Failed. Reason: see Code') || outcome.includes('boom from lua')) throw new Error(`outcome: ${outcome}`);
      const under = await ed.locator('.field-error').textContent();
      if (!under.includes('boom from lua')) throw new Error(`under the code: ${under}`);
      await shot('61-lua-error-under-code.png');
      // Mended code: the next datagram goes through and the mark goes.
      await ed.locator('textarea[name=code]').fill('return "ok:" .. value');
      if (await ed.locator('.field-error').count()) throw new Error('the old error stays under changed code');
      await ed.locator('[data-testid=point-save]').click();
      await ed.locator('.notice-ok').waitFor({ timeout: HANG_MS });
      await page.keyboard.press('Escape');
      // A firing in a later second than the failure (outcomes are compared in whole seconds of
      // the shared clock): the failure came before this step, so wait for the clock to pass its second.
      await waitFor(async () => Math.floor(Date.now() / 1000) > failedBy, HANG_MS, 'a later second than the failure');
      await send('d2');
      await waitFor(async () => (await luaRow.getAttribute('data-failed')) === null, HANG_MS, 'the Lua row to lose its mark');
      await waitFor(async () => (await luaRow.locator('[data-testid=point-outcome]').textContent()).includes('ok:d2'), HANG_MS, 'the sent value in the list');
      // Its firing on d2 failed again: the row is marked once the log feed tells it (its entry's
      // update may come a moment earlier).
      await waitFor(async () => (await jsRow.getAttribute('data-failed')) === 'true', HANG_MS, 'the JavaScript rule to keep its mark');
      await waitFor(async () => received.includes('ok:d2'), HANG_MS, 'the datagram at the sink');
    });
    await step('an editor with unsaved code asks before a click beside it throws the code away', async () => {
      await jsRow.click();
      const ed = page.locator('[data-testid=point-editor]');
      await ed.locator('textarea[name=code]').fill('return 1;');
      let asked = '';
      answer = (d) => {
        asked = d.message();
        return d.dismiss();
      };
      await page.mouse.click(5, 450); // beside the dialog
      await waitFor(async () => asked !== '', HANG_MS, 'the question');
      if (!/Discard the unsaved changes/.test(asked)) throw new Error(`asked: ${asked}`);
      if ((await ed.locator('textarea[name=code]').inputValue()) !== 'return 1;') throw new Error('the code is gone');
      answer = (d) => d.accept();
      await page.keyboard.press('Escape');
      await ed.waitFor({ state: 'detached', timeout: HANG_MS });
    });
    await step('a template with an unclosed placeholder is refused in the form', async () => {
      await jsRow.click();
      const ed = page.locator('[data-testid=point-editor]');
      await ed.locator('select[name=mode]').selectOption('string');
      await ed.locator('textarea[name=code]').fill('T:${value');
      await ed.locator('[data-testid=point-save]').click();
      const err = ed.locator('.field-error', { hasText: 'placeholder without a closing }' });
      await err.waitFor({ timeout: HANG_MS });
      if (await ed.locator('.notice-ok').count()) throw new Error('"Saved" shown');
      const stored = (await api(base, 'GET', '/api/store')).rule.find((r) => r.id === jsId);
      if (stored.mode !== 'js') throw new Error('the template reached the service');
      await shot('62-template-refused.png');
      await page.keyboard.press('Escape');
    });
    await step('axe-core: the data point screen with a failed rule', async () => {
      const found = await axeViolations(page);
      if (found.length) throw new Error(found.join(' | '));
    });
  } finally {
    udp.close();
  }

  // --- nodes: states with their reason ----------------------------------------------------------
  const deadPort = await freePort(); // nothing listens on it any more
  await nav('/nodes');
  await step('a node that cannot connect shows the reason from the service log on its row and in its form', async () => {
    await api(base, 'POST', '/api/nodes', { type: 'casparcg', name: 'Dead playout', ip: '127.0.0.1', port: deadPort });
    const row = page.locator('[data-testid=nodes-table] tr', { hasText: 'Dead playout' });
    await row.waitFor({ timeout: HANG_MS });
    const reason = row.locator('[data-testid=fail-reason]');
    await waitFor(async () => (await row.locator('.badge').textContent()).trim() === 'failed' && (await reason.count()) > 0, HANG_MS, 'the failed state with a reason');
    const text = (await reason.textContent()).trim();
    if (!text || /service log/.test(text)) throw new Error(`reason: ${text}`);
    note(`INFO reason shown for a node on a closed port: ${text}`);
    await row.locator('button', { hasText: 'Edit' }).click();
    const inForm = await page.locator('[data-testid=node-form-state]').textContent();
    if (!inForm.includes(text)) throw new Error(`form: ${inForm}`);
    await shot('63-node-reason.png');
    await page.keyboard.press('Escape');
  });
  // Kinds whose connect failures are logged on threads of their own: the reason reaches the row too.
  await step('every kind that keeps a connection shows its reason on a closed port', async () => {
    const kinds = ['obs-studio', 'vmix-api', 'ws-generic', 'mqtt', 'blackmagic-atem', 'wheatstone', 'nmos', 'dr-auron'];
    for (const type of kinds) await api(base, 'POST', '/api/nodes', { type, name: `Dead ${type}`, ip: '127.0.0.1', port: deadPort });
    for (const type of kinds) {
      const row = page.locator('[data-testid=nodes-table] tr', { hasText: `Dead ${type}` });
      await row.waitFor({ timeout: HANG_MS });
      const reason = row.locator('[data-testid=fail-reason]');
      await waitFor(
        async () => (await row.locator('.badge').textContent()).trim() === 'failed' && (await reason.count()) > 0 && !/service log/.test(await reason.textContent()),
        HANG_MS,
        `the reason of the ${type} node`,
      );
      note(`INFO ${type}: ${(await reason.textContent()).trim()}`);
    }
  });
  await step('a D&R console without its USB device says it is searching for it', async () => {
    await api(base, 'POST', '/api/nodes', { type: 'dr-airence', name: 'Airence search', ip: '', port: 0 });
    const row = page.locator('[data-testid=nodes-table] tr', { hasText: 'Airence search' });
    await row.waitFor({ timeout: HANG_MS });
    await waitFor(async () => {
      const st = (await row.locator('.badge').textContent()).trim();
      const reason = (await row.locator('[data-testid=fail-reason]').count()) ? await row.locator('[data-testid=fail-reason]').textContent() : '';
      return st === 'connecting' ? reason.includes('searching for the USB console') : st === 'failed' && reason && !/service log/.test(reason);
    }, HANG_MS, 'the searching note (or a reason)');
    await shot('64-usb-searching.png');
  });
  await step('level meters of a DHD console that is not connected say so', async () => {
    await api(base, 'POST', '/api/nodes', { type: 'dhd-api', name: 'Dead DHD', ip: '127.0.0.1', port: deadPort });
    const row = page.locator('[data-testid=nodes-table] tr', { hasText: 'Dead DHD' });
    await row.waitFor({ timeout: HANG_MS });
    await row.locator('[data-testid=node-levels]').click();
    const empty = page.locator('[data-testid=level-meters-empty]');
    await waitFor(async () => (await empty.textContent()).includes('console not connected'), HANG_MS, '"console not connected"');
    await shot('65-levels-not-connected.png');
    await page.keyboard.press('Escape');
  });
  await step('axe-core: the nodes screen with reasons', async () => {
    const found = await axeViolations(page);
    if (found.length) throw new Error(found.join(' | '));
  });

  // --- script rules, tasks, import ------------------------------------------------------------
  await nav('/scripts');
  await step('a JavaScript script rule says before saving that it is stored but cannot run', async () => {
    await page.locator('button', { hasText: 'New script rule' }).click();
    const lang = page.locator('select', { has: page.locator('option[value=javascript]') });
    if (await page.locator('[data-testid=js-cannot-run]').count()) throw new Error('shown for Lua');
    await lang.selectOption('javascript');
    const text = await page.locator('[data-testid=js-cannot-run]').textContent();
    if (!/stored but cannot run/.test(text)) throw new Error(text);
    await shot('66-js-script-rule.png');
  });
  await nav('/schedule');
  await step('a task without a target says so under the target field', async () => {
    await page.locator('button', { hasText: 'New task' }).click();
    const form = page.locator('[data-testid=task-form]');
    await form.locator('input[name=name]').fill('no target');
    await form.locator('[data-testid=task-save]').click();
    const err = form.locator('.field-error', { hasText: 'Choose a routing group.' });
    await err.waitFor({ timeout: HANG_MS });
    if ((await err.count()) !== 1) throw new Error(`shown ${await err.count()} times`);
    await shot('67-task-no-target.png');
  });
  await step('a cron expression that never fires is refused', async () => {
    const form = page.locator('[data-testid=task-form]');
    await form.locator('input[name=cron]').fill('0 0 30 2 *');
    await form.locator('.field-error', { hasText: 'never fires' }).waitFor({ timeout: HANG_MS });
    if (!(await form.locator('[data-testid=task-save]').isDisabled())) throw new Error('save is possible');
    await page.keyboard.press('Escape');
  });
  await nav('/config');
  await step('the import screen says once that script rules are not exported; the report names data point rules', async () => {
    const said = await page.getByText('Script rules are not part of the export').count();
    if (said !== 1) throw new Error(`said ${said} times`);
    const exported = await api(base, 'GET', '/api/config/export');
    await page.setInputFiles('input[type=file]', { name: 'config.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(exported)) });
    await page.locator('button', { hasText: /^Import$/ }).click();
    const rep = page.locator('[data-testid=import-report]');
    await rep.waitFor({ timeout: HANG_MS });
    const text = await rep.textContent();
    const rules = exported.rules.length;
    if (!text.includes(`Data points (rules): ${rules} unchanged.`) || /Script rules:/.test(text)) throw new Error(text);
    if ((await page.getByText('Script rules are not part of the export').count()) !== 1) throw new Error('said again in the report');
    await shot('68-import-labels.png');
  });
  await step('an older backup with a task that never fires is imported with a warning; the task list says why', async () => {
    const backup = {
      format: 'norvelcom-tolvareen-config',
      formatVersion: 1,
      scheduledTasks: [{ id: '6d0c1a52-4b1e-4c59-9d3a-0b8f2f9d7e11', name: 'weekdays (old)', cron: '0 6 * * MON-FRI', targetId: 'g' }],
    };
    await page.setInputFiles('input[type=file]', { name: 'old.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(backup)) });
    await page.locator('button', { hasText: /^Import$/ }).click();
    const rep = page.locator('[data-testid=import-report]');
    await rep.getByText('task "weekdays (old)" never fires: its cron "0 6 * * MON-FRI" has a day of week field').waitFor({ timeout: HANG_MS });
    await nav('/schedule');
    const mark = page.locator('tr', { hasText: 'weekdays (old)' }).locator('[data-testid=task-never-fires]');
    await mark.getByText('Weekday "MON-FRI" matches no value from 0 to 6.').waitFor({ timeout: HANG_MS });
    await shot('69-task-never-fires.png');
    // Its stored cron does not block a change of anything else.
    await page.locator('[aria-label="Edit weekdays (old)"]').click();
    const form = page.locator('[data-testid=task-form]');
    await form.locator('.field-error', { hasText: 'MON-FRI' }).waitFor({ timeout: HANG_MS });
    if (await form.locator('[data-testid=task-save]').isDisabled()) throw new Error('the stored cron blocks saving');
    await form.locator('input[name=cron]').fill('0 7 * * MON-FRI');
    if (!(await form.locator('[data-testid=task-save]').isDisabled())) throw new Error('a new cron that never fires can be saved');
    await page.keyboard.press('Escape');
  });

  // --- keyboard and layout ----------------------------------------------------------------------
  await nav('/points');
  await step('the first Tab stop is a skip link that takes the focus to the screen', async () => {
    await waitForLiveOpen(page, () => page.reload());
    await page.keyboard.press('Tab');
    const first = await page.evaluate(() => document.activeElement?.textContent?.trim());
    if (first !== 'Skip to content') throw new Error(`first Tab stop: ${first}`);
    await page.keyboard.press('Enter');
    const now = await page.evaluate(() => document.activeElement?.id);
    if (now !== 'main') throw new Error(`focus after the skip link: ${now}`);
  });
  await step('arrow keys move between the tabs and between the rows of the grid', async () => {
    const rulesTab = page.locator('[role=tab]', { hasText: 'Rules' });
    const selected = page.locator('[role=tab][aria-selected=true]');
    await rulesTab.click();
    await page.keyboard.press('ArrowRight');
    // Focus and selection follow the key once the app has rendered: wait for them, not for time.
    const focusedText = () => page.evaluate(() => document.activeElement?.textContent ?? '');
    await waitFor(async () => /^Store/.test(await focusedText()) && (await selected.textContent())?.startsWith('Store'), HANG_MS,
      `the Store tab focused and selected after ArrowRight (focus on "${await focusedText()}")`);
    await page.keyboard.press('ArrowLeft');
    await waitFor(async () => (await selected.textContent())?.startsWith('Rules'), HANG_MS, 'the Rules tab selected after ArrowLeft');
    const first = page.locator('[data-testid=points-list] [role=row]').first();
    await first.focus();
    const at = Number(await first.getAttribute('aria-rowindex'));
    await page.keyboard.press('ArrowDown');
    const focusedRow = () => page.evaluate(() => Number(document.activeElement?.getAttribute('aria-rowindex')));
    await waitFor(async () => (await focusedRow()) === at + 1, HANG_MS, `row ${at + 1} focused after ArrowDown from row ${at}`);
    const stops = await page.locator('[data-testid=points-list] [role=row][tabindex="0"]').count();
    if (stops !== 1) throw new Error(`${stops} rows in the Tab order`);
  });
  await step('at 1280 px the "Updated" time is shown whole', async () => {
    await page.setViewportSize({ width: 1280, height: 900 });
    const cutTimes = () =>
      page.evaluate(() =>
        [...document.querySelectorAll('[data-testid=points-list] [role=row] > :last-child')].filter((c) => c.textContent && c.scrollWidth > c.clientWidth + 1).length,
      );
    try {
      await waitFor(async () => (await cutTimes()) === 0, HANG_MS, 'every "Updated" time shown whole at 1280 px');
    } finally {
      await page.setViewportSize({ width: 1400, height: 900 });
    }
  });
  page.off('dialog', onDialog);
}
