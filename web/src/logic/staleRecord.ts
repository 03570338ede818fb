import { formChanged } from './dirty';

// A record edited in one browser while another saved it: the fields as the editor opened them,
// as stored now, and as on screen. Saving "mine" keeps every field the user changed and takes the
// other's value for every field the user left alone, so that only a choice of the user undoes
// another's save.

const same = (a: unknown, b: unknown): boolean => !formChanged({ v: a }, { v: b });

export interface StaleField<T> {
  field: keyof T;
  opened: T[keyof T];
  theirs: T[keyof T];
  mine: T[keyof T]; // what "keep mine" stores
}

export interface StalePlan<T> {
  // The fields someone else changed since the editor opened the record; none: save at once.
  othersChanged: (keyof T)[];
  // The fields this save already stored, as it stored them (a save of several requests the
  // service refused part way): the user's own, never the other's.
  ours: (keyof T)[];
  // What "keep mine" stores: the user's changes over the record as stored now.
  mine: T;
  // Every field that differs between the three, for the comparison.
  fields: StaleField<T>[];
}

// `done`: the fields this save stored before the service refused the rest, with what it stored.
export function stalePlan<T extends object>(opened: T, stored: T, form: T, fields: (keyof T)[], done: Partial<T> = {}): StalePlan<T> {
  const mine = { ...stored };
  for (const f of fields) if (!same(opened[f], form[f])) mine[f] = form[f];
  // What the record would hold had nobody else saved: the record opened, with what this save stored.
  const ownBase = (f: keyof T) => (f in done ? done[f] : opened[f]);
  const othersChanged = fields.filter((f) => !same(ownBase(f), stored[f]));
  const ours = fields.filter((f) => f in done && same(done[f], stored[f]));
  const differing = fields.filter((f) => !ours.includes(f) && (!same(opened[f], stored[f]) || !same(opened[f], mine[f])));
  return {
    othersChanged,
    ours,
    mine,
    fields: differing.map((f) => ({ field: f, opened: opened[f], theirs: stored[f], mine: mine[f] })),
  };
}

// The fields whose stored value differs from what is to be stored: what a save must send.
export function fieldsToSend<T extends object>(stored: T, next: T, fields: (keyof T)[]): (keyof T)[] {
  return fields.filter((f) => !same(stored[f], next[f]));
}

// A save of several requests that ended part way: the fields it stored (still as it stored them)
// and the fields the user changed that are not stored. The record the editor stands on from then
// holds what was stored, so a later Save does not take the user's own stored change for another's.
export function splitSaveState<T extends object>(opened: T, form: T, stored: T, fields: (keyof T)[], done: Partial<T>): { stored: (keyof T)[]; notStored: (keyof T)[]; openedNow: T } {
  const kept = fields.filter((f) => f in done && same(done[f], stored[f]));
  const notStored = fields.filter((f) => !kept.includes(f) && !same(opened[f], form[f]) && !same(form[f], stored[f]));
  const openedNow = { ...opened };
  for (const f of kept) openedNow[f] = stored[f];
  return { stored: kept, notStored, openedNow };
}
