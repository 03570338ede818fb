// End-to-end test of the Dante, RAVENNA and routing-group screens: a device announced by
// zeroconf and answering on its control port, the real service discovering and routing it,
// and the screens in headless Chromium. Runs inside a private network namespace with a veth
// pair: tvq-dante-a (the service's side) and tvq-dante-b (the device's side).
//
// usage: node dante.mjs --service <exe> --chromium <exe> --peer <dante_mdns_peer.py> --artifacts <dir>
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { DANTE_NETWORK, DEVICE_IP, startDanteRig } from './danteRig.mjs';
import { answerQuestion, Checks, chromiumArgs, HANG_MS, openApp, parseArgs, reenterInNamespace, waitFor } from './support.mjs';
import { closeBrowser, launchChromium, screenshot } from './browser.mjs';

const args = parseArgs();

reenterInNamespace('TVQ_E2E_NS', DANTE_NETWORK);

const { chromium } = await import('playwright-core');
const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-dante'));
fs.mkdirSync(artifacts, { recursive: true });
const checks = new Checks();
const check = (...a) => checks.check(...a);
const step = (...a) => checks.step(...a);

// --- the device (control port and announcement) and the service ---------------------------------
const ravennaType = '_ravenna_session._sub._rtsp._tcp.local.';
const rig = await startDanteRig({
  service: args.service,
  peer: args.peer,
  artifacts,
  name: 'dante',
  device: {
    tx: ['out1', 'out2', 'out3'],
    rx: [
      { name: 'in1', txChannel: 'out1', txDevice: 'Other', status: 9 },
      { name: 'in2', txChannel: '', txDevice: '', status: 0 },
    ],
  },
  announce: ['dante:Stage-Box:stagebox.local.:4440:8800:Maker:Box 16', `ravenna:${ravennaType}:Mic 1:node.local.:554`],
});
const { base, fake } = rig;
const rxOf = (name) => fake.state.rx.find((c) => c.name === name);

let browser;
try {
  browser = await launchChromium(chromium, {
    executablePath: args.chromium || '/usr/bin/chromium',
    args: chromiumArgs(),
  }, artifacts);
  const page = await (await browser.newContext({ locale: 'en-US', viewport: { width: 1300, height: 1000 } })).newPage();
  page.setDefaultTimeout(HANG_MS);
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  await openApp(page, base + '/dante');

  const device = page.locator('[data-testid=dante-devices] tr[data-device="Stage-Box"]');
  await step('the announced device is listed with manufacturer and model', () =>
    waitFor(async () => (await device.locator('[data-field=manufacturer]').textContent()) === 'Maker' && (await device.locator('[data-field=model]').textContent()) === 'Box 16', HANG_MS, 'Stage-Box'));
  await step('its channels are counted and loaded', () =>
    waitFor(async () => (await device.locator('[data-field=channels]').textContent()).includes('3') && (await device.locator('.badge').textContent()) === 'complete', HANG_MS, 'channels'));
  await step('the matrix shows the current subscription of a receive channel', () =>
    waitFor(async () => (await page.locator('[data-testid=dante-matrix] tr[data-rx=in1]').textContent()).includes('Other:out1'), HANG_MS, 'in1 ← Other:out1'));

  await page.locator('[data-testid=dante-matrix] [data-cell="in2|out3"]').click();
  await step('a subscribe from the matrix reaches the device and its result is shown', async () => {
    await waitFor(async () => (await page.locator('[data-testid=dante-results] li[data-ok="1"]').count()) >= 1, HANG_MS, 'an ok result');
    const text = await page.locator('[data-testid=dante-results] li').first().textContent();
    if (!text.includes('Stage-Box:in2') || !text.includes('Stage-Box:out3')) throw new Error(text);
    if (rxOf('in2').txChannel !== 'out3' || rxOf('in2').txDevice !== 'Stage-Box') throw new Error(JSON.stringify(rxOf('in2')));
  });
  await step('the matrix then shows the new subscription as set', () =>
    waitFor(async () => (await page.locator('[data-testid=dante-matrix] [data-cell="in2|out3"]').getAttribute('data-on')) === '1', HANG_MS, 'in2|out3 set'));
  await page.locator('[data-testid=dante-matrix] [data-cell="in2|out3"]').click();
  await step('clicking a set subscription removes it', () => waitFor(async () => rxOf('in2').txDevice === '', HANG_MS, 'in2 unsubscribed'));
  await step('the matrix then shows the removal', () =>
    waitFor(async () => !(await page.locator('[data-testid=dante-matrix] tr[data-rx=in2]').textContent()).includes('Stage-Box:out3'), HANG_MS, 'in2 without a subscription'));
  await screenshot(page, { path: path.join(artifacts, 'dante.png') });

  await page.goto(base + '/ravenna');
  await step('the RAVENNA list shows the announced session', () =>
    waitFor(async () => (await page.locator('[data-testid=ravenna-devices] tr[data-instance="Mic 1._rtsp._tcp.local."]').textContent()).includes(DEVICE_IP), HANG_MS, 'Mic 1'));

  // Routing groups: capture the live state, edit, compare, apply.
  await page.goto(base + '/routing-groups');
  await page.fill('[data-testid=group-name]', 'Show');
  await step('"Take the current subscriptions" starts unticked', async () => {
    if (await page.locator('[data-testid=group-capture-now]').isChecked()) throw new Error('ticked');
  });
  await page.check('[data-testid=group-capture-now]');
  await page.click('[data-testid=group-create]');
  const editor = page.locator('[data-testid=group-editor][data-group=Show]');
  await step('a new group captures the live subscriptions', () =>
    waitFor(async () => (await editor.locator('[data-testid=group-subs] tbody tr').count()) === 1, HANG_MS, 'one captured row'));
  await step('the group list shows no subscription count it does not have', async () => {
    const cells = await page.locator('[data-testid=groups] tr[data-group=Show] td').allTextContents();
    if (cells.length === 0) throw new Error('no row of the group in the list');
    if (cells.some((c) => /^\s*\d+\s*$/.test(c))) throw new Error('a count in the group list: ' + cells.join(' | '));
  });
  await step('an edited group is saved', async () => {
    await editor.locator('[data-testid=group-subs] tbody tr').first().locator('input[data-field=txChannel]').fill('out2');
    await editor.locator('[data-testid=group-save]').click();
    await waitFor(async () => (await page.locator('[data-testid=group-message]').textContent()) === 'Saved.', HANG_MS, 'saved');
  });
  await step('compare shows what applying would change', async () => {
    await editor.locator('[data-testid=group-diff]').click();
    await waitFor(async () => (await page.locator('[data-testid=diff-add]').getAttribute('data-count')) === '1', HANG_MS, 'diff');
    if ((await page.locator('[data-testid=diff-remove]').getAttribute('data-count')) !== '1') throw new Error('remove count');
  });
  await step('apply (strict) reaches the device, with a pending line until its outcomes are in', async () => {
    const results = page.locator('[data-testid=dante-results] li');
    const applied = () => rxOf('in1').txChannel === 'out2' && rxOf('in1').txDevice === 'Other';
    // On a busy machine the kernel drops datagrams when other tests flood, and a command whose
    // three asks are all lost fails with "did not answer", as on a lossy network: the user then
    // applies again. Any other outcome, or a device that never answers, still fails the step.
    for (let attempt = 1; ; attempt++) {
      const before = await results.count();
      await editor.locator('[data-testid=group-apply]').click();
      await waitFor(async () => (await page.locator('[data-testid=group-message]').textContent()).includes('Applied: 1 subscription and '), HANG_MS, 'applied');
      // A queued command runs no sooner than a discovery wait later: its outcome cannot be in yet.
      const pending = await page.locator('[data-testid=dante-pending]').textContent();
      if (!pending.includes('waiting for the devices to answer') || (await results.count()) !== before)
        throw new Error(`pending: ${pending}`);
      if (attempt === 1) await screenshot(page, { path: path.join(artifacts, 'routing-groups-pending.png') });
      await waitFor(async () => (await page.locator('[data-testid=dante-pending]').count()) === 0, HANG_MS, 'the pending line to go');
      await waitFor(async () => applied() || (await results.count()) > before, HANG_MS, 'an outcome of in1 ← Other:out2');
      const newest = (await results.first().textContent()) ?? '';
      if (applied() || attempt === 3 || !newest.includes('Other:out2') || !newest.includes('did not answer')) break;
    }
    await waitFor(async () => applied(), HANG_MS, 'in1 ← Other:out2');
  });
  await step('the routing-group screen shows the outcomes of the applied group', () =>
    waitFor(async () => (await page.locator('[data-testid=dante-results] li[data-ok="1"]').count()) >= 1, HANG_MS, 'an ok result'));
  await screenshot(page, { path: path.join(artifacts, 'routing-groups.png') });

  // Capture replaces the saved rows: it asks first, and a "no" leaves them.
  const rows = editor.locator('[data-testid=group-subs] tbody tr');
  await step('a group with two saved rows', async () => {
    await page.click('text=Add row');
    const row = rows.nth(1);
    for (const [field, value] of [['rxDevice', 'Stage-Box'], ['rxChannel', 'in2'], ['txDevice', 'Stage-Box'], ['txChannel', 'out1']])
      await row.locator(`input[data-field=${field}]`).fill(value);
    await editor.locator('[data-testid=group-save]').click();
    await waitFor(async () => (await page.locator('[data-testid=group-message]').textContent()) === 'Saved.', HANG_MS, 'saved');
  });
  await step('capture asks with the rows that go and come, and Cancel keeps the group', async () => {
    await editor.locator('[data-testid=group-capture]').click();
    const q = await answerQuestion(page, 'cancel');
    await waitFor(async () => (await page.locator('[data-testid=group-message]').textContent()).includes('Not captured'), HANG_MS, 'the refusal said');
    if (!q.text.includes('Replace the 2 saved rows of group "Show" by the 1 current subscription?')) throw new Error(`question: ${q.text}`);
    if ((await rows.count()) !== 2) throw new Error(`${await rows.count()} rows after Cancel`);
  });
  await screenshot(page, { path: path.join(artifacts, 'routing-groups-capture-asked.png') });
  await step('capture replaces the rows only after "Capture"', async () => {
    await editor.locator('[data-testid=group-capture]').click();
    await answerQuestion(page, 'drop');
    await waitFor(async () => (await page.locator('[data-testid=group-message]').textContent()).includes('Captured 1 subscription'), HANG_MS, 'the capture');
    await waitFor(async () => (await rows.count()) === 1, HANG_MS, 'one row');
  });

  // Rows typed but not saved: a complete one (row 2) and one without its receive channel (row 3).
  // Save, Capture and Apply each say what becomes of them before anything is lost.
  const message = page.locator('[data-testid=group-message]');
  const savedRows = async () => {
    const { id } = (await (await fetch(`${base}/api/routing-groups`)).json()).find((g) => g.name === 'Show');
    return (await (await fetch(`${base}/api/routing-groups/${id}`)).json()).subs.length;
  };
  const typeRow = async (row, values) => {
    for (const [field, value] of Object.entries(values)) await row.locator(`input[data-field=${field}]`).fill(value);
  };
  const answers = [];
  const answer = (accept) => page.once('dialog', (d) => {
    answers.push(d.message());
    void (accept ? d.accept() : d.dismiss());
  });
  await step('Save with a half-filled row saves nothing, says which row lacks what and marks the field', async () => {
    await page.click('text=Add row');
    await typeRow(rows.nth(1), { rxDevice: 'Stage-Box', rxChannel: 'in2', txDevice: 'Stage-Box', txChannel: 'out1' });
    await page.click('text=Add row');
    await typeRow(rows.nth(2), { rxDevice: 'Stage-Box', txDevice: 'Stage-Box', txChannel: 'out2' });
    await editor.locator('[data-testid=group-save]').click();
    const error = editor.locator('.notice-error');
    await error.waitFor({ timeout: HANG_MS });
    const text = await error.textContent();
    if (!text.includes('Not saved') || !text.includes('Row 3 (Stage-Box: ⇦ Stage-Box:out2): Receive channel missing.')) throw new Error(text);
    if ((await rows.nth(2).getAttribute('data-missing')) !== 'rxChannel') throw new Error(`marked: ${await rows.nth(2).getAttribute('data-missing')}`);
    if ((await rows.nth(2).locator('input[data-field=rxChannel]').getAttribute('aria-invalid')) !== 'true') throw new Error('the field is not marked invalid');
    if ((await rows.count()) !== 3 || (await savedRows()) !== 1) throw new Error(`${await rows.count()} rows shown, ${await savedRows()} saved`);
  });
  await screenshot(page, { path: path.join(artifacts, 'routing-groups-half-filled.png') });
  await step('Capture names the unsaved rows it would replace, and Cancel keeps them on screen', async () => {
    await editor.locator('[data-testid=group-capture]').click();
    const { text: q } = await answerQuestion(page, 'cancel');
    await waitFor(async () => (await message.textContent()).includes('Not captured; the group and the changes on screen stay'), HANG_MS, 'the refusal said');
    if (!q.includes('Replace the 1 saved row') || !q.includes('not saved and are lost with it: Row 2 (Stage-Box:in2 ⇦ Stage-Box:out1); Row 3 (Stage-Box: ⇦ Stage-Box:out2)'))
      throw new Error(`question: ${q}`);
    if ((await rows.count()) !== 3 || (await rows.nth(2).locator('input[data-field=txChannel]').inputValue()) !== 'out2') throw new Error('rows lost');
  });
  await step('Apply with a half-filled row applies nothing and marks the field', async () => {
    const before = await page.locator('[data-testid=dante-results] li').count();
    const asked = answers.length;
    await editor.locator('[data-testid=group-apply]').click();
    await waitFor(async () => (await editor.locator('.notice-error').textContent()).includes('Not applied'), HANG_MS, 'the refusal');
    if (answers.length !== asked || (await message.count()) || (await savedRows()) !== 1) throw new Error('applied or saved anyway');
    if ((await rows.count()) !== 3 || (await rows.nth(2).getAttribute('data-missing')) !== 'rxChannel') throw new Error('rows lost or unmarked');
    if ((await page.locator('[data-testid=dante-results] li').count()) !== before) throw new Error('commands were sent');
  });
  await step('Apply with an unsaved row asks, names it, then saves and applies it with the group', async () => {
    await rows.nth(2).locator('button', { hasText: 'Remove' }).click();
    answer(false);
    await editor.locator('[data-testid=group-apply]').click();
    await waitFor(async () => (await message.textContent()).includes('Not applied; the group and the changes on screen stay'), HANG_MS, '"no" said');
    if (!answers.at(-1).includes('Not saved yet: Row 2 (Stage-Box:in2 ⇦ Stage-Box:out1).')) throw new Error(`question: ${answers.at(-1)}`);
    if ((await savedRows()) !== 1 || (await rows.count()) !== 2) throw new Error('changed after "no"');
    answer(true);
    await editor.locator('[data-testid=group-apply]').click();
    await waitFor(async () => (await message.textContent()).startsWith('Saved. Applied: 2 subscriptions and 0 removals queued.'), HANG_MS, 'saved and applied');
    if ((await savedRows()) !== 2) throw new Error(`${await savedRows()} rows saved`);
    await waitFor(async () => rxOf('in2').txDevice === 'Stage-Box' && rxOf('in2').txChannel === 'out1', HANG_MS, 'in2 ⇦ Stage-Box:out1 on the device');
    await waitFor(async () => (await page.locator('[data-testid=dante-pending]').count()) === 0, HANG_MS, 'the outcomes');
  });

  // Commands to a receiving device given by its address, and to one that is not on the
  // network: both are queued, and the screen shows each outcome, the failure with its reason.
  const post = (route, body) =>
    page.evaluate(async ([route, body]) => {
      const r = await fetch(route, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
      return `${r.status} ${await r.text()}`;
    }, [route, body]);
  await step('a subscribe by address and one to an absent device are queued', async () => {
    const byAddress = await post('/api/dante/subscribe', { rxDevice: DEVICE_IP, rxChannel: 'in2', txDevice: 'Other', txChannel: 'out1' });
    const absent = await post('/api/dante/unsubscribe', { rxDevice: 'Gone-Box', rxChannel: 'in1' });
    if (byAddress !== '200 {"ok":true}' || absent !== '200 {"ok":true}') throw new Error(`${byAddress} | ${absent}`);
  });
  await step('the outcome by address reaches the device and is shown as done', async () => {
    await waitFor(async () => (await page.locator(`[data-testid=dante-results] li[data-rx="${DEVICE_IP}"][data-ok="1"]`).count()) === 1, HANG_MS, 'a result by address');
    if (rxOf('in2').txChannel !== 'out1' || rxOf('in2').txDevice !== 'Other') throw new Error(JSON.stringify(rxOf('in2')));
  });
  await step('a receiver by an address that does not answer is named, not its channel, with time and origin', async () => {
    const silent = '10.21.0.9';
    if ((await post('/api/dante/subscribe', { rxDevice: silent, rxChannel: 'in1', txDevice: 'Other', txChannel: 'out1' })) !== '200 {"ok":true}') throw new Error('not queued');
    const failed = page.locator(`[data-testid=dante-results] li[data-rx="${silent}"][data-ok="0"]`);
    await waitFor(async () => (await failed.count()) === 1, HANG_MS, 'the failure of the silent receiver');
    const text = await failed.textContent();
    if (!text.includes('failed: the receiving device did not answer') || !text.includes('user') || (await failed.getAttribute('data-origin')) !== 'user')
      throw new Error(text);
    if (!/\d{1,2}:\d{2}:\d{2}/.test(text)) throw new Error(`no time: ${text}`);
  });
  await step('the absent device is shown as a failure with its reason', async () => {
    const failed = page.locator('[data-testid=dante-results] li[data-rx="Gone-Box"][data-ok="0"]');
    await waitFor(async () => (await failed.count()) === 1, HANG_MS, 'the failure of Gone-Box');
    const text = await failed.textContent();
    if (!text.includes('failed: receiving device not found or not reachable (rx_device_open_failed, -2)')) throw new Error(text);
  });
  await page.locator('#sidenav a[href="/dante"]').click();
  await step('the Dante screen shows the outcomes that came before it was opened', () =>
    waitFor(async () => (await page.locator('[data-testid=dante-results] li[data-rx="Gone-Box"][data-ok="0"]').count()) === 1, HANG_MS, 'kept results'));
  await screenshot(page, { path: path.join(artifacts, 'dante-results.png') });
  await step('the outcomes stay after a reload of the page', async () => {
    await page.reload();
    await waitFor(async () => (await page.locator('[data-testid=dante-results] li[data-rx="Gone-Box"][data-ok="0"]').count()) === 1, HANG_MS, 'the kept failure');
  });
  check('no page errors', pageErrors.length === 0, pageErrors.join('; '));
} catch (e) {
  check('dante e2e run', false, e.stack || String(e));
} finally {
  await closeBrowser(browser);
  const reports = await rig.stop();
  checks.check('the service reported no sanitizer finding', reports.length === 0, reports.join(' | '));
}
checks.finish();
