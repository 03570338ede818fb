import { describe, expect, it } from 'vitest';
import { serviceTime, serviceTimeAt } from '../../src/logic/serviceTime';

describe("the service's times are shown on its clock", () => {
  it.each([
    ['2026-12-17T08:05:00+00:00', 'en', 'Thu, 17/12/2026, 08:05:00', '+00:00', Date.UTC(2026, 11, 17, 8, 5)],
    ['2026-12-17T08:05:00Z', 'en', 'Thu, 17/12/2026, 08:05:00', '+00:00', Date.UTC(2026, 11, 17, 8, 5)],
    ['2026-03-29T03:05:00+02:00', 'de', 'So., 29.03.2026, 03:05:00', '+02:00', Date.UTC(2026, 2, 29, 1, 5)],
    ['2026-10-25T02:30:00+0100', 'en', 'Sun, 25/10/2026, 02:30:00', '+01:00', Date.UTC(2026, 9, 25, 1, 30)],
  ] as const)('%s (%s)', (iso, lang, wall, offset, at) => expect(serviceTime(iso, lang)).toEqual({ wall, offset, at }));

  it.each(['', 'tomorrow', '2026-12-17 08:05', '2026-12-17T08:05:00'])('%j is no time of the service', (iso) => expect(serviceTime(iso, 'en')).toBeNull());
});

describe('a stamp of the service told on its clock', () => {
  it.each([
    [1_774_746_300, 'en', /29\/03\/2026, 03:05:00/, '+02:00', 7200],
    [1_774_746_300, 'en', /29\/03\/2026, 01:05:00/, '+00:00', 0],
    [1_774_746_300, 'en', /28\/03\/2026, 21:05:00/, '-04:00', -14400],
  ] as const)('%i s in %s at the service: %s %s', (seconds, lang, wall, offset, offsetSeconds) => {
    const st = serviceTimeAt(seconds, { zone: 'Z', offsetSeconds }, lang);
    expect(st?.wall).toMatch(wall);
    expect(st?.offset).toBe(offset);
    expect(st?.at).toBe(seconds * 1000);
  });
  it('tells no time for a task that never fired', () => expect(serviceTimeAt(0, { zone: 'UTC', offsetSeconds: 0 }, 'de')).toBeNull());
});
