import { describe, expect, it } from 'vitest';
import { serviceTime } from '../../src/logic/serviceTime';

describe("the service's times are shown on its clock", () => {
  it.each([
    ['2026-12-17T08:05:00+00:00', 'en', 'Thu, 17/12/2026, 08:05:00', '+00:00', Date.UTC(2026, 11, 17, 8, 5)],
    ['2026-12-17T08:05:00Z', 'en', 'Thu, 17/12/2026, 08:05:00', '+00:00', Date.UTC(2026, 11, 17, 8, 5)],
    ['2026-03-29T03:05:00+02:00', 'de', 'So., 29.03.2026, 03:05:00', '+02:00', Date.UTC(2026, 2, 29, 1, 5)],
    ['2026-10-25T02:30:00+0100', 'en', 'Sun, 25/10/2026, 02:30:00', '+01:00', Date.UTC(2026, 9, 25, 1, 30)],
  ] as const)('%s (%s)', (iso, lang, wall, offset, at) => expect(serviceTime(iso, lang)).toEqual({ wall, offset, at }));

  it.each(['', 'tomorrow', '2026-12-17 08:05', '2026-12-17T08:05:00'])('%j is no time of the service', (iso) => expect(serviceTime(iso, 'en')).toBeNull());
});
