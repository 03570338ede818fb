import { describe, expect, it } from 'vitest';
import {
  emptySlot,
  FREE_SLOT_VERSION,
  moveTakenDrafts,
  nextFreeSlot,
  personSavedSince,
  shownSlot,
  slotWriteBody,
  SLOT_COUNT,
  typedInto,
  type Draft,
  type Slot,
} from '../../src/logic/varSlots';
import { withVersion } from '../../src/logic/versions';

const slots = (...taken: [number, string][]) => new Map<number, Slot>(taken.map(([idx, name]) => [idx, { idx, name, value: 'x' }]));
const draft = (name: string, base: Slot): Draft => ({ name, value: 'v', base });

describe('a new global variable goes to a slot that is free when it is saved', () => {
  it.each([
    ['the first free slot', slots([0, 'a']), [], 0, 1],
    ['skips slots others took and slots holding another draft', slots([0, 'a'], [2, 'b']), [1], 0, 3],
    ['wraps round to the start', slots([998, 'a'], [999, 'b']), [], 998, 0],
  ])('%s', (_what, stored, drafted, from, expected) => {
    const drafts = new Map(drafted.map((i) => [i, draft('d', emptySlot(i))] as [number, Draft]));
    expect(nextFreeSlot(stored, drafts, from)).toBe(expected);
  });

  it('finds none when every slot is taken', () => {
    const all = slots(...Array.from({ length: SLOT_COUNT }, (_, i) => [i, `v${i}`] as [number, string]));
    expect(nextFreeSlot(all, new Map(), 0)).toBeUndefined();
  });

  it('moves what was typed into a slot another user took since, and only that', () => {
    const drafts = new Map<number, Draft>([
      [0, draft('show_mode', emptySlot(0))], // free when typed, taken since: moves
      [1, draft('renamed', { idx: 1, name: 'old', value: 'x' })], // a rename: stays, its Save asks
      [2, draft('clock', emptySlot(2))], // still free: stays
    ]);
    const { drafts: next, moved } = moveTakenDrafts(slots([0, 'studio_name'], [1, 'other']), drafts);
    expect(moved).toEqual([{ from: 0, to: 3, other: 'studio_name', value: 'x' }]);
    expect([...next.keys()].sort()).toEqual([1, 2, 3]);
    expect(next.get(3)).toEqual({ name: 'show_mode', value: 'v', base: emptySlot(3) });
  });

  it.each([
    ['a rule wrote a value into it: the draft stays, told as a rule\'s write', { idx: 0, name: '', value: 'ON', version: FREE_SLOT_VERSION }, [], [0]],
    ['a person saved only a value into it: the draft moves', { idx: 0, name: '', value: 'ON', version: 'v1' }, [{ from: 0, to: 1, other: '', value: 'ON' }], []],
    ['a person named it: the draft moves', { idx: 0, name: 'clock', value: '', version: 'v2' }, [{ from: 0, to: 1, other: 'clock', value: '' }], []],
  ])('a free slot being typed into that %s', (_what, now, moved, ruleWrote) => {
    const drafts = new Map<number, Draft>([[0, draft('onair', emptySlot(0))]]);
    const out = moveTakenDrafts(new Map([[0, now as Slot]]), drafts);
    expect(out.moved).toEqual(moved);
    expect(out.ruleWrote).toEqual(ruleWrote);
    expect([...out.drafts.keys()]).toEqual(moved.length ? [1] : [0]);
  });

  it('leaves a draft whose Save is under way where it is: that Save decides, or asks', () => {
    const drafts = new Map<number, Draft>([[0, draft('show_mode', emptySlot(0))]]);
    const { drafts: next, moved } = moveTakenDrafts(slots([0, 'studio_name']), drafts, new Set([0]));
    expect(moved).toEqual([]);
    expect(next).toEqual(drafts);
  });

  it('writes a new variable based on the free slot, so a slot taken meanwhile is refused by the service', () => {
    expect(FREE_SLOT_VERSION).toMatch(/^0{32}$/);
    expect(withVersion({ name: 'n', value: 'v' }, emptySlot(5))).toEqual({ name: 'n', value: 'v', version: FREE_SLOT_VERSION });
  });
});

describe('a Save of a slot a rule feeds sends only what the person changed', () => {
  const fed: Slot = { idx: 1, name: 'tally', value: 'OFF', version: 'v1' };
  const ruleWrote: Slot = { ...fed, value: 'ON' }; // a rule's write moves no version

  it.each([
    ['a rename keeps the value the slot holds at the write', { name: 'studio1_tally' }, { name: 'studio1_tally', keepValue: true }],
    ['a hand value keeps the name', { value: 'ON AIR' }, { value: 'ON AIR' }],
    ['both typed are both sent', { name: 'n', value: 'x' }, { name: 'n', value: 'x' }],
    ['a value typed back to what it was is left to the slot', { name: 'n', value: 'OFF' }, { name: 'n', keepValue: true }],
  ])('%s', (_what, typed, body) => {
    expect(slotWriteBody(typedInto(fed, undefined, typed))).toEqual(body);
  });

  it('keeps a field untouched while the other is typed, and shows the live value in it', () => {
    let d = typedInto(fed, undefined, { name: 'studio1' });
    d = typedInto(ruleWrote, d, { name: 'studio1_tally' });
    expect(d).toEqual({ name: 'studio1_tally', value: 'OFF', base: fed });
    expect(shownSlot(ruleWrote, d)).toEqual({ name: 'studio1_tally', value: 'ON' });
    expect(shownSlot(ruleWrote, typedInto(fed, undefined, { value: 'typed' }))).toEqual({ name: 'tally', value: 'typed' });
  });

  it.each([
    ['a rule wrote the value', ruleWrote, false],
    ['a person renamed it', { ...fed, name: 'other', version: 'v2' }, true],
    ['a person set the value the rule had written', { ...ruleWrote, version: 'v2' }, true],
  ])('asks only when a person saved since: %s', (_what, stored, asks) => {
    expect(personSavedSince(fed, stored)).toBe(asks);
  });

  it('compares the fields of a slot read without versions', () => {
    const old = { idx: 1, name: 'a', value: '1' };
    expect(personSavedSince(old, { ...old })).toBe(false);
    expect(personSavedSince(old, { ...old, value: '2' })).toBe(true);
  });
});
