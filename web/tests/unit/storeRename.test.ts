import { describe, expect, it } from 'vitest';
import { renameBody, valueMembers } from '../../src/logic/storeRename';
import { withVersion } from '../../src/logic/versions';

describe("a store entry's rename sends the name alone over the entry as it is at the write", () => {
  it('names the entry and its source, keeps its value and carries the version read', () => {
    const entry = { id: 'e1', protocol: 'node', ip: 'broker', path: '/MQTT/studio1/tally', value: 'ON' };
    const body = withVersion(renameBody(entry, 'On air'), { version: 'v7' });
    expect(body).toEqual({ id: 'e1', name: 'On air', protocol: 'node', ip: 'broker', path: '/MQTT/studio1/tally', keepValue: true, version: 'v7' });
    expect('value' in body).toBe(false);
  });
});

describe('the create form written over an entry of the same source sends a value only when typed', () => {
  it.each([
    ['typed, over an entry', 'ON', true, { value: 'ON' }],
    ['typed, new entry', 'ON', false, { value: 'ON' }],
    ['not typed, over an entry: its live value stays', '', true, { keepValue: true }],
    ['not typed, new entry: empty as always', '', false, {}],
  ])('%s', (_what, typed, existing, expected) => {
    expect(valueMembers(typed, existing)).toEqual(expected);
  });
});
