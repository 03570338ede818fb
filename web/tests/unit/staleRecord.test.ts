import { describe, expect, it } from 'vitest';
import { fieldsToSend, splitSaveState, stalePlan } from '../../src/logic/staleRecord';

type Rule = { dest: string; code: string; active: boolean; rows: string[] };
const FIELDS: (keyof Rule)[] = ['dest', 'code', 'active', 'rows'];
const opened: Rule = { dest: 'udp://a/x', code: 'return 1', active: true, rows: ['A'] };

describe('a save of a record another user may have saved meanwhile', () => {
  it.each([
    ['nobody else saved', {}, { code: 'return 2' }, [], { code: 'return 2' }],
    ['the other changed a field the user left alone', { active: false }, { code: 'return 2' }, ['active'], { code: 'return 2', active: false }],
    ['both changed the same field', { dest: 'udp://b/x' }, { dest: 'udp://c/x' }, ['dest'], { dest: 'udp://c/x' }],
    ['the other added a row, the user another', { rows: ['A', 'B'] }, { rows: ['A', 'C'] }, ['rows'], { rows: ['A', 'C'] }],
    ['the other changed a row the user did not touch', { rows: ['A', 'B'] }, { code: 'x' }, ['rows'], { code: 'x', rows: ['A', 'B'] }],
    ['both made the same change', { dest: 'udp://b/x' }, { dest: 'udp://b/x' }, ['dest'], { dest: 'udp://b/x' }],
  ])('%s', (_what, theirs, typed, othersChanged, mineChange) => {
    const stored = { ...opened, ...theirs } as Rule;
    const plan = stalePlan(opened, stored, { ...opened, ...typed } as Rule, FIELDS);
    expect(plan.othersChanged).toEqual(othersChanged);
    expect(plan.mine).toEqual({ ...stored, ...mineChange });
    // Every field the comparison names differs somewhere; every field it leaves out is the same in all three.
    for (const f of FIELDS) {
      const named = plan.fields.some((x) => x.field === f);
      const differs = JSON.stringify(opened[f]) !== JSON.stringify(stored[f]) || JSON.stringify(opened[f]) !== JSON.stringify(plan.mine[f]);
      expect(named).toBe(differs);
    }
  });

  it('sends only the fields whose stored value differs', () => {
    const stored = { ...opened, active: false };
    expect(fieldsToSend(stored, { ...stored, code: 'return 2' }, FIELDS)).toEqual(['code']);
    expect(fieldsToSend(stored, stored, FIELDS)).toEqual([]);
    expect(fieldsToSend(stored, { ...stored, rows: ['A', 'B'] }, FIELDS)).toEqual(['rows']);
  });
});

// The user changed code and destination; the service stored the code, then refused the
// destination because another user's save came between.
describe('a save of several requests cut in two by another user', () => {
  const form: Rule = { ...opened, code: 'return 2', dest: 'udp://mine/x' };
  const done: Partial<Rule> = { code: 'return 2' };

  it.each([
    ['the other switched the rule off', { code: 'return 2', active: false }, ['active'], ['code'], ['dest', 'active']],
    ['the other changed the code stored a moment before', { code: 'return 9' }, ['code'], [], ['dest', 'code']],
    ['the other saved nothing that differs', { code: 'return 2' }, [], ['code'], ['dest']],
  ])('asks about the other\'s change only, never the user\'s own: %s', (_what, theirs, othersChanged, ours, compared) => {
    const stored = { ...opened, ...theirs } as Rule;
    const plan = stalePlan(opened, stored, form, FIELDS, done);
    expect(plan.othersChanged).toEqual(othersChanged);
    expect(plan.ours).toEqual(ours);
    expect(plan.fields.map((x) => x.field)).toEqual(compared);
    // Keep mine stores every change the user made, over what the other stored.
    expect(plan.mine).toEqual({ ...stored, code: 'return 2', dest: 'udp://mine/x' });
  });

  it('says what is stored and what is not, and stands on what is stored from then on', () => {
    const stored = { ...opened, code: 'return 2', active: false };
    const split = splitSaveState(opened, form, stored, FIELDS, done);
    expect(split.stored).toEqual(['code']);
    expect(split.notStored).toEqual(['dest']);
    expect(split.openedNow).toEqual({ ...opened, code: 'return 2' });
    // A later Save on that basis takes only the other's change for theirs.
    expect(stalePlan(split.openedNow, stored, form, FIELDS).othersChanged).toEqual(['active']);
  });

  it('stores nothing of its own when nothing was stored before the refusal', () => {
    const split = splitSaveState(opened, form, opened, FIELDS, {});
    expect(split.stored).toEqual([]);
    expect(split.notStored).toEqual(['dest', 'code']);
  });
});
