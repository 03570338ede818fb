// What a save and a firing tell: Lua that does not compile is refused with its line before
// anything is stored, a failing firing never shows a success first, a new rule that updates an
// existing one says so, and a task whose action is not carried out is marked.
import { rest as api, udpSourceNode } from './load.mjs';
import { HANG_MS } from './support.mjs';
import { pageSteps } from './ux.mjs';

export async function saveChecks({ page, base, step: record, artifacts, waitFor }) {
  const { shot, step, nav } = pageSteps(page, record, artifacts, 'saves-fail');
  const onDialog = (d) => d.accept();
  page.on('dialog', onDialog);
  const udp = await udpSourceNode(base, waitFor, 'UDP saves');
  const { send, source } = udp;
  try {
    const rules = async () => (await api(base, 'GET', '/api/store')).rule;
    const { id: luaId } = await api(base, 'POST', '/api/store/rule', { name: 'saves lua', ...source, destination: 'tvq://lua' });
    await api(base, 'POST', '/api/store/code', { kind: 'rule', id: luaId, code: 'return value' });
    await api(base, 'POST', '/api/store/mode', { kind: 'rule', id: luaId, mode: 'lua' });
    const { id: jsId } = await api(base, 'POST', '/api/store/rule', { name: 'saves js', ...source, destination: 'tvq://js' });
    await api(base, 'POST', '/api/store/mode', { kind: 'rule', id: jsId, mode: 'js' });
    await api(base, 'POST', '/api/store/code', { kind: 'rule', id: jsId, code: 'throw new Error("boom once more");' });
    await api(base, 'POST', '/api/store/active', { kind: 'rule', id: jsId, active: true });

    await nav('/points');
    const jsRow = page.locator(`[data-point-id="${jsId}"]`);
    const jsCell = jsRow.locator('[data-testid=point-outcome]');
    await jsRow.waitFor({ timeout: HANG_MS });

    await step('Lua that does not compile is refused on save with its line; the stored code stays', async () => {
      await page.locator(`[data-point-id="${luaId}"]`).click();
      const ed = page.locator('[data-testid=point-editor]');
      await ed.locator('textarea[name=code]').fill('local a = value\nreturn a = 1');
      await ed.locator('[data-testid=point-save]').click();
      const err = ed.locator('.field-error');
      await err.waitFor({ timeout: HANG_MS });
      const text = await err.textContent();
      if (!/^Line 2: /.test(text)) throw new Error(`under the code: ${text}`);
      if (await ed.locator('.notice-ok').count()) throw new Error('"Saved" shown for code that was refused');
      const stored = (await rules()).find((r) => r.id === luaId);
      if (stored.code !== 'return value' || stored.mode !== 'lua') throw new Error(`stored: ${stored.mode} ${stored.code}`);
      await shot('70-lua-refused.png');
      await page.keyboard.press('Escape');
    });

    await nav('/scripts');
    await step('a Lua script rule that does not compile is refused with its line', async () => {
      const before = (await api(base, 'GET', '/api/rules')).length;
      await page.locator('button', { hasText: 'New script rule' }).click();
      await page.locator('.form input').first().fill('saves script');
      await page.locator('textarea.code').fill('while true do end\nif x then');
      await page.locator('button.primary', { hasText: 'Save' }).click();
      const err = page.locator('.field-error');
      await err.waitFor({ timeout: HANG_MS });
      if (!/^Line 2: 'end' expected/.test(await err.textContent())) throw new Error(`under the code: ${await err.textContent()}`);
      if ((await api(base, 'GET', '/api/rules')).length !== before) throw new Error('the script rule was stored');
    });

    await nav('/points');
    await step('a failing firing is never shown as a success first; its error is plain text on line 1', async () => {
      await jsRow.waitFor({ timeout: HANG_MS });
      // Every outcome the row shows from now on is kept by the page itself.
      await jsCell.evaluate((cell) => {
        window.__shownOutcomes = [];
        const note = () => window.__shownOutcomes.push(`${cell.getAttribute('data-outcome')}|${cell.textContent}`);
        new MutationObserver(note).observe(cell, { attributes: true, childList: true, subtree: true, characterData: true });
      });
      // Pairs of firings: one late in a second, whose failure the service's log feed sends at
      // once, and one early in the next second, whose failure the feed holds back for its next
      // batch while the firing itself (its time in whole seconds) reaches the page at once.
      const lastFired = async () => Number((await rules()).find((r) => r.id === jsId).lastFired);
      const clockAt = async (ok) => {
        const end = Date.now() + HANG_MS;
        while (!ok(Date.now()) && Date.now() < end) await new Promise((r) => setTimeout(r, 5));
      };
      for (const round of [1, 2, 3]) {
        await clockAt((now) => now % 1000 >= 900);
        const second = Math.floor(Date.now() / 1000);
        await send(`late ${round}`);
        await clockAt((now) => Math.floor(now / 1000) > second);
        await send(`early ${round}`);
        let fired = 0;
        await waitFor(async () => (fired = await lastFired()) > second, HANG_MS, `the firing of round ${round}`);
        await waitFor(
          async () => (await jsCell.getAttribute('data-outcome')) === 'failed' && Number(await jsCell.getAttribute('data-outcome-time')) >= fired,
          HANG_MS,
          `the failure of round ${round}`,
        );
      }
      const shown = await page.evaluate(() => window.__shownOutcomes);
      const success = shown.filter((s) => s.startsWith('sent') || s.includes('✓'));
      if (success.length) throw new Error(`a success was shown: ${success.join(' / ')}; every outcome shown, in order: ${shown.join(' / ')}`);
      await jsRow.click();
      // The script's error stands under its code, as written, with the line its stack names.
      const under = await page.locator('[data-testid=point-editor] .field:has(textarea[name=code]) .field-error').innerText();
      if (under.includes('\\x0A') || under.includes('@<rule>')) throw new Error(`escapes or the stack shown: ${under}`);
      if (!/JavaScript rule: Line 1: boom once more$/.test(under)) throw new Error(`not the line written: ${under}`);
      await shot('71-js-error-plain.png');
      await page.keyboard.press('Escape');
    });

    await step('a new rule with the source and destination of an existing one says it updates that rule', async () => {
      const count = (await rules()).length;
      await page.click('[data-testid=point-add]');
      const form = page.locator('[data-testid=point-form]');
      await form.locator('input[name=name]').fill('saves again');
      await form.locator('input[name=protocol]').fill('node');
      await form.locator('select[name=ip]').selectOption(udp.nodeId);
      await form.locator('input[name=path]').fill('/UDP/lastMessage');
      const warn = form.locator('[data-testid=point-replaces]');
      // An address that names no node is typed whole.
      await form.locator('input[name=destination]').fill('tvq://js');
      await warn.waitFor({ timeout: HANG_MS });
      if (!(await warn.textContent()).includes('"saves js"')) throw new Error(`warning: ${await warn.textContent()}`);
      await form.locator('button[type=submit]', { hasText: 'Update' }).click();
      const done = page.locator('[data-testid=point-done]');
      await done.waitFor({ timeout: HANG_MS });
      if (!/"saves again" updated/.test(await done.textContent())) throw new Error(`said: ${await done.textContent()}`);
      if ((await rules()).length !== count) throw new Error('a rule was added');
      await shot('72-rule-updated.png');
    });

    await nav('/schedule');
    await step('a task form without routing groups says to make one first and words a refusal as the form does', async () => {
      await page.locator('button', { hasText: 'New task' }).click();
      const form = page.locator('[data-testid=task-form]');
      await form.locator('[data-testid=task-no-groups]').waitFor({ timeout: HANG_MS });
      await form.locator('input[name=name]').fill('no group');
      await form.locator('[data-testid=task-save]').click();
      const err = form.locator('.field-error', { hasText: 'Choose a routing group.' });
      await err.waitFor({ timeout: HANG_MS });
      if (await form.getByText('name/cron/targetId required').count()) throw new Error('the raw service text is shown');
    });
    await step('a rule-destination task is said not to be carried out, before saving and in the list', async () => {
      const form = page.locator('[data-testid=task-form]');
      await form.locator('select[name=action]').selectOption('rule-destination');
      await form.locator('[data-testid=task-not-carried-out]').waitFor({ timeout: HANG_MS });
      await form.locator('input[name=targetId]').fill(jsId);
      await form.locator('[data-testid=task-save]').click();
      await form.waitFor({ state: 'detached', timeout: HANG_MS });
      const row = page.locator('tr', { hasText: 'no group' });
      await row.locator('[data-testid=task-not-carried-out-mark]').waitFor({ timeout: HANG_MS });
      await shot('73-task-not-carried-out.png');
    });
  } finally {
    page.off('dialog', onDialog);
    udp.close();
  }
}
