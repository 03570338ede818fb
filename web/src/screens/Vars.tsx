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

function SlotRow(props: { slot: Slot; row: number; onSaved: () => void; onError: (e: string) => void }) {
  const [name, setName] = useState(props.slot.name);
  const [value, setValue] = useState(props.slot.value);
  useEffect(() => {
    setName(props.slot.name);
    setValue(props.slot.value);
  }, [props.slot.name, props.slot.value]);
  const dirty = name !== props.slot.name || value !== props.slot.value;
  useUnsavedMark(dirty);
  const save = async () => {
    try {
      await api('PUT', `/api/vars/${props.slot.idx}`, { name, value });
      props.onSaved();
    } catch (e) {
      props.onError(errorText(e));
    }
  };
  return (
    <div class="vcells vcols-vars" role="row" aria-rowindex={props.row + 2}>
      <span role="gridcell" class="mono">{props.slot.idx}</span>
      <span role="gridcell">
        <input aria-label={`${t('name')} ${props.slot.idx}`} value={name} onInput={(e) => setName(e.currentTarget.value)} />
      </span>
      <span role="gridcell">
        <input aria-label={`${t('value')} ${props.slot.idx}`} value={value} onInput={(e) => setValue(e.currentTarget.value)} onKeyDown={(e) => e.key === 'Enter' && save()} />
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
        render={(s, i) => <SlotRow slot={s} row={i} onSaved={load} onError={setErr} />}
      />
    </section>
  );
}
