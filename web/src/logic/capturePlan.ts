// What capturing a routing group would do, worked out before the service is asked: the capture
// replaces every row of the group by the current subscriptions of the known Dante devices, so
// with no device known it would only empty the group.
export interface CaptureDevice {
  rxChannels?: { subDevice?: string; subChannel?: string }[];
}

export type CapturePlan = { kind: 'no-devices' } | { kind: 'ask'; going: number; coming: number };

// Current subscriptions counted as the service counts them: a receive channel with both a
// transmitting device and a transmitting channel.
export function currentSubscriptionCount(devices: CaptureDevice[]): number {
  let n = 0;
  for (const d of devices) for (const c of d.rxChannels ?? []) if (c.subDevice && c.subChannel) n++;
  return n;
}

export function capturePlan(devices: CaptureDevice[], rowsNow: number): CapturePlan {
  if (devices.length === 0) return { kind: 'no-devices' };
  return { kind: 'ask', going: rowsNow, coming: currentSubscriptionCount(devices) };
}
