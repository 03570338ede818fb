// A global variable's Save, against the slots as read just before it: a slot that was free when
// the user began typing and is taken now gives way to the next free one; a slot someone else
// changed since it was read asks field by field, as a record's Save does.
import { api } from '../api';
import { checkStale, saveAsked } from '../components/StaleSave';
import { withVersion } from '../logic/versions';
import { st } from '../components/staleTexts';
import { t } from '../i18n';
import { emptySlot, isFree, nextFreeSlot, type Draft, type Slot } from '../logic/varSlots';

export type SlotSaved = { to: number; sent: { name: string; value: string } } | { theirs: true } | { cancelled: true } | { noFree: true };

const slotFrom = (idx: number, c: unknown): Slot => {
  const r = (c ?? {}) as Partial<Slot>;
  return { idx, name: r.name ?? '', value: r.value ?? '', version: r.version };
};

export async function saveSlot(idx: number, draft: Draft, fresh: Map<number, Slot>, drafts: Map<number, Draft>): Promise<SlotSaved> {
  const now = fresh.get(idx) ?? emptySlot(idx);
  const typed = { name: draft.name, value: draft.value };
  if (isFree(draft.base) && !isFree(now)) {
    const to = nextFreeSlot(fresh, drafts, idx + 1, idx);
    if (to === undefined || to === idx) return { noFree: true };
    // Based on the free slot as read: taken meanwhile, the service refuses it.
    await api('PUT', `/api/vars/${to}`, withVersion(typed, fresh.get(to)));
    return { to, sent: typed };
  }
  const opened = { name: draft.base.name, value: draft.base.value };
  let sent = typed;
  const outcome = await saveAsked<Slot>({
    stored: now,
    ask: async (stored, again) => {
      const o = await checkStale({
        again,
        what: st('var_what', { n: idx }),
        opened,
        stored: { name: stored.name, value: stored.value },
        form: typed,
        fields: ['name', 'value'],
        label: (f) => t(f),
      });
      return 'save' in o ? { save: { ...stored, ...o.save } } : 'theirs' in o ? { theirs: stored } : o;
    },
    write: async (next, basedOn) => {
      sent = { name: next.name, value: next.value };
      await api('PUT', `/api/vars/${idx}`, withVersion(sent, basedOn));
    },
    current: (c) => slotFrom(idx, c),
  });
  if ('theirs' in outcome) return { theirs: true };
  if ('cancelled' in outcome) return outcome;
  return { to: idx, sent };
}
