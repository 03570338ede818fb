import { describe, expect, it } from 'vitest';
import { cronError, cronFieldMatches, cronMatches, describeCron, nextRuns } from '../../src/logic/cron';
import verdicts from './cron-verdicts.json';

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
  it('fields apart by tabs and line ends fire as the scheduler reads them', () => {
    expect(cronMatches('0\t6 *\n* 1-5', new Date(2026, 11, 14, 6, 0, 0))).toBe(true);
    expect(cronMatches('0\t6 *\r\n* 1-5', new Date(2026, 11, 13, 6, 0, 0))).toBe(false); // Sunday
    expect(nextRuns('30\t*/2\n* * *', new Date(2026, 11, 13, 10, 0, 30), 2).map((d) => d.getHours())).toEqual([10, 12]);
  });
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

// The form takes and refuses exactly what the service does: it refuses only an expression the
// scheduler can never fire on, or a text past the service's bound or with control characters.
describe('cron expressions the form refuses', () => {
  it.each([
    ['61 * * * *', 'Minute "61" matches no value from 0 to 59.'],
    ['* 24 * * *', 'Hour "24" matches no value from 0 to 23.'],
    ['0 0 0 * *', 'Day of month "0" matches no value from 1 to 31.'],
    ['0 0 * 13 *', 'Month "13" matches no value from 1 to 12.'],
    ['0 0 * * 7', 'Weekday "7" matches no value from 0 to 6.'],
    ['0 0 * * MON', 'Weekday "MON" matches no value from 0 to 6.'],
    ['0 6 * * MON-FRI', 'Weekday "MON-FRI" matches no value from 0 to 6.'],
    ['*/0 * * * *', 'Minute "*/0" matches no value from 0 to 59.'],
    ['*/0,5 * * * *', 'Minute "*/0,5" matches no value from 0 to 59.'],
    ['50-10 * * * *', 'Minute "50-10" matches no value from 0 to 59.'],
    ['-1 * * * *', 'Minute "-1" matches no value from 0 to 59.'],
    [',,, * * * *', 'Minute ",,," matches no value from 0 to 59.'],
    ['99999999999 * * * *', 'Minute "99999999999" matches no value from 0 to 59.'],
    ['60 * * * * *', 'Second "60" matches no value from 0 to 59.'],
    ['* * * *', '5 or 6 fields needed, not 4.'],
    ['* * * * * * *', '5 or 6 fields needed, not 7.'],
    ['', '5 or 6 fields needed, not 0.'],
    ['0\u00a06 * * *', '5 or 6 fields needed, not 4.'], // the scheduler does not split at a no-break space
    ['0 0 31 2 *', 'Never fires: no date has day of month "31", month "2" and weekday "*" together.'],
    ['0 0 30 2 *', 'Never fires: no date has day of month "30", month "2" and weekday "*" together.'],
    ['0 0 31 4,6,9,11 *', 'Never fires: no date has day of month "31", month "4,6,9,11" and weekday "*" together.'],
    ['* * * * *\u0000', 'Must not hold control characters.'],
    ['0 6 * * *\u0001', 'Must not hold control characters.'],
    ['0\t0\n31 2 *', 'Never fires: no date has day of month "31", month "2" and weekday "*" together.'],
    ['0 6 * * *\u0085', 'Must not hold control characters.'],
    ['0 6 * * 1-5\u202e', 'Must not hold bidi control characters.'],
    ['0 6 * * \ud800', 'Not valid UTF-8.'],
    ['0 '.repeat(513), 'Too long (at most 1024 bytes).'],
    ['0 6 * * 1,' + 'ä'.repeat(508), 'Too long (at most 1024 bytes).'], // bytes, not characters
  ])('%j', (cron, message) => {
    expect(cronError(cron, 'en')).toBe(message);
  });
  // The examples of the matcher's table, as a minute field: each fires, so each is taken.
  it.each([
    '0 6 * * 1-5',
    '*/15 * * * *',
    '*/10 * * * * *',
    '0 0 1,15 * *',
    '10-59/20 8-18 * 1-12 0-6',
    '0 0 29 2 *',
    '0 0 29 2 1', // 29 February on a Monday: 2044
    '0 0 13 * 5',
    '1,15,30 * * * *',
    '10-20 * * * *',
    '5/10 * * * *',
    '/20 * * * *',
    '0-100 * * * *',
    '5,*/0 * * * *',
    '1,MON * * * *',
    '5x * * * *',
    '1,,2 * * * *',
    '+5 * * * *',
    '0 0 * * 0-100',
    '  0   6 * * *  ',
    '* '.repeat(5) + ' '.repeat(1014),
    '0\t6 * * 1-5', // the scheduler splits at tabs and line ends as at blanks
    '0 6\r\n* *\t*\n',
    '0\v6\f* * *',
  ])('accepts %j', (cron) => {
    expect(cronError(cron, 'en')).toBeNull();
  });
  it('speaks German', () => {
    expect(cronError('61 * * * *', 'de')).toBe('Minute „61“ passt auf keinen Wert von 0 bis 59.');
  });
});

// The table the service's own test reads too: the same texts are taken and refused on both sides.
describe('cron verdicts shared with the service', () => {
  it.each(verdicts.accepted)('takes %j', (cron) => {
    expect(cronError(cron, 'en')).toBeNull();
  });
  it.each(verdicts.refused)('refuses %j', (cron) => {
    expect(cronError(cron, 'en')).not.toBeNull();
  });
});
