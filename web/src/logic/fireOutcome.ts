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
  firedAt: number; // ms, browser clock
  hasDestination: boolean;
  inlineScript?: boolean;
}

export type FireOutcome = { kind: 'waiting' } | { kind: 'sent' } | { kind: 'ran' } | { kind: 'nothing' } | { kind: 'none' };

// Longer than a script may run (200 ms) plus the way to the browser on a busy service.
export const FIRE_SETTLE_MS = 2000;

// `wentThrough`: the log feed reported this rule's firing as good since the fire request.
export function fireOutcome(w: FireWatch, updatesNow: number, now: number, wentThrough = false): FireOutcome {
  const n = updatesNow - w.updatesBefore;
  const settled = wentThrough || now - w.firedAt >= OUTCOME_SETTLE_MS;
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
