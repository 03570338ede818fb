// A global variable's Save. The slots read just before it choose where it goes: a slot that was
// free when the user began typing and is taken now gives way to the next free one. Whether the
// slot is still as read is checked by the service at the write: every write sends the version of
// the slot it was based on (a free slot's too), and a slot someone else saved meanwhile asks
// field by field, as a record's Save does, with their variable shown.
import { api } from '../api';
import { checkStale, saveAsked } from '../components/StaleSave';
import { withVersion } from '../logic/versions';
import { st } from '../components/staleTexts';
import { t } from '../i18n';
import { emptySlot, isFree, nextFreeSlot, personSavedSince, personTook, savedValueOf, slotWriteBody, type Draft, type Slot } from '../logic/varSlots';

// sent: the fields the write carried; a field not sent was left as the slot held it at the write.
// version: the slot's version the service answered with (what this person's save made it).
export type SlotSaved = { to: number; sent: { name?: string; value?: string }; version?: string } | { theirs: Map<number, Slot> } | { cancelled: true } | { noFree: true };

const slotFrom = (idx: number, c: unknown): Slot => {
  const r = (c ?? {}) as Partial<Slot>;
  return { idx, name: r.name ?? '', value: r.value ?? '', version: r.version, savedValue: r.savedValue };
};

// `read`: the slots as stored now ("Take theirs" shows what is stored at the moment of the answer).
export async function saveSlot(
  idx: number,
  draft: Draft,
  fresh: Map<number, Slot>,
  drafts: Map<number, Draft>,
  read: () => Promise<Map<number, Slot>>,
): Promise<SlotSaved> {
  // A value the person left alone is theirs as opened, not the live value they happened to see.
  const typed = { name: draft.name, value: draft.value !== draft.base.value ? draft.value : savedValueOf(draft.base) };
  let to = idx;
  // Only a person taking the free slot moves the new variable on: a rule's value written into it
  // meanwhile stays, and the name typed is given to that slot.
  if (isFree(draft.base) && personTook(draft.base, fresh.get(idx))) {
    const next = nextFreeSlot(fresh, drafts, idx + 1, idx);
    if (next === undefined || next === idx) return { noFree: true };
    to = next;
  }
  // Compared as people saved them: a rule's live value is no one's save.
  const opened = { name: draft.base.name, value: savedValueOf(draft.base) };
  // Only what the person changed, over the slot as it is at the write: whatever the question
  // showed of a field they left alone, the service keeps the newest.
  const sent = slotWriteBody(draft);
  let now = fresh;
  let version: string | undefined;
  const outcome = await saveAsked<Slot>({
    stored: fresh.get(to) ?? emptySlot(to),
    reread: async () => {
      now = await read();
      return now.get(to) ?? emptySlot(to);
    },
    ask: async (stored, again) => {
      // Asked only when a person saved the slot since: a rule's write is no reason.
      if (!personSavedSince(draft.base, stored)) return { save: stored };
      const o = await checkStale({
        again,
        what: st('var_what', { n: to }),
        opened,
        stored: { name: stored.name, value: savedValueOf(stored), version: stored.version } as { name: string; value: string; version?: string },
        form: typed,
        fields: ['name', 'value'],
        label: (f) => t(f),
        // A new variable meeting one someone else saved into the free slot: theirs is named.
        note: isFree(draft.base) && !isFree(stored) ? [st('var_free_slot_taken', { n: to, other: stored.name })] : undefined,
        // A variable changes by rules as well as by users: the question does not say who.
        text: st(isFree(draft.base) ? 'var_changed_free' : 'var_changed'),
      });
      return 'save' in o ? { save: { ...stored, ...o.save } } : 'theirs' in o ? { theirs: stored } : o;
    },
    write: async (_mine, basedOn) => {
      const reply = await api<{ version?: string } | null>('PUT', `/api/vars/${to}`, withVersion(sent, basedOn));
      version = reply && typeof reply === 'object' && typeof reply.version === 'string' ? reply.version : undefined;
    },
    current: (c) => slotFrom(to, c),
  });
  if ('theirs' in outcome) return { theirs: now };
  if ('cancelled' in outcome) return outcome;
  return { to, sent, version };
}
