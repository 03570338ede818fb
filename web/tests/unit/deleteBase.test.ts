import { describe, expect, it } from 'vitest';
import { savedSinceShown } from '../../src/logic/deleteBase';

type Rec = { name: string; code: string; live?: number };
const FIELDS: (keyof Rec)[] = ['name', 'code'];

describe('a Delete is based on the record as the editor showed it', () => {
  const opened: Rec = { name: 'Fader', code: 'return 1' };
  it.each([
    ['stored as shown: deleted', opened, null, { name: 'Fader', code: 'return 1' }, false],
    ['a field outside the edited ones moved (a live value): deleted', opened, null, { name: 'Fader', code: 'return 1', live: 7 }, false],
    ['saved elsewhere since: refused', opened, null, { name: 'Fader', code: 'return 2' }, true],
    ['after a refusal that kept the typing: based on the record stored then', opened, { opened, stored: { name: 'Fader', code: 'return 2' } }, { name: 'Fader', code: 'return 2' }, false],
    ['saved again after that refusal: refused again', opened, { opened, stored: { name: 'Fader', code: 'return 2' } }, { name: 'Fader 2', code: 'return 2' }, true],
    ['a refusal of a form opened before (saved or taken since) counts no more', { ...opened }, { opened, stored: { name: 'Fader', code: 'return 2' } }, { name: 'Fader', code: 'return 2' }, true],
  ])('%s', (_case, shown, refused, stored, expected) => {
    expect(savedSinceShown<Rec>(shown, refused, stored, FIELDS)).toBe(expected);
  });
});
