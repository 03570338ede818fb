import { formChanged } from './dirty';

// A Delete is based on the record as the editor showed it: when the record as stored now differs
// from that in any field the editor edits, someone else saved it since, and nothing is deleted
// unseen. After such a refusal that kept what the user typed, the form still stands on the record
// it opened, and the record as stored at the refusal is what the next Delete is based on.

export interface RefusedDelete<T> {
  // The record the form stood on when the Delete was refused.
  opened: T;
  // The record as stored then.
  stored: T;
}

export function savedSinceShown<T extends object>(opened: T, refused: RefusedDelete<T> | null, stored: T, fields: (keyof T)[]): boolean {
  const shown = refused && refused.opened === opened ? refused.stored : opened;
  return fields.some((f) => formChanged({ v: shown[f] }, { v: stored[f] }));
}
