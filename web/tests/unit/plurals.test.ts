import { describe, expect, it } from 'vitest';
import { counted } from '../../src/i18n';

describe('a count and its noun agree', () => {
  it.each([
    [0, 'entry', 'en', '0 entries'],
    [1, 'entry', 'en', '1 entry'],
    [2, 'entry', 'en', '2 entries'],
    [1, 'entry', 'de', '1 Eintrag'],
    [10000, 'entry', 'de', '10000 Einträge'],
    [1, 'row', 'en', '1 row'],
    [1, 'row', 'de', '1 Zeile'],
    [3, 'row', 'de', '3 Zeilen'],
    [1, 'subscription', 'en', '1 subscription'],
    [0, 'subscription', 'de', '0 Abonnements'],
    [1, 'removal', 'de', '1 Aufhebung'],
    [2, 'removal', 'en', '2 removals'],
  ] as const)('%i %s (%s)', (n, noun, lang, text) => expect(counted(n, noun, lang)).toBe(text));
});
