// What the service's live log feed says about rules and nodes, and the last outcome of a rule
// read together with its entry's sent value and fired time.
import type { DataPoint } from './datapoints';

export interface LogEntry {
  level: string;
  text: string;
  time: number; // ms since 1970
  rule?: string;
  node?: string;
  failed?: boolean;
}

export class LogFeedState {
  rules = new Map<string, LogEntry>();
  nodes = new Map<string, LogEntry>();
  lines: LogEntry[] = []; // other warnings and errors, oldest first
  version = 0;
  static readonly MAX_LINES = 500;

  load(entries: unknown): void {
    this.rules.clear();
    this.nodes.clear();
    this.lines = [];
    this.add(entries);
  }

  add(entries: unknown): void {
    if (!Array.isArray(entries)) return;
    for (const raw of entries) {
      if (!raw || typeof raw !== 'object') continue;
      const e = raw as LogEntry;
      if (typeof e.text !== 'string' || typeof e.time !== 'number') continue;
      if (typeof e.rule === 'string') this.rules.set(e.rule, e);
      else if (typeof e.node === 'string') this.nodes.set(e.node, e);
      else this.lines.push(e);
    }
    if (this.lines.length > LogFeedState.MAX_LINES) this.lines = this.lines.slice(-LogFeedState.MAX_LINES);
    this.version++;
  }
}

export type RuleOutcome =
  | { kind: 'never' }
  | { kind: 'pending'; time: number } // fired (time in s); what came of it is still on its way
  | { kind: 'sent'; value: unknown; time: number } // time in s
  | { kind: 'ran'; time: number } // an inline script destination ran (it writes nothing); time in s
  | { kind: 'failed'; text: string; time: number }; // time in s

// How long after a firing was seen its failure may still be on its way: the service records
// the firing first and reports a failure through its log feed, which it sends a few times a
// second. A firing without a failure by then went through.
export const OUTCOME_SETTLE_MS = 2000;

// When this browser saw each rule's latest firing arrive, for the firings younger than
// OUTCOME_SETTLE_MS (older ones are swept).
export class FiringClock {
  private seen = new Map<string, { fired: unknown; at: number }>();

  get size(): number {
    return this.seen.size;
  }

  note(id: string, fired: unknown, now: number): void {
    this.seen.set(id, { fired, at: now });
  }

  // Whether the firing stamped `fired` was seen too recently for its failure to be in.
  pending(id: string, fired: unknown, now: number): boolean {
    const s = this.seen.get(id);
    return !!s && s.fired === fired && now - s.at < OUTCOME_SETTLE_MS;
  }

  // Forgets the settled firings; returns how long until the next one settles (0: none left).
  sweep(now: number): number {
    let next = 0;
    for (const [id, s] of this.seen) {
      const left = s.at + OUTCOME_SETTLE_MS - now;
      if (left <= 0) this.seen.delete(id);
      else if (next === 0 || left < next) next = left;
    }
    return next;
  }
}

// The failure stands while no later firing came: the service records the firing (lastFired, in
// seconds) before it logs what went wrong, so a failure of the last firing is never older than
// it. A later firing is pending until its failure could have come, or until the feed says the
// rule went through again.
// A rule that has not fired since it was made or since its mode changed (the service then
// forgets its last firing) has no outcome, whatever the feed still holds about an earlier one.
// `inlineScript`: the destination is a script that runs and writes nothing.
export function ruleOutcome(
  p: Pick<DataPoint, 'lastFired' | 'sentValue'>,
  entry: LogEntry | undefined,
  pending = false,
  inlineScript = false,
): RuleOutcome {
  const fired = typeof p.lastFired === 'number' ? p.lastFired : 0;
  if (fired <= 0) return { kind: 'never' };
  const told = entry && Math.floor(entry.time / 1000) >= fired;
  if (entry && entry.failed && told) return { kind: 'failed', text: entry.text, time: Math.floor(entry.time / 1000) };
  if (pending && !told) return { kind: 'pending', time: fired };
  if (inlineScript) return { kind: 'ran', time: fired };
  return { kind: 'sent', value: p.sentValue, time: fired };
}

// The latest warning or error about a node: one logged while it connected, or one that names it
// (by name, id or address); the newer of the two.
export function nodeReason(
  node: { id: string; name?: string; ip?: string; port?: number },
  feed: LogFeedState,
): LogEntry | undefined {
  let best = feed.nodes.get(node.id);
  const needles = [node.id];
  if (node.name && node.name.trim().length >= 3) needles.push(node.name.trim());
  if (node.ip && node.port) needles.push(`${node.ip}:${node.port}`);
  for (let i = feed.lines.length - 1; i >= 0; i--) {
    const line = feed.lines[i];
    if (best && line.time <= best.time) break;
    if (needles.some((n) => line.text.includes(n))) {
      best = line;
      break;
    }
  }
  return best;
}
