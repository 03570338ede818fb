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
  time?: number; // seconds since 1970, when the outcome was known
  origin?: 'user' | 'task'; // who asked for the command
  rxAnswered?: boolean; // whether the receiving device answered at all
}

// The newest results kept for the screens; older ones are dropped.
export const MAX_DANTE_RESULTS = 50;

const text = (v: unknown): string => (typeof v === 'string' ? v : '');

// The result a message carries, or null when it holds none. Members a service of an earlier
// version did not send stay away.
export function parseDanteResult(payload: unknown): DanteResult | null {
  if (!payload || typeof payload !== 'object') return null;
  const p = payload as Record<string, unknown>;
  if (typeof p.ok !== 'boolean' || !text(p.rxDevice)) return null;
  const r: DanteResult = {
    rxDevice: text(p.rxDevice),
    rxChannel: text(p.rxChannel),
    txDevice: text(p.txDevice),
    txChannel: text(p.txChannel),
    ok: p.ok,
    rcCode: typeof p.rcCode === 'number' ? p.rcCode : 0,
    status: text(p.status),
  };
  if (typeof p.ts === 'number' && p.ts > 0) r.time = p.ts;
  if (p.origin === 'user' || p.origin === 'task') r.origin = p.origin;
  if (typeof p.rxAnswered === 'boolean') r.rxAnswered = p.rxAnswered;
  return r;
}

// Why a command failed, in a user's words; the status and code follow for reference.
export type DanteReasonKey =
  | 'reason_context'
  | 'reason_rx_open'
  | 'reason_rx_silent'
  | 'reason_rx_channel'
  | 'reason_stopped'
  | 'reason_exception'
  | 'reason_invalid'
  | 'reason_memory'
  | 'reason_network'
  | 'reason_not_found'
  | 'reason_protocol'
  | 'reason_rejected'
  | 'reason_internal';

// The controller's own statuses that come before anything the device said.
const BEFORE_THE_DEVICE: Record<string, DanteReasonKey> = {
  context_create_failed: 'reason_context',
  rx_device_open_failed: 'reason_rx_open',
  controller_stopped: 'reason_stopped',
  exception: 'reason_exception',
};

// The device library's status texts.
const LIBRARY: Record<string, DanteReasonKey> = {
  rx_channel_unresolved: 'reason_rx_channel',
  timeout: 'reason_rx_silent',
  'invalid argument': 'reason_invalid',
  'out of memory': 'reason_memory',
  'network error': 'reason_network',
  'not found': 'reason_not_found',
  'protocol error': 'reason_protocol',
  'device rejected request': 'reason_rejected',
  'buffer too small': 'reason_internal',
  'not implemented': 'reason_internal',
  'internal error': 'reason_internal',
};

// The reason of a failed command: a receiving device that did not answer is named before any
// channel is blamed (its channels could not be read, so no channel name resolves).
export function failureKey(r: DanteResult): DanteReasonKey | null {
  const before = BEFORE_THE_DEVICE[r.status];
  if (before) return before;
  if (r.rcCode === -10) return 'reason_exception';
  if (r.rxAnswered === false) return 'reason_rx_silent';
  return LIBRARY[r.status] ?? null;
}

export function failureReason(r: DanteResult, say: (key: DanteReasonKey) => string): string {
  const key = failureKey(r);
  const status = r.status || '?';
  return key ? `${say(key)} (${status}, ${r.rcCode})` : `${status} (${r.rcCode})`;
}

// Outcomes still to come for commands a user just queued (an Apply of a routing group queues
// several): outcomes of a task's commands that arrive meanwhile are not counted.
export class OutcomeWait {
  private left: number;
  constructor(expected: number) {
    this.left = Math.max(0, expected);
  }
  get remaining(): number {
    return this.left;
  }
  note(r: DanteResult): void {
    if (r.origin !== 'task' && this.left > 0) this.left--;
  }
}

// Where the log keeps its results across a reload of the page (the tab's session storage): the
// service sends each outcome once, so a reload would otherwise lose them.
export interface ResultStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}
const STORE_KEY = 'tvq.danteResults';

// The last results, newest first, at most MAX_DANTE_RESULTS; told to listeners on each change.
export class DanteResultLog {
  private items: DanteResult[] = [];
  private listeners = new Set<(list: DanteResult[]) => void>();

  constructor(private readonly store: ResultStore | null = null) {
    try {
      const kept = JSON.parse(store?.getItem(STORE_KEY) ?? '[]');
      if (Array.isArray(kept)) this.items = kept.map(parseDanteResult).filter((r): r is DanteResult => r !== null).slice(0, MAX_DANTE_RESULTS);
    } catch {
      /* nothing kept, or unreadable: start empty */
    }
  }

  add(r: DanteResult): void {
    this.items = [r, ...this.items].slice(0, MAX_DANTE_RESULTS);
    try {
      this.store?.setItem(STORE_KEY, JSON.stringify(this.items.map(asMessage)));
    } catch {
      /* storage full or blocked: the results stay for this page */
    }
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

// A result in the members of its message, so that reading it back goes through parseDanteResult.
function asMessage(r: DanteResult): Record<string, unknown> {
  const { time, ...rest } = r;
  return time ? { ...rest, ts: time } : rest;
}
