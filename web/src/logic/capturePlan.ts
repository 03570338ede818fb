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

export interface ReadableDevice extends CaptureDevice {
  name: string;
  ip?: string;
  channelsLoaded?: boolean;
  rxChannels?: { name?: string; subDevice?: string; subChannel?: string }[];
}

export interface CaptureRow {
  kind?: string;
  rxDevice: string;
  rxChannel: string;
  txDevice: string;
  txChannel: string;
}

// Saved rows whose receiving device was not read in full: announced but its channels not
// loaded, or not on the network at all (a row names it by its name or by its address). The
// capture cannot see their subscriptions, so it would drop them. Rows of other kinds than
// Dante are left to the capture as they are.
export function rowsOfUnreadDevices(rows: CaptureRow[], devices: ReadableDevice[]): number[] {
  const out: number[] = [];
  rows.forEach((row, i) => {
    if (row.kind && row.kind !== 'dante') return;
    const device = devices.find((d) => d.name === row.rxDevice || (!!d.ip && d.ip === row.rxDevice));
    if (!device || !device.channelsLoaded) out.push(i);
  });
  return out;
}

// The names of the devices those rows name, each once, in row order.
export function unreadDeviceNames(rows: CaptureRow[], indexes: number[]): string[] {
  return [...new Set(indexes.map((i) => rows[i].rxDevice))];
}

// What the capture stores when the user keeps the rows of unread devices: those rows, then the
// current subscriptions as the service captures them (a receive channel with a transmitting
// device and channel), except where a kept row holds that receive channel already.
export function captureKeeping(kept: CaptureRow[], devices: ReadableDevice[]): CaptureRow[] {
  const out = kept.map((r) => ({ ...r }));
  const taken = new Set(out.map((r) => `${r.rxDevice}\u0000${r.rxChannel}`));
  for (const d of devices)
    for (const c of d.rxChannels ?? []) {
      if (!c.subDevice || !c.subChannel || !c.name) continue;
      const key = `${d.name}\u0000${c.name}`;
      if (taken.has(key)) continue;
      taken.add(key);
      out.push({ kind: 'dante', rxDevice: d.name, rxChannel: c.name, txDevice: c.subDevice, txChannel: c.subChannel });
    }
  return out;
}
