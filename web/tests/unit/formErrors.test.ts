import { describe, expect, it } from 'vitest';
import { narrowError, placeError, TASK_FORM_ERRORS } from '../../src/logic/fieldErrors';
import { cronError } from '../../src/logic/cron';

describe('a refused save always shows the service message', () => {
  const required = 'name/cron/targetId required';
  const emptyOnly = (d: Record<string, string>) => (k: string) => !(d[k] ?? '').trim();
  it.each([
    ['only the target is missing', { name: 'a', cron: '* * * * *', targetId: '' }, ['targetId']],
    ['name and target are missing', { name: '', cron: '* * * * *', targetId: '' }, ['name', 'targetId']],
  ])('%s: under the empty fields', (_what, d, fields) => {
    const placed = narrowError(placeError(required, TASK_FORM_ERRORS), required, emptyOnly(d));
    expect(Object.keys(placed.fields).sort()).toEqual([...fields].sort());
    expect(placed.form).toBeNull();
  });
  it('at the form when no field is left to carry it', () => {
    const d = { name: 'a', cron: '* * * * *', targetId: 'x' };
    expect(narrowError(placeError(required, TASK_FORM_ERRORS), required, emptyOnly(d))).toEqual({ fields: {}, form: required });
  });
  it('a text that names no field stays with the form', () => {
    expect(narrowError(placeError('json body required', TASK_FORM_ERRORS), 'json body required', () => true).form).toBe('json body required');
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
