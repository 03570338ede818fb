import { describe, expect, it } from 'vitest';
import { actionCarriedOut, missingTaskFields, taskRefusal, type TaskDraft } from '../../src/logic/taskForm';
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
