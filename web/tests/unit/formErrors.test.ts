import { describe, expect, it } from 'vitest';
import { actionCarriedOut, cronBlocksSave, missingTaskFields, neverFiresReason, taskRefusal, type TaskDraft } from '../../src/logic/taskForm';
import { cronError } from '../../src/logic/cron';

describe('the task form words the service refusals', () => {
  const words = { name: 'N?', cron: 'C?', group: 'G?', target: 'T?', notFound: 'gone', notSaved: 'not stored' };
  const draft = (p: Partial<TaskDraft>): TaskDraft => ({ name: 'a', cron: '* * * * *', action: 'routing-group', targetId: 'g', ...p });
  it.each([
    ['only the group is missing', draft({ targetId: '' }), { targetId: 'G?' }],
    ['name and target of a rule action', draft({ name: ' ', action: 'rule-destination', targetId: '' }), { name: 'N?', targetId: 'T?' }],
  ])('%s: in words under the empty fields', (_what, d, fields) => {
    expect(missingTaskFields(d, words)).toEqual(fields);
    expect(taskRefusal('name/cron/targetId required', d, words)).toEqual({ fields, form: null });
  });
  it.each([
    ['name/cron/targetId required', 'N? C? G?'],
    ['task not found', 'gone'],
    ['save failed', 'not stored'],
    ['json body required', 'json body required'],
  ])('%s at the form when no field is left to carry it', (message, form) => {
    expect(taskRefusal(message, draft({}), words)).toEqual({ fields: {}, form });
  });
  it('marks the action that is not carried out', () => {
    expect(actionCarriedOut('routing-group')).toBe(true);
    expect(actionCarriedOut('rule-destination')).toBe(false);
  });
});

describe('cron expressions that never fire are refused', () => {
  it.each(['0 0 30 2 *', '0 0 31 4 *', '0 0 31 2,4,6 *'])('%s', (expr) => {
    expect(cronError(expr, 'en')).toBeTruthy();
  });
  it.each(['0 0 29 2 *', '0 6 * * 1-5', '*/5 * * * * *'])('accepts %s', (expr) => {
    expect(cronError(expr, 'en')).toBeNull();
  });
});

// A task taken back from an older backup may hold a cron that never fires: the list says why, and
// the form keeps that cron as it is (the service takes a change that keeps it).
describe('a task whose cron never fires', () => {
  it.each([
    ['a new task', '0 6 * * MON-FRI', { id: '', cron: '0 6 * * 1-5' }, true],
    ['a changed cron', '0 7 * * MON-FRI', { id: 't1', cron: '0 6 * * MON-FRI' }, true],
    ['the stored cron kept', '0 6 * * MON-FRI', { id: 't1', cron: '0 6 * * MON-FRI' }, false],
    ['a cron that fires', '0 6 * * 1-5', { id: 't1', cron: '0 6 * * MON-FRI' }, false],
    ['tabs between the fields', '0\t6 * * 1-5', { id: '', cron: '' }, false],
  ])('%s: blocks saving %s', (_what, cron, stored, blocks) => {
    expect(cronBlocksSave(cron, stored, cronError(cron, 'en'))).toBe(blocks);
  });
  it.each([
    [{ cron: '0 6 * * MON-FRI', neverFires: 'its cron has a day of week field "MON-FRI" that matches no value from 0 to 6' }, 'Weekday "MON-FRI" matches no value from 0 to 6.'],
    [{ cron: '0 0 31 2 *', neverFires: 'its cron has day of month "31", …' }, 'Never fires: no date has day of month "31", month "2" and weekday "*" together.'],
    [{ cron: '', neverFires: 'its cron is empty' }, '5 or 6 fields needed, not 0.'],
    [{ cron: '0 6 * * 1-5', neverFires: '' }, null],
    [{ cron: '0 6 * * 1-5' }, null], // an older service says nothing
  ])('the list says why %j never fires', (task, reason) => {
    expect(neverFiresReason(task, 'en')).toBe(reason);
  });
});
