import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { api, errorText } from '../api';
import { t } from '../i18n';
import { Notice, VirtualList } from '../components/ui';
import { ReadOnlyNote } from '../components/ReadOnlyNote';
import { Answer } from '../components/Answer';
import { useUnsavedMark } from '../unsaved';
import { useRereadWhileVisible } from '../reread';
import { st } from '../components/staleTexts';
import { draftTouched, emptySlot, isFree, moveTakenDrafts, personSavedSince, savedValueOf, shownSlot, SLOT_COUNT, typedInto, type Draft, type Slot } from '../logic/varSlots';
import { savedInAnotherTab } from '../ownSaves';
import { saveSlot } from './varSave';

// A named slot whose name was emptied: the service keeps the name (it frees no slot).
const keepsName = (d: Draft): boolean => d.name === '' && d.base.name !== '';

// What was typed into a row and not saved yet is kept by the screen, not by the row: the list
// draws only the rows in view, and a row scrolled out of it is gone with its state.

function SlotRow(props: { slot: Slot; row: number; draft: Draft | undefined; onDraft: (idx: number, d: { name?: string; value?: string }) => void; onSave: (idx: number) => void }) {
  const { name, value } = shownSlot(props.slot, props.draft);
  const dirty = draftTouched(props.draft);
  const save = () => props.onSave(props.slot.idx);
  return (
    <div class="vcells vcols-vars" role="row" aria-rowindex={props.row + 2} data-slot={props.slot.idx}>
      <span role="gridcell" class="mono">{props.slot.idx}</span>
      <span role="gridcell">
        <input aria-label={`${t('name')} ${props.slot.idx}`} value={name} onInput={(e) => props.onDraft(props.slot.idx, { name: e.currentTarget.value })} />
      </span>
      <span role="gridcell">
        <input
          aria-label={`${t('value')} ${props.slot.idx}`}
          value={value}
          onInput={(e) => props.onDraft(props.slot.idx, { value: e.currentTarget.value })}
          onKeyDown={(e) => e.key === 'Enter' && save()}
        />
      </span>
      <span role="gridcell">
        <button class="btn-small" disabled={!dirty} onClick={save} aria-label={`${t('save')} ${props.slot.name || props.slot.idx}`}>
          {t('save')}
        </button>
      </span>
    </div>
  );
}

export function VarsScreen() {
  const [slots, setSlots] = useState<Map<number, Slot>>(new Map());
  const [all, setAll] = useState(false);
  // A failed read and a failed save apart: the next read, a few seconds on, clears only its own.
  const [readErr, setReadErr] = useState<string | null>(null);
  const [err, setErr] = useState<string | null>(null);
  const [note, setNote] = useState<{ kind: 'ok' | 'info' | 'warn'; text: string } | null>(null);
  const [drafts, setDrafts] = useState<Map<number, Draft>>(new Map());
  // Slots whose Save is under way (its question may be open): the list read meanwhile moves none of them.
  const saving = useRef(new Set<number>());
  // The slot as the note about its Save saw it: saved since by a person, the note says so (a rule's
  // write moves no version and is no reason).
  const noted = useRef<Slot | null>(null);
  // Free slots being typed into that a rule or device wrote a value into, told once each.
  const ruleToldFor = useRef(new Set<number>());
  const slotOf = (idx: number) => slots.get(idx) ?? emptySlot(idx);
  const unsaved = [...drafts.values()].some(draftTouched);
  useUnsavedMark(unsaved);
  // A field typed: the other keeps what the slot held when typing began, so it stays untouched.
  const setDraft = (idx: number, d: { name?: string; value?: string }) =>
    setDrafts((cur) => new Map(cur).set(idx, typedInto(slotOf(idx), cur.get(idx), d)));
  const dropDraft = (idx: number) =>
    setDrafts((cur) => {
      const next = new Map(cur);
      next.delete(idx);
      return next;
    });

  const read = async (): Promise<Map<number, Slot>> => {
    const list = await api<Slot[]>('GET', '/api/vars');
    const m = new Map<number, Slot>();
    for (const s of Array.isArray(list) ? list : [])
      m.set(Number(s.idx), { idx: Number(s.idx), name: s.name ?? '', value: s.value ?? '', version: s.version, savedValue: s.savedValue });
    return m;
  };
  // Another user's variables show as they come; what this user typed into a slot another person
  // saved since moves to the next free slot, and the screen says so. A rule's value written into
  // it leaves what was typed where it is, and the screen says a rule wrote it.
  const take = (m: Map<number, Slot>) => {
    setSlots(m);
    const was = noted.current;
    const now = was ? (m.get(was.idx) ?? emptySlot(was.idx)) : null;
    if (was && now && personSavedSince(was, now)) {
      noted.current = null;
      const key = savedInAnotherTab(now.version) ? 'var_changed_after_save_own_tab' : 'var_changed_after_save';
      // The value the person saved, not one a rule or device wrote since.
      setNote({ kind: 'info', text: st(key, { n: was.idx, name: now.name, value: savedValueOf(now) }) });
    }
    setDrafts((cur) => {
      const { drafts: next, moved, ruleWrote } = moveTakenDrafts(m, cur, saving.current);
      const told = ruleToldFor.current;
      for (const idx of told) if (!next.has(idx)) told.delete(idx);
      const fresh = ruleWrote.filter((idx) => !told.has(idx));
      for (const idx of fresh) told.add(idx);
      if (moved.length) setNote({ kind: 'warn', text: moved.map((x) => st('var_draft_moved', { from: x.from, to: x.to, other: x.other || x.value })).join(' ') });
      else if (fresh.length) setNote({ kind: 'info', text: fresh.map((n) => st('var_rule_wrote_free', { n, value: m.get(n)?.value ?? '' })).join(' ') });
      return moved.length ? next : cur;
    });
  };
  const load = async () => {
    try {
      take(await read());
      setReadErr(null);
    } catch (e) {
      setReadErr(errorText(e));
    }
  };
  useEffect(() => {
    void load();
  }, []);
  useRereadWhileVisible(load);

  const save = async (idx: number) => {
    const typed = drafts.get(idx);
    if (!typed) return;
    // The service empties no variable's name (said above the list before this Save): the name stays.
    const nameKept = keepsName(typed);
    const draft = nameKept ? { ...typed, name: typed.base.name } : typed;
    setErr(null);
    setNote(null);
    noted.current = null;
    ruleToldFor.current.delete(idx);
    saving.current.add(idx);
    try {
      const fresh = await read();
      const outcome = await saveSlot(idx, draft, fresh, drafts, read);
      saving.current.delete(idx);
      if ('noFree' in outcome) setErr(st('var_no_free_slot'));
      else if ('cancelled' in outcome) setErr(t('stale_not_saved'));
      else {
        dropDraft(idx);
        if ('theirs' in outcome) {
          take(outcome.theirs);
          setNote({ kind: 'info', text: t('stale_took_theirs') });
        } else {
          // What the screen says is what the service stored, read back after the write.
          const after = await read();
          take(after);
          const kept = after.get(outcome.to) ?? emptySlot(outcome.to);
          // Based on this save's version: a later person's save is told, a rule's write is not.
          noted.current = outcome.version ? { ...kept, version: outcome.version } : kept;
          const { name: sentName, value: sentValue } = outcome.sent;
          // Stored as sent when the slot still has the version this save gave it: a different
          // value beside it is a rule's, written since.
          const asSaved = outcome.version !== undefined && kept.version === outcome.version;
          const other = fresh.get(idx);
          if (!asSaved && ((sentName !== undefined && kept.name !== sentName) || (sentValue !== undefined && kept.value !== sentValue)))
            setNote({ kind: 'warn', text: st('var_stored_otherwise', { n: outcome.to, name: kept.name, value: kept.value }) });
          else if (outcome.to !== idx) setNote({ kind: 'warn', text: st('var_slot_taken', { from: idx, other: other?.name || other?.value || '', name: draft.name, to: outcome.to }) });
          else if (asSaved && sentValue !== undefined && kept.value !== sentValue) setNote({ kind: 'ok', text: st('var_saved_rule_since', { n: idx, value: kept.value }) });
          else if (nameKept) setNote({ kind: 'ok', text: st('var_name_kept', { n: idx, name: kept.name }) });
          else setNote({ kind: 'ok', text: st(isFree(kept) ? 'var_cleared' : 'var_saved', { n: idx }) });
          return;
        }
      }
    } catch (e) {
      setErr(errorText(e));
    } finally {
      saving.current.delete(idx);
    }
    await load();
  };

  const items = useMemo(() => {
    if (!all) {
      const shown = [...slots.values()];
      for (const idx of drafts.keys()) if (!slots.has(idx)) shown.push(emptySlot(idx));
      const free = Array.from({ length: SLOT_COUNT }, (_, i) => i).find((i) => isFree(slots.get(i)) && !drafts.has(i));
      if (free !== undefined) shown.push(emptySlot(free));
      return shown.sort((a, b) => a.idx - b.idx);
    }
    return Array.from({ length: SLOT_COUNT }, (_, i) => slots.get(i) ?? emptySlot(i));
  }, [slots, drafts, all]);
  return (
    <section class="screen screen-fill">
      <div class="screen-head">
        <h1>{t('nav_vars')}</h1>
        <span class="spacer" />
        <label class="check">
          <input type="checkbox" checked={all} onChange={(e) => setAll(e.currentTarget.checked)} />
          {t('vars_show_all')}
        </label>
        <button onClick={load}>{t('refresh')}</button>
      </div>
      <ReadOnlyNote />
      {/* A service out of reach fails the Save and the read after it alike: said once. */}
      <Notice kind="error" text={readErr !== err ? readErr : null} />
      <Answer kind="error" text={err} />
      <Answer kind={note?.kind ?? 'ok'} text={note?.text ?? null} testId="vars-note" />
      <Notice
        kind="warn"
        text={[...drafts].filter(([, d]) => keepsName(d)).map(([idx, d]) => st('var_name_cannot_empty', { n: idx, name: d.base.name })).join(' ') || null}
        testId="vars-name-kept"
      />
      <VirtualList
        label={t('nav_vars')}
        items={items}
        rowHeight={40}
        height="calc(100vh - 200px)"
        keyOf={(s) => String(s.idx)}
        head={
          <div class="vhead vcols-vars" role="row" aria-rowindex={1}>
            <span role="columnheader">{t('idx')}</span>
            <span role="columnheader">{t('name')}</span>
            <span role="columnheader">{t('value')}</span>
            <span role="columnheader">{t('actions')}</span>
          </div>
        }
        render={(s, i) => <SlotRow slot={s} row={i} draft={drafts.get(s.idx)} onDraft={setDraft} onSave={save} />}
      />
    </section>
  );
}
