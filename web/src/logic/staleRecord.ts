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
  // What "keep mine" stores: the user's changes over the record as stored now.
  mine: T;
  // Every field that differs between the three, for the comparison.
  fields: StaleField<T>[];
}

export function stalePlan<T extends object>(opened: T, stored: T, form: T, fields: (keyof T)[]): StalePlan<T> {
  const mine = { ...stored };
  for (const f of fields) if (!same(opened[f], form[f])) mine[f] = form[f];
  const othersChanged = fields.filter((f) => !same(opened[f], stored[f]));
  const differing = fields.filter((f) => !same(opened[f], stored[f]) || !same(opened[f], mine[f]));
  return {
    othersChanged,
    mine,
    fields: differing.map((f) => ({ field: f, opened: opened[f], theirs: stored[f], mine: mine[f] })),
  };
}

// The fields whose stored value differs from what is to be stored: what a save must send.
export function fieldsToSend<T extends object>(stored: T, next: T, fields: (keyof T)[]): (keyof T)[] {
  return fields.filter((f) => !same(stored[f], next[f]));
}
