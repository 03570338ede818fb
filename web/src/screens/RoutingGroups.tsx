import { useEffect, useRef, useState } from 'preact/hooks';
import { formChanged } from '../logic/dirty';
import { mayLeave, useUnsavedMark } from '../unsaved';
import { api, errorText } from '../api';
import { Notice, labelColumns } from '../components/ui';
import { ReadOnlyNote } from '../components/ReadOnlyNote';
import { Answer } from '../components/Answer';
import { dt } from './danteTexts';
import { DanteResults } from './DanteResults';
import { captureKeeping, capturePlan, rowsOfUnreadDevices, unreadDeviceNames } from '../logic/capturePlan';
import { tasksUsingGroup } from '../logic/taskForm';
import { OutcomeWait, parseDanteResult } from '../logic/danteResults';
import { live } from '../live';
import type { DanteDevice } from './danteData';
import { askGone, saveAsked } from '../components/StaleSave';
import { conflictCurrent, pathWithVersion, versionOf, withVersion } from '../logic/versions';
import { askQuestion } from '../components/Question';
import { st } from '../components/staleTexts';
import { isGone, useRereadWhileVisible } from '../reread';
import { sameRowSet } from '../logic/rowMerge';
import { savedInAnotherTab } from '../ownSaves';
import { applyQuestion, askRowMerge, rowText, savedSinceRows } from './groupStale';
import { counted, t } from '../i18n';
import { checkRows, orderLikeScreen, removedRows, rowMarks, ROW_FIELDS, unsavedRows, type GroupRow, type RowCheck, type RowField } from '../logic/groupRows';

type Sub = GroupRow;

interface Group {
  id: string;
  name: string;
  description: string;
  subCount: number;
  subs?: Sub[];
  version?: string;
}

interface Diff {
  toAdd: Sub[];
  toRemove: Sub[];
  unchanged: Sub[];
  incomplete?: string[];
}

type Field = RowField;
const FIELDS = ROW_FIELDS;
const FIELD_LABEL = { rxDevice: 'rx_device', rxChannel: 'rx_channel', txDevice: 'tx_device', txChannel: 'tx_channel' } as const;

// "row 3 (Stage-Box:in3 ⇦ Desk:out3)": a row as the user finds it on screen.
function rowName(i: number, s: Sub): string {
  return `${dt('row', { n: i + 1 })} (${rowText(s)})`;
}

// What each row that cannot be saved lacks, in one sentence per row.
function refusedRowsText(check: RowCheck, subs: Sub[]): string {
  const missing = check.incomplete.map(({ index, missing }) =>
    dt('row_missing', { row: rowName(index, subs[index]), fields: missing.map((f) => dt(FIELD_LABEL[f])).join(', ') }),
  );
  const repeated = check.repeated.map(({ index, first }) => dt('row_repeated', { row: rowName(index, subs[index]), first: first + 1 }));
  return [...missing, ...repeated].join(' ');
}

function SubList(props: { title: string; subs: Sub[]; testId: string }) {
  return (
    <div data-testid={props.testId} data-count={props.subs.length}>
      <h3>
        {props.title} ({props.subs.length})
      </h3>
      <ul class="plain mono small">
        {props.subs.map((s, i) => (
          <li key={i}>
            {s.rxDevice}:{s.rxChannel} ⇦ {s.txDevice}:{s.txChannel}
          </li>
        ))}
      </ul>
    </div>
  );
}

function GroupEditor(props: {
  id: string;
  onChanged: () => void;
  onDeleted: () => void;
  onRecreated: (id: string) => void;
  onApplied: (commands: number) => void;
}) {
  const [group, setGroup] = useState<Group | null>(null);
  const [subs, setSubs] = useState<Sub[]>([]);
  const [diff, setDiff] = useState<Diff | null>(null);
  const [mode, setMode] = useState('strict');
  const [msg, setMsg] = useState<string | null>(null);
  const [warn, setWarn] = useState<string | null>(null);
  const [err, setErr] = useState<string | null>(null);
  // Set by a Save or Apply that found half-filled rows: their missing fields are marked until filled.
  const [showMissing, setShowMissing] = useState(false);
  // What another user did to the group while it is open here.
  const [elsewhere, setElsewhere] = useState<'shown' | 'kept' | 'gone' | null>(null);
  // That save was made in another tab of this browser: the same login, not someone else.
  const [elsewhereOwn, setElsewhereOwn] = useState(false);
  // A message for the group this editor turns to next (a group created again).
  const carried = useRef<string | null>(null);
  // The group as stored now while the table keeps the user's unsaved rows over an older one
  // (after a refused Delete or Capture): what a Delete is based on.
  const storedSince = useRef<Group | null>(null);
  const busy = useRef(false);
  const savedRows = useRef<GroupRow[]>([]);
  // Counts Saves, Applies and the like begun here: a background read begun before one of them
  // may answer with rows older than those it stored, and is then dropped.
  const edits = useRef(0);

  // The group open now: an answer for one opened before is dropped.
  const openId = useRef(props.id);
  openId.current = props.id;
  // A group read from the service, in the table: rows on screen keep their place, the rest
  // come in natural order (in2 before in10).
  const show = (g: Group) => {
    const rows = orderLikeScreen(g.subs ?? [], group?.id === g.id ? subs : []);
    setGroup({ ...g, subs: rows });
    setSubs(rows);
  };
  const load = async () => {
    const id = props.id;
    try {
      const g = await api<Group>('GET', `/api/routing-groups/${id}`);
      if (openId.current !== id) return;
      storedSince.current = null;
      show(g);
      setErr(null);
      setElsewhere(null);
    } catch (e) {
      if (openId.current === id) setErr(errorText(e));
    }
  };
  useEffect(() => {
    setDiff(null);
    setMsg(carried.current);
    carried.current = null;
    setWarn(null);
    setShowMissing(false);
    setElsewhere(null);
    load();
  }, [props.id]);

  // Unsaved subscription edits: another group, or another screen, asks first.
  const dirty = !!group && formChanged(group.subs ?? [], subs);
  useUnsavedMark(dirty);

  // Another user's save shows here: the saved rows replace the table unless it holds changes,
  // which stay (a Save merges them). A group deleted elsewhere keeps its table and says so.
  useRereadWhileVisible(async () => {
    if (!group || busy.current) return;
    const editsBefore = edits.current;
    let stored: Group;
    try {
      stored = await api<Group>('GET', `/api/routing-groups/${props.id}`);
    } catch (e) {
      if (isGone(e) && !busy.current && edits.current === editsBefore && elsewhere !== 'gone') {
        setElsewhere('gone');
        props.onChanged();
      }
      return;
    }
    if (busy.current || edits.current !== editsBefore || stored.id !== group.id) return;
    if (sameRowSet(stored.subs ?? [], group.subs ?? [])) {
      // Saved again with the same rows (its name, say): a Delete is then based on that save.
      if (!dirty && versionOf(stored) !== versionOf(group)) {
        show(stored);
      }
      return;
    }
    setElsewhereOwn(savedInAnotherTab(versionOf(stored)));
    if (dirty) return setElsewhere('kept');
    show(stored);
    setDiff(null);
    setMsg(null);
    setElsewhere('shown');
  });

  // A Delete or Capture refused because someone else saved the group meanwhile: nothing the user
  // typed is dropped. A table with unsaved rows keeps them (Save merges them and asks first), and
  // a Delete from here on is based on the group as stored now; an unchanged table shows the
  // saved group. Either way the message names how many rows are stored now.
  const refusedMeanwhile = async (current: Group, what: 'delete' | 'capture') => {
    const now = Array.isArray(current.subs) ? current : await api<Group>('GET', `/api/routing-groups/${props.id}`);
    const rows = counted(now.subs?.length ?? now.subCount ?? 0, 'row');
    if (dirty) {
      storedSince.current = now;
      return setErr(st(what === 'delete' ? 'delete_refused_kept' : 'capture_refused_kept', { rows }));
    }
    show(now);
    setElsewhere(null);
    setErr(what === 'delete' ? st('delete_changed_meanwhile') : st('capture_refused_shown', { rows }));
  };

  const run = async (f: () => Promise<void>) => {
    setErr(null);
    setMsg(null);
    setWarn(null);
    busy.current = true;
    edits.current += 1;
    try {
      await f();
    } catch (e) {
      setErr(errorText(e));
    } finally {
      busy.current = false;
    }
  };
  const incompleteWarning = (names?: string[]) =>
    setWarn(names && names.length ? dt('incomplete_devices', { names: names.join(', ') }) : null);

  // Rows the service would refuse are never sent nor dropped: they stay on screen with their
  // missing fields marked, and nothing is saved until they are filled in or removed.
  const refuseIncomplete = (check: RowCheck, notDone: 'not_saved' | 'not_applied'): boolean => {
    if (check.incomplete.length === 0 && check.repeated.length === 0) return false;
    setShowMissing(true);
    setErr(`${dt(notDone)} ${refusedRowsText(check, subs)}`);
    return true;
  };
  // Saves what is on screen; blank rows (nothing typed) are left out and said so. Rows someone
  // else saved since the group was opened are not undone without a question; null: not saved.
  // `then`: said with the merge question, what follows it (Apply's sending). `savedRows` holds the
  // rows the last save stored, as merged.
  const saveRows = async (check: RowCheck, then?: string): Promise<string | null> => {
    let outcome;
    try {
      const read = () => api<Group>('GET', `/api/routing-groups/${props.id}`);
      outcome = await saveAsked<Group>({
        stored: await read(),
        reread: read,
        ask: async (now, again) => {
          const o = await askRowMerge(group?.name ?? '', group?.subs ?? [], now.subs ?? [], check.ready, again, then);
          return 'save' in o ? { save: { ...now, subs: o.save } } : 'theirs' in o ? { theirs: now } : o;
        },
        // The name and description are not edited here: kept as stored now. The version sent is
        // that of the rows the merge was made with: a save made since is asked about again.
        write: (next, basedOn) =>
          api('PUT', `/api/routing-groups/${props.id}`, withVersion({ name: basedOn.name, description: basedOn.description, subs: next.subs }, basedOn)),
        current: (c) => c as Group,
      });
    } catch (e) {
      if (!isGone(e)) throw e;
      await saveGone(check);
      return null;
    }
    if ('theirs' in outcome) {
      show(outcome.theirs);
      setShowMissing(false);
      setElsewhere(null); // the table is the saved group now
      setMsg(t('stale_took_theirs'));
      return null;
    }
    if ('cancelled' in outcome) {
      setWarn(t('stale_not_saved'));
      return null;
    }
    setShowMissing(false);
    savedRows.current = outcome.save.subs ?? check.ready;
    return check.blank.length ? `${dt('saved')} ${dt('blank_left_out', { n: check.blank.length })}` : dt('saved');
  };
  // The group was deleted elsewhere: created again from the screen (a new group), or let go.
  const saveGone = async (check: RowCheck) => {
    setElsewhere('gone');
    const choice = await askGone(group?.name ?? '');
    if (choice === 'cancel') return setWarn(t('stale_not_saved'));
    if (choice === 'discard') return props.onDeleted();
    const g = await api<Group>('POST', '/api/routing-groups', { name: group?.name, description: group?.description ?? '', subs: check.ready });
    // A group created again is a new group: tasks that applied the deleted one do not follow.
    const tasks = await api<{ name: string; action: string; targetId: string }[]>('GET', '/api/scheduled-tasks').catch(() => []);
    const users = tasksUsingGroup(Array.isArray(tasks) ? tasks : [], props.id);
    carried.current = users.length
      ? `${st('gone_recreated')} ${st('group_recreated_tasks', { tasks: users.map((task) => dt('quoted', { name: task.name })).join(', ') })}`
      : st('gone_recreated');
    props.onRecreated(g.id);
  };
  const save = () =>
    run(async () => {
      const check = checkRows(subs);
      if (refuseIncomplete(check, 'not_saved')) return;
      const saved = await saveRows(check);
      if (saved === null) return;
      setMsg(saved);
      setDiff(null);
      await load();
      props.onChanged();
    });
  // The capture replaces every saved row: the user is told what goes and what comes first,
  // the rows on screen that are not saved included, and with no device known nothing is sent
  // (it would only empty the group). Saved rows of devices that were not read would be dropped
  // by the capture, which cannot see their subscriptions: the user decides, each answer saying
  // how many rows it stores, and kept rows go into the group with the capture.
  const capture = () =>
    run(async () => {
      const listed = await api<DanteDevice[]>('GET', '/api/dante/devices');
      const devices = Array.isArray(listed) ? listed : [];
      // The group as stored now, not as the table last showed it: the question counts and keeps
      // what the capture really replaces, and the capture is based on that version.
      const stored = await api<Group>('GET', `/api/routing-groups/${props.id}`);
      const saved = stored.subs ?? [];
      const plan = capturePlan(devices, saved.length);
      if (plan.kind === 'no-devices') {
        setWarn(dt('capture_no_devices'));
        return;
      }
      const unread = rowsOfUnreadDevices(saved, devices);
      const kept = unread.map((i) => saved[i]);
      const keeping = captureKeeping(kept, devices);
      const text = [dt('capture_confirm', { name: group?.name ?? '', going: counted(plan.going, 'savedRow'), coming: counted(plan.coming, 'currentSub') })];
      // Saved elsewhere since the table showed it: the question counts the stored rows, so it says
      // so and which rows; a table without changes shows the stored group before it asks.
      const base = storedSince.current ?? group;
      if (base && !sameRowSet(base.subs ?? [], saved)) {
        text.unshift(dt('capture_saved_elsewhere', { rows: counted(saved.length, 'row') }), ...savedSinceRows(base.subs ?? [], saved));
        if (!dirty) {
          show(stored);
          setElsewhere(null);
          await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
        }
      }
      if (unread.length)
        text.push(dt('capture_keep_unread', { names: unreadDeviceNames(saved, unread).join(', '), rows: unread.map((i) => rowName(i, saved[i])).join('; ') }));
      const unsaved = unsavedRows(group?.subs ?? [], subs);
      if (unsaved.length) text.push(dt('capture_drops_unsaved', { rows: unsaved.map((i) => rowName(i, subs[i])).join('; ') }));
      else if (dirty) text.push(dt('capture_drops_changes'));
      const answers = unread.length
        ? [
            { id: 'keep', label: dt('capture_and_keep', { rows: counted(keeping.length, 'row') }), primary: true },
            { id: 'drop', label: dt('capture_and_drop', { rows: counted(plan.coming, 'row') }) },
          ]
        : [{ id: 'drop', label: dt('capture'), primary: true }];
      const answer = await askQuestion({ title: dt('capture_title', { name: group?.name ?? '' }), text, answers });
      if (answer === null) {
        setMsg(dirty ? dt('capture_cancelled_kept') : dt('capture_cancelled'));
        return;
      }
      setDiff(null);
      try {
        if (answer === 'keep') {
          await api('PUT', `/api/routing-groups/${props.id}`, withVersion({ name: stored.name, description: stored.description, subs: keeping }, stored));
          setMsg(`${dt('captured', { subs: counted(keeping.length - kept.length, 'subscription') })} ${dt('capture_kept_unread', { rows: counted(kept.length, 'row') })}`);
          incompleteWarning(devices.filter((d) => !d.channelsLoaded).map((d) => d.name));
        } else {
          const r = await api<{ subCount: number; incomplete?: string[] }>('POST', pathWithVersion(`/api/routing-groups/${props.id}/capture`, stored));
          setMsg(dt('captured', { subs: counted(r.subCount, 'subscription') }));
          incompleteWarning(r.incomplete);
        }
      } catch (e) {
        const current = conflictCurrent(e) as Group | undefined;
        if (!current) throw e;
        return refusedMeanwhile(current, 'capture');
      }
      await load();
      props.onChanged();
    });
  const compare = () =>
    run(async () => {
      const d = await api<Diff>('GET', `/api/routing-groups/${props.id}/diff`);
      setDiff(d);
      incompleteWarning(d.incomplete);
    });
  // Apply sends the saved group: changes on screen are saved first, after a question that names
  // them, so nothing the user typed is left out without a word. A saved group that is not what
  // the table showed (another user saved it, or a merge brought their rows) is shown in the table
  // and asked about before anything goes to the devices.
  const apply = () =>
    run(async () => {
      let saved = '';
      let shown = group?.subs ?? [];
      if (dirty) {
        const check = checkRows(subs);
        if (refuseIncomplete(check, 'not_applied')) return;
        const unsaved = unsavedRows(group?.subs ?? [], subs);
        const which = unsaved.length ? unsaved.map((i) => rowName(i, subs[i])).join('; ') : dt('apply_changes_only');
        // One question per press: when another user saved the group since, the merge question
        // (which names the rows on screen) is it, and says that Apply follows; the rows it
        // merged are what is sent, not asked about again.
        const before = await api<Group>('GET', `/api/routing-groups/${props.id}`).catch(() => null);
        const base = storedSince.current ?? group;
        const savedElsewhere = !!before && !!base && versionOf(before) !== versionOf(base) && !sameRowSet(before.subs ?? [], base.subs ?? []);
        if (!savedElsewhere && !confirm(dt('apply_save_first', { rows: which }))) {
          setMsg(dt('apply_cancelled'));
          return;
        }
        const done = await saveRows(check, savedElsewhere ? dt('apply_after_merge') : undefined);
        if (done === null) return;
        saved = done;
        shown = savedRows.current;
        setDiff(null);
        props.onChanged();
      }
      let stored: Group;
      try {
        stored = await api<Group>('GET', `/api/routing-groups/${props.id}`);
      } catch (e) {
        if (isGone(e)) setElsewhere('gone');
        throw e;
      }
      // Apply sends the rows of the version the table shows; saved again since (while the
      // question was open, say), the service refuses it and the newer rows are shown and asked about.
      let r: { queued: number; removed: number } | null = null;
      while (!r) {
        show(stored);
        setElsewhere(null);
        if (!sameRowSet(shown, stored.subs ?? [])) {
          setDiff(null);
          // The table shows the saved group before the question stops the page.
          await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
          if (!confirm(applyQuestion(shown, stored.subs ?? []))) {
            setMsg(saved ? `${saved} ${st('apply_not_sent')}` : st('apply_not_sent'));
            return;
          }
        }
        try {
          r = await api<{ queued: number; removed: number }>('POST', `/api/routing-groups/${props.id}/apply`, withVersion({ mode }, stored));
        } catch (e) {
          const current = conflictCurrent(e) as Group | undefined;
          if (!current || versionOf(current) === versionOf(stored)) throw e;
          shown = stored.subs ?? [];
          stored = current;
        }
      }
      const applied = dt('applied', { subs: counted(r.queued, 'subscription'), removals: counted(r.removed, 'removal') });
      setMsg(saved ? `${saved} ${applied}` : applied);
      props.onApplied(r.queued + r.removed);
    });
  const remove = () =>
    run(async () => {
      // A task that applies the group would go on firing without effect, and the scheduler
      // logs nothing of it: the question names those tasks.
      const tasks = await api<{ name: string; action: string; targetId: string }[]>('GET', '/api/scheduled-tasks');
      const users = tasksUsingGroup(Array.isArray(tasks) ? tasks : [], props.id);
      let question = dt('confirm_delete', { name: group?.name ?? '' });
      if (users.length) question += `\n\n${dt('delete_used_by_tasks', { tasks: users.map((task) => dt('quoted', { name: task.name })).join(', ') })}`;
      if (!confirm(question)) return;
      try {
        await api('DELETE', pathWithVersion(`/api/routing-groups/${props.id}`, storedSince.current ?? group));
      } catch (e) {
        const current = conflictCurrent(e) as Group | undefined;
        if (!current) throw e;
        // Saved elsewhere since the table showed it: deleted only when asked again.
        return refusedMeanwhile(current, 'delete');
      }
      props.onDeleted();
    });

  // Compare asks the service about the saved group; while the screen holds changes that are not
  // saved, the result says that they are not in it and which they are.
  const diffCaption = (): string => {
    if (!dirty) return dt('diff_of_saved');
    const saved = group?.subs ?? [];
    const changed = unsavedRows(saved, subs).map((i) => rowName(i, subs[i]));
    const removed = removedRows(saved, subs).map((i) => rowText(saved[i]));
    if (removed.length) changed.push(dt('removed_rows', { rows: removed.join('; ') }));
    return dt('diff_of_saved_not_screen', { rows: changed.length ? changed.join('; ') : dt('apply_changes_only') });
  };

  // "Add row" takes the keyboard into the new row's first field.
  const table = useRef<HTMLTableElement>(null);
  const rowAdded = useRef(false);
  useEffect(() => {
    if (!rowAdded.current) return;
    rowAdded.current = false;
    table.current?.querySelector<HTMLInputElement>('tbody tr:last-child input')?.focus();
  }, [subs.length]);
  // Edit takes the keyboard to the editor it opened: its heading, then "Add row" one Tab on,
  // however many rows the table holds.
  const heading = useRef<HTMLHeadingElement>(null);
  const headed = useRef('');
  useEffect(() => {
    if (!group || headed.current === props.id) return;
    headed.current = props.id;
    heading.current?.focus();
  }, [group, props.id]);
  const addRow = () => {
    rowAdded.current = true;
    setSubs((list) => [...list, { kind: 'dante', rxDevice: '', rxChannel: '', txDevice: '', txChannel: '' }]);
  };

  const setField = (i: number, field: Field, value: string) =>
    setSubs((list) => list.map((s, j) => (j === i ? { ...s, [field]: value } : s)));

  if (!group) return <Notice kind="error" text={err} />;
  const marks = showMissing ? rowMarks(subs) : [];
  return (
    <div class="card" style="max-width: none" data-testid="group-editor" data-group={group.name}>
      <h2 ref={heading} tabIndex={-1} data-testid="group-editor-heading">
        {group.name}
      </h2>
      {group.description ? <p class="muted">{group.description}</p> : null}
      <ReadOnlyNote />
      {elsewhere ? (
        <Notice
          kind={elsewhere === 'shown' ? 'info' : 'warn'}
          text={st(elsewhere === 'shown' ? (elsewhereOwn ? 'group_changed_shown_own_tab' : 'group_changed_shown') : elsewhere === 'kept' ? (elsewhereOwn ? 'group_changed_kept_own_tab' : 'group_changed_kept') : 'gone_notice')}
          testId="group-elsewhere"
        />
      ) : null}
      <div class="row-actions">
        <h3>{dt('subs')}</h3>
        <button onClick={addRow} data-testid="group-add-row">
          {dt('add_row')}
        </button>
      </div>
      <div class="table-wrap">
        <table
          class="table stack"
          ref={(el) => {
            table.current = el;
            labelColumns(el);
          }}
          data-testid="group-subs"
        >
          <thead>
            <tr>
              {FIELDS.map((f) => (
                <th key={f}>{dt(FIELD_LABEL[f])}</th>
              ))}
              <th />
            </tr>
          </thead>
          <tbody>
            {subs.map((s, i) => {
              const missing = marks[i] ?? [];
              return (
                <tr key={i} data-missing={missing.join(' ') || undefined}>
                  {FIELDS.map((f) => (
                    <td key={f} class={missing.includes(f) ? 'field-invalid' : undefined}>
                      <input
                        aria-label={`${dt(FIELD_LABEL[f])}, ${dt('row', { n: i + 1 })}`}
                        aria-invalid={missing.includes(f) ? 'true' : undefined}
                        placeholder={missing.includes(f) ? dt('required') : undefined}
                        data-field={f}
                        value={s[f] ?? ''}
                        onInput={(e) => setField(i, f, (e.target as HTMLInputElement).value)}
                      />
                    </td>
                  ))}
                  <td class="actions">
                    <button onClick={() => setSubs((list) => list.filter((_, j) => j !== i))}>{dt('remove')}</button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      <div class="row-actions">
        <button class="primary" data-testid="group-save" onClick={save}>
          {dt('save')}
        </button>
        <button data-testid="group-capture" onClick={capture}>
          {dt('capture')}
        </button>
        <button data-testid="group-diff" onClick={compare}>
          {dt('diff')}
        </button>
        <label>
          {dt('mode')}{' '}
          <select data-testid="group-mode" value={mode} onChange={(e) => setMode((e.target as HTMLSelectElement).value)}>
            <option value="strict">{dt('strict')}</option>
            <option value="merge">{dt('merge')}</option>
          </select>
        </label>
        <button class="primary" data-testid="group-apply" onClick={apply}>
          {dt('apply')}
        </button>
        <span class="spacer" />
        <button class="danger" onClick={remove}>
          {dt('delete')}
        </button>
      </div>
      {/* Save, Capture, Apply and Delete sit below the rows: their answers stand right under them. */}
      <Answer kind="error" text={err} testId="group-error" />
      <Answer kind="warn" text={warn} testId="group-warning" />
      <Answer kind="ok" text={msg} testId="group-message" />
      {diff ? <Notice kind={dirty ? 'warn' : 'info'} text={diffCaption()} testId="diff-caption" /> : null}
      {diff ? (
        <div class="grid3" data-testid="group-diff-result">
          <SubList title={dt('to_add')} subs={diff.toAdd} testId="diff-add" />
          <SubList title={dt('to_remove')} subs={diff.toRemove} testId="diff-remove" />
          <SubList title={dt('unchanged')} subs={diff.unchanged} testId="diff-unchanged" />
        </div>
      ) : null}
    </div>
  );
}

export function RoutingGroupsScreen() {
  const [groups, setGroups] = useState<Group[]>([]);
  const [selected, setSelected] = useState<string | null>(null);
  const [name, setName] = useState('');
  const [description, setDescription] = useState('');
  const [capture, setCapture] = useState(false);
  const [err, setErr] = useState<string | null>(null);
  // From Apply until the outcomes of its commands are in (they take seconds each).
  const [wait, setWait] = useState<{ w: OutcomeWait } | null>(null);
  useEffect(
    () =>
      live.onType('tolvareen.dante.result', (msg) => {
        const r = parseDanteResult(msg?.payload);
        setWait((cur) => {
          if (!cur || !r) return cur;
          cur.w.note(r);
          return cur.w.remaining > 0 ? { w: cur.w } : null;
        });
      }),
    [],
  );

  const load = async () => {
    try {
      const list = await api<Group[]>('GET', '/api/routing-groups');
      setGroups(Array.isArray(list) ? list : []);
      setErr(null);
    } catch (e) {
      setErr(errorText(e));
    }
  };
  useEffect(() => {
    load();
  }, []);

  const create = async () => {
    if (!name.trim()) return setErr(dt('name_required'));
    if (!mayLeave()) return;
    try {
      const g = await api<Group>('POST', '/api/routing-groups', { name: name.trim(), description, captureFromCurrent: capture });
      setName('');
      setDescription('');
      await load();
      setSelected(g.id);
    } catch (e) {
      setErr(errorText(e));
    }
  };

  return (
    <section class="screen">
      <div class="screen-head">
        <h1>{t('nav_routing')}</h1>
      </div>
      <Notice kind="error" text={err} />
      <div class="card">
        <h2>{dt('new_group')}</h2>
        <ReadOnlyNote />
        <div class="row-actions">
          <input data-testid="group-name" placeholder={dt('name')} aria-label={dt('name')} value={name} onInput={(e) => setName((e.target as HTMLInputElement).value)} />
          <input
            placeholder={dt('description')}
            aria-label={dt('description')}
            value={description}
            onInput={(e) => setDescription((e.target as HTMLInputElement).value)}
          />
          <label>
            <input type="checkbox" data-testid="group-capture-now" checked={capture} onChange={(e) => setCapture((e.target as HTMLInputElement).checked)} />{' '}
            {dt('capture_now')}
          </label>
          <button class="primary" data-testid="group-create" onClick={create}>
            {dt('create')}
          </button>
        </div>
        {groups.some((g) => g.name === name.trim()) ? <Notice kind="warn" text={t('group_name_taken')} testId="group-name-taken" /> : null}
      </div>
      <div class="card" style="max-width: none">
        <h2>{dt('groups')}</h2>
        {groups.length === 0 ? <p class="muted">{dt('groups_empty')}</p> : null}
        {/* The list carries no subscriptions (nor their count): the editor of a group shows them. */}
        <table class="table stack" ref={labelColumns} data-testid="groups">
          <tbody>
            {groups.map((g) => (
              <tr key={g.id} data-group={g.name} class={g.id === selected ? 'selected' : ''}>
                <td>
                  <strong>{g.name}</strong>
                  {g.description ? <div class="small muted">{g.description}</div> : null}
                </td>
                <td class="actions">
                  <button onClick={() => g.id !== selected && mayLeave() && setSelected(g.id)}>{dt('edit')}</button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {selected ? (
        <GroupEditor
          id={selected}
          onChanged={load}
          onDeleted={() => {
            setSelected(null);
            load();
          }}
          onRecreated={(id) => {
            setSelected(id);
            load();
          }}
          onApplied={(n) => setWait(n > 0 ? { w: new OutcomeWait(n) } : null)}
        />
      ) : null}
      <DanteResults pending={wait ? dt('apply_pending', { n: wait.w.remaining }) : null} />
    </section>
  );
}
