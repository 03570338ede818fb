import { describe, expect, it, vi } from 'vitest';
import { listenForOwnSaves, savedInAnotherTab, toldOwnSave } from '../../src/ownSaves';

// Another tab of the same browser stands in as a second channel of the same name.
describe("a save made in this browser's other tab", () => {
  it('is known by its version here, and this tab tells its own saves to the others', async () => {
    listenForOwnSaves();
    const otherTab = new BroadcastChannel('tvq-own-saves');
    const heard: unknown[] = [];
    otherTab.onmessage = (e) => heard.push(e.data);
    otherTab.postMessage({ version: 'v-other-tab' });
    await vi.waitFor(() => expect(savedInAnotherTab('v-other-tab')).toBe(true), { timeout: 60_000 });
    expect(savedInAnotherTab('v-someone-else')).toBe(false);
    expect(savedInAnotherTab(undefined)).toBe(false);
    toldOwnSave({ ok: true, version: 'v-here' });
    toldOwnSave({ ok: true }); // a reply without a version tells nothing
    toldOwnSave({ ok: true, version: 'v-last' });
    await vi.waitFor(() => expect(heard.length).toBe(2), { timeout: 60_000 });
    expect(heard).toEqual([{ version: 'v-here' }, { version: 'v-last' }]);
    expect(savedInAnotherTab('v-here')).toBe(false); // its own save is not another tab's
    otherTab.close();
  });
});
