// What a rule fired by hand did, read from its live updates: firing stamps the entry (one
// update), and a value written to the destination records it as sent (a second one). A script
// error, a script that hits its time limit or a destination that refuses the value sends
// nothing, and the service reports the reason in its live log feed. A script or template that
// ran records what it made even when the destination refused it, so a recorded value is a
// success only once no failure came in time, or the log feed said the rule went through. An
// inline script destination ("lua:…", "js:…" in a pass-through rule) writes nothing by design:
// it ran when its firing came and no failure followed.
import { OUTCOME_SETTLE_MS } from './outcomes';

export interface FireWatch {
  updatesBefore: number; // live updates of the entry before the fire request
  lastFiredBefore?: unknown; // the entry's `lastFired` as shown before the fire request
  firedAt: number; // ms, browser clock
  hasDestination: boolean;
  inlineScript?: boolean;
}

export type FireOutcome = { kind: 'waiting' } | { kind: 'sent' } | { kind: 'ran' } | { kind: 'nothing' } | { kind: 'none' };

// Longer than a script may run (200 ms) plus the way to the browser on a busy service.
export const FIRE_SETTLE_MS = 2000;

// `feed`: what the log feed reported of this rule since the fire request. The feed and the
// entry's updates travel apart, so a failure may come before the firing's stamp: the outcome
// waits until the entry as shown carries a new `lastFired` (`stamped`), whose time the sentence
// tells. A firing in the same second as the one before changes no stamp; it is told once settled.
export function fireOutcome(w: FireWatch, updatesNow: number, now: number, feed?: 'through' | 'failed', stamped = false): FireOutcome {
  const n = updatesNow - w.updatesBefore;
  if (feed === 'failed') return stamped || now - w.firedAt >= FIRE_SETTLE_MS ? { kind: 'nothing' } : { kind: 'waiting' };
  const settled = feed === 'through' || now - w.firedAt >= OUTCOME_SETTLE_MS;
  if (w.inlineScript) {
    if (n >= 1 && settled) return { kind: 'ran' };
    if (now - w.firedAt < FIRE_SETTLE_MS) return { kind: 'waiting' };
    return { kind: 'none' };
  }
  if (n >= 2 && w.hasDestination && settled) return { kind: 'sent' };
  if (n >= 1 && !w.hasDestination) return { kind: 'nothing' };
  if (now - w.firedAt < FIRE_SETTLE_MS) return { kind: 'waiting' };
  return n === 0 ? { kind: 'none' } : { kind: 'nothing' };
}
