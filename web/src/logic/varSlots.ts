// The slots of the global variables as the screen holds them, and what was typed into slots and
// not saved yet. A slot that was free when the user began typing into it may be taken by another
// user before the Save: what was typed then goes to the next slot that is still free.

export const SLOT_COUNT = 1000;

export interface Slot {
  idx: number;
  name: string;
  value: string;
  version?: string; // as the service gave it: a save based on it is refused once a person saved the slot
  // The value as a person last saved it, where a rule or script has written another since.
  savedValue?: string;
}

export interface Draft {
  name: string;
  value: string;
  // The slot as it was read when the user began typing into it.
  base: Slot;
}

// A free slot is absent from the service's list, yet has a version: the same fixed token in every
// slot. A new variable's Save sends it, so a slot someone else took meanwhile is refused.
export const FREE_SLOT_VERSION = '0'.repeat(32);

export const emptySlot = (idx: number): Slot => ({ idx, name: '', value: '', version: FREE_SLOT_VERSION });
export const isFree = (s: Slot | undefined): boolean => !s || (s.name === '' && s.value === '');

// The first slot from `from` on (then from 0) that is stored empty and holds no draft but `own`.
export function nextFreeSlot(slots: Map<number, Slot>, drafts: Map<number, Draft>, from: number, own?: number): number | undefined {
  for (let step = 0; step < SLOT_COUNT; step++) {
    const idx = (from + step) % SLOT_COUNT;
    if (isFree(slots.get(idx)) && (idx === own || !drafts.has(idx))) return idx;
  }
  return undefined;
}

export interface Moved {
  from: number;
  to: number;
  other: string; // the name the other user gave the slot
  value: string; // and its value (told where they gave no name)
}

// Whether a person took a slot that was free when typing into it began: a rule's or script's
// write of a value into it leaves it the free slot's version, a person's save does not.
export const personTook = (base: Slot, now: Slot | undefined): boolean => !isFree(now) && personSavedSince(base, now!);

// Drafts begun in a free slot that a person has taken since, moved to the next free slot; a draft
// with no free slot left stays where it is (its Save says so), and so does one whose Save is under
// way (`saving`): that Save decides where it goes, or asks. A free slot a rule wrote a value into
// keeps its draft (`ruleWrote` lists them): the user may well be naming the rule's slot.
export function moveTakenDrafts(
  slots: Map<number, Slot>,
  drafts: Map<number, Draft>,
  saving: ReadonlySet<number> = new Set(),
): { drafts: Map<number, Draft>; moved: Moved[]; ruleWrote: number[] } {
  const next = new Map(drafts);
  const moved: Moved[] = [];
  const ruleWrote: number[] = [];
  for (const [idx, d] of drafts) {
    const now = slots.get(idx);
    if (!isFree(d.base) || isFree(now) || saving.has(idx)) continue;
    if (!personTook(d.base, now)) {
      ruleWrote.push(idx);
      continue;
    }
    const to = nextFreeSlot(slots, next, idx + 1);
    if (to === undefined) continue;
    next.delete(idx);
    next.set(to, { ...d, base: emptySlot(to) });
    moved.push({ from: idx, to, other: now!.name, value: now!.value });
  }
  return { drafts: next, moved, ruleWrote };
}

type Typed = { name: string; value: string };

// What a row shows: what the person typed, and for a field they left alone the slot as read
// last, so a value a rule writes meanwhile shows as it comes.
export function shownSlot(slot: Slot, draft: Draft | undefined): Typed {
  if (!draft) return { name: slot.name, value: slot.value };
  return {
    name: draft.name !== draft.base.name ? draft.name : slot.name,
    value: draft.value !== draft.base.value ? draft.value : slot.value,
  };
}

// Whether the person changed anything in the slot they began typing into.
export const draftTouched = (d: Draft | undefined): boolean => !!d && (d.name !== d.base.name || d.value !== d.base.value);

// A field typed into a row: the draft keeps the field and leaves the other as it was.
export function typedInto(slot: Slot, draft: Draft | undefined, patch: Partial<Typed>): Draft {
  const d = draft ?? { name: slot.name, value: slot.value, base: slot };
  return { ...d, ...patch };
}

// What a Save sends: only what the person changed. A name not sent keeps the slot's name; a value
// not typed is kept by the service as it is at the write ("keepValue"), so a rule's newest value
// is neither undone nor read earlier and sent back.
export function slotWriteBody(d: Draft): { name?: string; value?: string; keepValue?: true } {
  const body: { name?: string; value?: string; keepValue?: true } = {};
  if (d.name !== d.base.name) body.name = d.name;
  if (d.value !== d.base.value) body.value = d.value;
  else body.keepValue = true;
  return body;
}

// Whether a person saved the slot since `opened` was read: its version moved. A rule's or
// script's write moves no version. A slot read without versions is compared field by field.
export function personSavedSince(opened: Slot, stored: Slot): boolean {
  if (opened.version !== undefined && stored.version !== undefined) return opened.version !== stored.version;
  return opened.name !== stored.name || opened.value !== stored.value;
}

// The value as a person last saved it (the live value unless a rule or script wrote since).
export const savedValueOf = (s: Slot): string => s.savedValue ?? s.value;
