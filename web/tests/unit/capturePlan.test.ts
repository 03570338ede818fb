import { describe, expect, it } from 'vitest';
import { capturePlan, currentSubscriptionCount } from '../../src/logic/capturePlan';

const device = (rx: { subDevice?: string; subChannel?: string }[]) => ({ rxChannels: rx });

describe('capturing a routing group', () => {
  it('with no device known there is nothing to ask: the group would only be emptied', () => {
    expect(capturePlan([], 2)).toEqual({ kind: 'no-devices' });
  });

  it('asks with the rows that go and the subscriptions that come', () => {
    const devices = [
      device([{ subDevice: 'A', subChannel: '1' }, { subDevice: 'A', subChannel: '' }, {}]),
      device([{ subDevice: 'B', subChannel: 'out' }]),
      { name: 'not loaded yet', rxChannels: [] },
    ];
    expect(capturePlan(devices, 3)).toEqual({ kind: 'ask', going: 3, coming: 2 });
  });

  it('counts only receive channels with both a device and a channel, as the capture takes them', () => {
    expect(currentSubscriptionCount([device([{ subDevice: 'A' }, { subChannel: '2' }])])).toBe(0);
    expect(capturePlan([device([])], 0)).toEqual({ kind: 'ask', going: 0, coming: 0 });
  });
});
