import { useEffect, useMemo, useState } from 'preact/hooks';
import { api, errorText } from '../api';
import { t } from '../i18n';
import { Notice, VirtualList } from '../components/ui';
import { useUnsavedMark } from '../unsaved';

interface Slot {
  idx: number;
  name: string;
  value: string;
}

// What was typed into a row and not saved yet. It is kept by the screen, not by the row: the
// list draws only the rows in view, and a row scrolled out of it is gone with its state.
interface Draft {
  name: string;
  value: string;
}

function SlotRow(props: { slot: Slot; row: number; draft: Draft | undefined; onDraft: (idx: number, d: Draft) => void; onSaved: (slot: Slot) => void; onError: (e: string) => void }) {
  const name = props.draft?.name ?? props.slot.name;
  const value = props.draft?.value ?? props.slot.value;
  const dirty = name !== props.slot.name || value !== props.slot.value;
  const save = async () => {
    try {
      await api('PUT', `/api/vars/${props.slot.idx}`, { name, value });
      props.onSaved({ idx: props.slot.idx, name, value });
    } catch (e) {
      props.onError(errorText(e));
    }
  };
  return (
    <div class="vcells vcols-vars" role="row" aria-rowindex={props.row + 2}>
      <span role="gridcell" class="mono">{props.slot.idx}</span>
      <span role="gridcell">
        <input aria-label={`${t('name')} ${props.slot.idx}`} value={name} onInput={(e) => props.onDraft(props.slot.idx, { name: e.currentTarget.value, value })} />
      </span>
      <span role="gridcell">
        <input
          aria-label={`${t('value')} ${props.slot.idx}`}
          value={value}
          onInput={(e) => props.onDraft(props.slot.idx, { name, value: e.currentTarget.value })}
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
  const [err, setErr] = useState<string | null>(null);
  const [drafts, setDrafts] = useState<Map<number, Draft>>(new Map());
  const slotOf = (idx: number) => slots.get(idx) ?? { idx, name: '', value: '' };
  const unsaved = [...drafts].some(([idx, d]) => d.name !== slotOf(idx).name || d.value !== slotOf(idx).value);
  useUnsavedMark(unsaved);
  const setDraft = (idx: number, d: Draft) => setDrafts((cur) => new Map(cur).set(idx, d));
  const saved = (slot: Slot) => {
    setSlots((cur) => new Map(cur).set(slot.idx, slot));
    setDrafts((cur) => {
      const next = new Map(cur);
      next.delete(slot.idx);
      return next;
    });
    void load();
  };
  const load = async () => {
    try {
      const list = await api<Slot[]>('GET', '/api/vars');
      const m = new Map<number, Slot>();
      for (const s of Array.isArray(list) ? list : []) m.set(Number(s.idx), { idx: Number(s.idx), name: s.name ?? '', value: s.value ?? '' });
      setSlots(m);
    } catch (e) {
      setErr(errorText(e));
    }
  };
  useEffect(() => {
    load();
  }, []);
  const items = useMemo(() => {
    if (!all) {
      const used = [...slots.values()].sort((a, b) => a.idx - b.idx);
      const free = Array.from({ length: 1000 }, (_, i) => i).find((i) => !slots.has(i));
      if (free !== undefined) used.push({ idx: free, name: '', value: '' });
      return used.sort((a, b) => a.idx - b.idx);
    }
    return Array.from({ length: 1000 }, (_, i) => slots.get(i) ?? { idx: i, name: '', value: '' });
  }, [slots, all]);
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
      <Notice kind="error" text={err} />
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
        render={(s, i) => <SlotRow slot={s} row={i} draft={drafts.get(s.idx)} onDraft={setDraft} onSaved={saved} onError={setErr} />}
      />
    </section>
  );
}
