import { describe, expect, it } from 'vitest';
import { leafUse, pickPath } from '../../src/logic/treePaths';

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

describe('leaves that can serve a rule', () => {
  it.each([
    ['mqtt', { type: 'info', name: '(not connected)' }, false, false],
    ['snmp', { type: 'info', name: 'earlier answer, read at 2026-12-14T18:30:05Z; a new read is under way' }, false, false],
    ['modbus-tcp', { type: 'error' }, false, false],
    ['modbus-tcp', { type: 'integer' }, false, false],
    ['casparcg', { type: 'function' }, false, false],
    ['dmx', { type: 'integer' }, false, true],
    ['udp-generic', { type: 'string' }, true, true],
    ['udp-generic', { type: 'string', readonly: true }, true, false],
  ])('%s %j: source %s, destination %s', (kind, leaf, source, destination) => {
    expect(leafUse(kind, leaf)).toEqual({ source, destination });
  });
});
