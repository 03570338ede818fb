import { describe, expect, it } from 'vitest';
import { cronError, cronFieldMatches, cronMatches, describeCron, nextRuns } from '../../src/logic/cron';

describe('cron field matching', () => {
  const minutes = (field: string) => Array.from({ length: 60 }, (_, i) => i).filter((m) => cronFieldMatches(field, m, 0, 59));
  it.each([
    ['*', Array.from({ length: 60 }, (_, i) => i)],
    ['1,15,30', [1, 15, 30]],
    ['10-20', [10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20]],
    ['*/15', [0, 15, 30, 45]],
    ['10-59/20', [10, 30, 50]],
    ['5/10', [5]],
    ['/20', [0, 20, 40]],
    ['50-10', []],
    ['5,*/0', [5]],
    ['*/0,5', []],
    ['1,MON', [1]],
    ['5x', [5]],
    ['1,,2', [1, 2]],
    ['', []],
  ])('%s', (field, expected) => {
    expect(minutes(field)).toEqual(expected);
  });
  it('clamps ranges to the field bounds', () => {
    expect(minutes('0-100').length).toBe(60);
  });
});

describe('cron expressions', () => {
  it('five fields fire only at second 0, day of month and weekday must both match', () => {
    expect(cronMatches('0 6 * * 1-5', new Date(2026, 11, 14, 6, 0, 0))).toBe(true); // Monday
    expect(cronMatches('0 6 * * 1-5', new Date(2026, 11, 14, 6, 0, 1))).toBe(false);
    expect(cronMatches('0 6 * * 1-5', new Date(2026, 11, 13, 6, 0, 0))).toBe(false); // Sunday
    expect(cronMatches('0 0 13 * 5', new Date(2026, 10, 13, 0, 0, 0))).toBe(true); // Friday 13th
    expect(cronMatches('0 0 13 * 5', new Date(2026, 11, 13, 0, 0, 0))).toBe(false);
  });
  it('four or seven fields and weekday 7 never fire', () => {
    expect(nextRuns('* * * *', new Date(), 1)).toEqual([]);
    expect(nextRuns('* * * * * * *', new Date(), 1)).toEqual([]);
    expect(nextRuns('0 0 * * 7', new Date(2026, 0, 1), 1)).toEqual([]);
  });
  it('lists the next runs in order', () => {
    const from = new Date(2026, 11, 13, 10, 0, 30);
    const runs = nextRuns('0 6 * * 1-5', from, 3);
    expect(runs.map((d) => [d.getDate(), d.getHours(), d.getMinutes()])).toEqual([
      [14, 6, 0],
      [15, 6, 0],
      [16, 6, 0],
    ]);
    const six = nextRuns('*/10 * * * * *', from, 3);
    expect(six.map((d) => d.getSeconds())).toEqual([40, 50, 0]);
  });
  it('describes common expressions', () => {
    expect(describeCron('0 6 * * 1-5', 'en')).toBe('at 06:00, Mon–Fri');
    expect(describeCron('*/15 * * * *', 'de')).toBe('alle 15 Minuten');
    expect(describeCron('* * *', 'en')).toMatch(/Invalid/);
  });
});

describe('cron expressions the form refuses', () => {
  it.each([
    ['61 * * * *', 'Minute "61": 61 is outside 0–59.'],
    ['* 24 * * *', 'Hour "24": 24 is outside 0–23.'],
    ['0 0 0 * *', 'Day of month "0": 0 is outside 1–31.'],
    ['0 0 * 13 *', 'Month "13": 13 is outside 1–12.'],
    ['0 0 * * 7', 'Weekday "7": 7 is outside 0–6.'],
    ['0 0 * * MON', 'Weekday "MON": "MON" is not a number, range or */step.'],
    ['*/0 * * * *', 'Minute "*/0": The step must be 1 or more.'],
    ['50-10 * * * *', 'Minute "50-10": The range 50-10 runs backwards.'],
    ['1,,2 * * * *', 'Minute "1,,2": "" is not a number, range or */step.'],
    ['60 * * * * *', 'Second "60": 60 is outside 0–59.'],
    ['* * * *', '5 or 6 fields needed, not 4.'],
    ['0 0 31 2 *', 'This expression never fires.'],
    ['0 0 30 2 *', 'This expression never fires.'],
  ])('%s', (cron, message) => {
    expect(cronError(cron, 'en')).toBe(message);
  });
  it.each(['0 6 * * 1-5', '*/15 * * * *', '*/10 * * * * *', '0 0 1,15 * *', '10-59/20 8-18 * 1-12 0-6', '0 0 29 2 *'])('accepts %s', (cron) => {
    expect(cronError(cron, 'en')).toBeNull();
  });
  it('speaks German', () => {
    expect(cronError('61 * * * *', 'de')).toBe('Minute „61“: 61 liegt außerhalb von 0–59.');
  });
});
