// Level meters of a DHD node: the channel records the service pushes as
// "tolvareen.dhd.levels", with a peak hold per side.

export interface LevelReading {
  channel: number;
  left: number;
  right: number;
  correlation: number;
  name: string;
  mode: string;
}

export interface ChannelMeter extends LevelReading {
  peakLeft: number;
  peakRight: number;
  peakLeftAt: number;
  peakRightAt: number;
}

// The scale the bars show: -60 dB (empty) to 0 dB (full).
export const FLOOR_DB = -60;
export const PEAK_HOLD_MS = 1500;

function num(v: unknown, fallback: number): number {
  return typeof v === 'number' && Number.isFinite(v) ? v : fallback;
}

// A pushed payload as a reading; null when it names no channel.
export function parseLevel(payload: unknown): LevelReading | null {
  if (!payload || typeof payload !== 'object') return null;
  const p = payload as Record<string, unknown>;
  if (typeof p.channel !== 'number' || !Number.isInteger(p.channel)) return null;
  return {
    channel: p.channel,
    left: num(p.left, -125),
    right: num(p.right, -125),
    correlation: num(p.correlation, 0),
    name: typeof p.name === 'string' ? p.name : '',
    mode: typeof p.mode === 'string' ? p.mode : '',
  };
}

// Bar length in percent of the scale.
export function meterPercent(db: number): number {
  if (!Number.isFinite(db) || db <= FLOOR_DB) return 0;
  if (db >= 0) return 100;
  return ((db - FLOOR_DB) / -FLOOR_DB) * 100;
}

export function dbText(db: number): string {
  return db <= -125 ? '-∞' : db.toFixed(1);
}

export class LevelTable {
  private channels = new Map<number, ChannelMeter>();

  apply(reading: LevelReading, now: number): void {
    const old = this.channels.get(reading.channel);
    const hold = (peak: number | undefined, at: number | undefined, level: number): [number, number] =>
      peak !== undefined && at !== undefined && now - at < PEAK_HOLD_MS && peak >= level ? [peak, at] : [level, now];
    const [peakLeft, peakLeftAt] = hold(old?.peakLeft, old?.peakLeftAt, reading.left);
    const [peakRight, peakRightAt] = hold(old?.peakRight, old?.peakRightAt, reading.right);
    this.channels.set(reading.channel, { ...reading, peakLeft, peakLeftAt, peakRight, peakRightAt });
  }

  list(): ChannelMeter[] {
    return [...this.channels.values()].sort((a, b) => a.channel - b.channel);
  }

  clear(): void {
    this.channels.clear();
  }
}
