// Outcomes of Dante subscribe and unsubscribe commands ("tolvareen.dante.result"): read from
// the message, kept newest first for the screens, and told in words with their reason.

export interface DanteResult {
  rxDevice: string;
  rxChannel: string;
  txDevice: string;
  txChannel: string;
  ok: boolean;
  rcCode: number;
  status: string;
}

// The newest results kept for the screens; older ones are dropped.
export const MAX_DANTE_RESULTS = 50;

const text = (v: unknown): string => (typeof v === 'string' ? v : '');

// The result a message carries, or null when it holds none.
export function parseDanteResult(payload: unknown): DanteResult | null {
  if (!payload || typeof payload !== 'object') return null;
  const p = payload as Record<string, unknown>;
  if (typeof p.ok !== 'boolean' || !text(p.rxDevice)) return null;
  return {
    rxDevice: text(p.rxDevice),
    rxChannel: text(p.rxChannel),
    txDevice: text(p.txDevice),
    txChannel: text(p.txChannel),
    ok: p.ok,
    rcCode: typeof p.rcCode === 'number' ? p.rcCode : 0,
    status: text(p.status),
  };
}

// Keys of the reasons the controller gives in its own words; the device library's reasons
// ("timeout", "invalid argument", ...) are shown as they come.
export type DanteReasonKey =
  | 'reason_context'
  | 'reason_rx_open'
  | 'reason_rx_channel'
  | 'reason_stopped'
  | 'reason_exception';

const OWN_REASONS: Record<string, DanteReasonKey> = {
  context_create_failed: 'reason_context',
  rx_device_open_failed: 'reason_rx_open',
  rx_channel_unresolved: 'reason_rx_channel',
  controller_stopped: 'reason_stopped',
  exception: 'reason_exception',
};

// Why a command failed, in words, with the service's own status and code for reference.
export function failureReason(r: DanteResult, say: (key: DanteReasonKey) => string): string {
  const key = OWN_REASONS[r.status];
  const status = r.status || '?';
  return key ? `${say(key)} (${status}, ${r.rcCode})` : `${status} (${r.rcCode})`;
}

// The last results, newest first, at most MAX_DANTE_RESULTS; told to listeners on each change.
export class DanteResultLog {
  private items: DanteResult[] = [];
  private listeners = new Set<(list: DanteResult[]) => void>();

  add(r: DanteResult): void {
    this.items = [r, ...this.items].slice(0, MAX_DANTE_RESULTS);
    this.listeners.forEach((f) => f(this.items));
  }

  list(): DanteResult[] {
    return this.items;
  }

  listen(f: (list: DanteResult[]) => void): () => void {
    this.listeners.add(f);
    return () => this.listeners.delete(f);
  }
}
