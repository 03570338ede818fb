import { describe, expect, it } from 'vitest';
import { pickPath } from '../../src/logic/treePaths';

describe('pickPath', () => {
  it.each([
    ['udp-generic', '/UDP/lastMessage', '/UDP/lastMessage', '/UDP/lastMessage'],
    ['ember-plus', '/0/0/2', '/Ember+/Console/Fader 1/Name-With-Dashes', '/Ember+/Console/Fader-1/Name-With-Dashes'],
    ['ember-plus', '/1/3', '/Ember+/Console/Main  \tFader', '/Ember+/Console/Main-Fader'],
    ['ember-plus', '/1', '/Ember+/ Lead', '/Ember+/-Lead'],
  ])('%s leaf %s named %s is picked as %s', (kind, path, names, expected) => {
    expect(pickPath(kind, path, names)).toBe(expected);
  });
});
