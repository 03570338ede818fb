// A global variable's Save, against the slots as read just before it: a slot that was free when
// the user began typing and is taken now gives way to the next free one; a slot someone else
// changed since it was read asks field by field, as a record's Save does.
import { api } from '../api';
import { checkStale } from '../components/StaleSave';
import { st } from '../components/staleTexts';
import { t } from '../i18n';
import { emptySlot, isFree, nextFreeSlot, type Draft, type Slot } from '../logic/varSlots';

export type SlotSaved = { to: number } | { theirs: true } | { cancelled: true } | { noFree: true };

export async function saveSlot(idx: number, draft: Draft, fresh: Map<number, Slot>, drafts: Map<number, Draft>): Promise<SlotSaved> {
  const now = fresh.get(idx) ?? emptySlot(idx);
  let to = idx;
  let next = { name: draft.name, value: draft.value };
  if (isFree(draft.base) && !isFree(now)) {
    const free = nextFreeSlot(fresh, drafts, idx + 1, idx);
    if (free === undefined || free === idx) return { noFree: true };
    to = free;
  } else {
    const opened = { name: draft.base.name, value: draft.base.value };
    const outcome = await checkStale({
      what: st('var_what', { n: idx }),
      opened,
      stored: { name: now.name, value: now.value },
      form: next,
      fields: ['name', 'value'],
      label: (f) => t(f),
    });
    if ('theirs' in outcome) return { theirs: true };
    if ('cancelled' in outcome) return outcome;
    next = outcome.save;
  }
  await api('PUT', `/api/vars/${to}`, next);
  return { to };
}
