import { describe, expect, it } from 'vitest';
import { mergeRows, receiveName } from '../../src/logic/rowMerge';
import type { GroupRow } from '../../src/logic/groupRows';

// "in3<out3": the receive channel in3 of Stage listening to out3 of Desk; "in3<": to nothing.
const row = (text: string): GroupRow => {
  const [rx, tx] = text.split('<');
  return { kind: 'dante', rxDevice: 'Stage', rxChannel: rx, txDevice: tx ? 'Desk' : '', txChannel: tx ?? '' };
};
const rows = (text: string): GroupRow[] => (text ? text.split(' ').map(row) : []);
const shown = (list: GroupRow[]): string => list.map((r) => `${r.rxChannel}<${r.txChannel}`).join(' ');
const names = (keys: string[]): string => keys.map((k) => receiveName(k).replace('Stage:', '')).join(' ');

describe('a routing group saved by two users: its rows merged as a set', () => {
  it.each([
    // what, as opened, as saved since, as on screen, what Keep mine stores, who did what
    ['nobody else saved', 'in1<out1', 'in1<out1', 'in1<out1 in2<out2', 'in1<out1 in2<out2', {}],
    ['each added a row: both stay', 'in1<out1', 'in1<out1 in3<out3', 'in1<out1 in4<out1', 'in1<out1 in4<out1 in3<out3', { theirsAdded: 'in3' }],
    ['the other removed a row this user left alone: it stays removed', 'in1<out1 in2<out2', 'in1<out1', 'in1<out1 in2<out2 in5<out5', 'in1<out1 in5<out5', { theirsRemoved: 'in2' }],
    ['this user removed a row: only that row goes', 'in1<out1 in2<out2', 'in1<out1 in2<out2 in3<out3', 'in1<out1', 'in1<out1 in3<out3', { theirsAdded: 'in3', mineRemoved: 'in2' }],
    ['the other changed a row this user left alone: theirs stays', 'in1<out1 in2<out2', 'in1<out7 in2<out2', 'in1<out1 in2<out9', 'in1<out7 in2<out9', { theirsChanged: 'in1' }],
    ['both changed one row differently: mine, and it is named', 'in1<out1', 'in1<out7', 'in1<out9', 'in1<out9', { both: 'in1' }],
    ['both made the same change: nothing to ask about', 'in1<out1', 'in1<out7', 'in1<out7', 'in1<out7', {}],
    ['both removed one row', 'in1<out1 in2<out2', 'in1<out1', 'in1<out1', 'in1<out1', {}],
    ['the other changed a row this user removed: the removal wins', 'in1<out1 in2<out2', 'in1<out1 in2<out7', 'in1<out1', 'in1<out1', { both: 'in2' }],
    ['a row cleared of its transmitter is a change', 'in1<out1', 'in1<out1 in2<out2', 'in1<', 'in1< in2<out2', { theirsAdded: 'in2' }],
  ])('%s', (_what, opened, stored, screen, kept, did: Record<string, string>) => {
    const m = mergeRows(rows(opened), rows(stored), rows(screen));
    expect(shown(m.rows)).toBe(kept);
    expect(m.othersChanged).toBe(opened !== stored);
    for (const k of ['theirsAdded', 'theirsRemoved', 'theirsChanged', 'mineRemoved', 'both'] as const) expect(names(m[k])).toBe(did[k] ?? '');
  });

  it('names for the comparison every row that differs between the three, and only those', () => {
    const m = mergeRows(rows('in1<out1 in2<out2'), rows('in1<out1 in2<out2 in3<out3'), rows('in1<out1 in4<out4'));
    expect(names(m.keys)).toBe('in4 in2 in3');
    expect(m.mine[m.keys[1]]).toBeUndefined();
    expect(m.mine[m.keys[2]]?.txChannel).toBe('out3');
  });

  it('compares what the service stores of a row, not how the screen spells an empty kind', () => {
    const opened = rows('in1<out1');
    const m = mergeRows(opened, opened, [{ ...opened[0], kind: undefined }]);
    expect(m.keys).toEqual([]);
  });
});
