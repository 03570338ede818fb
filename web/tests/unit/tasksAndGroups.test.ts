import { describe, expect, it } from 'vitest';
import { groupLabels, tasksUsingGroup, taskTargetGone } from '../../src/logic/taskForm';
import { captureKeeping, rowsOfUnreadDevices, unreadDeviceNames } from '../../src/logic/capturePlan';
import { namesInShort, rulesUsingNode } from '../../src/logic/nodeUsers';

const task = (name: string, action: string, targetId: string) => ({ name, action, targetId });

describe('scheduled tasks and the routing groups they apply', () => {
  const tasks = [task('Morning', 'routing-group', 'g1'), task('Night', 'routing-group', 'g2'), task('Other', 'rule-destination', 'g1'), task('Also', 'routing-group', 'g1')];

  it('names the tasks that apply a group, only those of the routing-group action', () => {
    expect(tasksUsingGroup(tasks, 'g1').map((t) => t.name)).toEqual(['Morning', 'Also']);
    expect(tasksUsingGroup(tasks, 'gone')).toEqual([]);
  });

  it.each([
    ['a group that exists', task('a', 'routing-group', 'g1'), [{ id: 'g1' }], false],
    ['a group that was deleted', task('a', 'routing-group', 'g9'), [{ id: 'g1' }], true],
    ['no group left at all', task('a', 'routing-group', 'g9'), [], true],
    ['the group list could not be read', task('a', 'routing-group', 'g9'), null, false],
    ['no group chosen yet', task('a', 'routing-group', ''), [{ id: 'g1' }], false],
    ['another action', task('a', 'rule-destination', 'x'), [{ id: 'g1' }], false],
  ])('%s', (_, t, groups, gone) => {
    expect(taskTargetGone(t, groups)).toBe(gone);
  });
});

describe('routing groups that share a name', () => {
  it('are told apart by their description, else by the start of their id', () => {
    const labels = groupLabels([
      { id: 'aaaaaaaa-1', name: 'Studio A', description: 'morning' },
      { id: 'bbbbbbbb-2', name: 'Studio A', description: '' },
      { id: 'cccccccc-3', name: 'Studio B', description: 'only one' },
    ]);
    expect([...labels.values()]).toEqual(['Studio A (morning)', 'Studio A (bbbbbbbb)', 'Studio B']);
  });
});

describe('capture and the saved rows of devices that were not read', () => {
  const row = (rxDevice: string, rxChannel: string, txDevice = 'Desk', txChannel = 'out1', kind = 'dante') => ({ kind, rxDevice, rxChannel, txDevice, txChannel });
  const devices = [
    { name: 'Stage-Box', ip: '10.0.0.2', channelsLoaded: true, rxChannels: [{ name: 'in1', subDevice: 'Desk', subChannel: 'out1' }, { name: 'in2' }, { name: 'in3', subDevice: 'Desk' }] },
    { name: 'Silent-Box', ip: '10.0.0.3', channelsLoaded: false, rxChannels: [] },
  ];

  it('finds the rows of devices not read in full or not on the network, by name or address', () => {
    const saved = [row('Stage-Box', 'in1'), row('Silent-Box', '1'), row('10.0.0.2', 'in2'), row('Gone-Box', 'in1'), row('10.0.0.3', '2'), row('X', 'y', 'a', 'b', 'other')];
    const unread = rowsOfUnreadDevices(saved, devices);
    expect(unread).toEqual([1, 3, 4]);
    expect(unreadDeviceNames(saved, unread)).toEqual(['Silent-Box', 'Gone-Box', '10.0.0.3']);
  });

  it('finds none where every device was read', () => {
    expect(rowsOfUnreadDevices([row('Stage-Box', 'in1')], devices)).toEqual([]);
  });

  it('keeps those rows and takes the current subscriptions as the service captures them', () => {
    const kept = [row('Silent-Box', '1')];
    expect(captureKeeping(kept, devices)).toEqual([row('Silent-Box', '1'), row('Stage-Box', 'in1')]);
  });

  it('a kept row holds its receive channel: the capture does not add a second one', () => {
    const kept = [row('Stage-Box', 'in1', 'Other', 'out9')];
    expect(captureKeeping(kept, devices)).toEqual(kept);
  });
});

describe('the rules that use a node', () => {
  const rule = (name: string, protocol: string, ip: string, destination: string) => ({ name, protocol, ip, path: '/x', destination });
  const rules = [
    rule('from it', 'node', 'n1', ''),
    rule('to it', 'mqtt', 'broker', 'node://n1/UDP/send'),
    rule('to it bare', 'manual', '', 'node://n1'),
    rule('elsewhere', 'node', 'n2', 'node://n2/a'),
    rule('prefix only', 'node', 'n10', 'node://n10/a'),
  ];
  it('names rules whose source or destination is on the node, and no other', () => {
    expect(rulesUsingNode(rules, 'n1').map((r) => r.name)).toEqual(['from it', 'to it', 'to it bare']);
    expect(rulesUsingNode(rules, 'n3')).toEqual([]);
  });
  it('shortens a long list', () => {
    expect(namesInShort(['a', 'b', 'c'], 2, (n) => `and ${n} more`)).toBe('a, b and 1 more');
    expect(namesInShort(['a', 'b'], 2, (n) => `and ${n} more`)).toBe('a, b');
  });
});
