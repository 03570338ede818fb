import { useEffect, useState } from 'preact/hooks';
import { oneAtATime } from '../logic/oneAtATime';
import { inBackground } from '../waiting';
import { api, errorText, serviceText } from '../api';
import { getLang, t, type Key } from '../i18n';
import { formatTime } from '../logic/datapoints';
import { cronError, describeCron } from '../logic/cron';
import { conflictCurrent, pathWithVersion } from '../logic/versions';
import { browserOffset, browserTime, serviceTime, serviceTimeAt, type ServiceClock } from '../logic/serviceTime';
import { actionCarriedOut, cronBlocksSave, groupApplyStrict, groupLabels, missingTaskFields, neverFiresReason, taskRefusal, taskTargetGone, type TaskWords } from '../logic/taskForm';
import { navigate } from '../hooks';
import { Field, Notice, labelColumns } from '../components/ui';
import { ReadOnlyNote } from '../components/ReadOnlyNote';
import { Answer } from '../components/Answer';
import { Dialog, useDialogDirty } from '../components/Dialog';
import { formChanged } from '../logic/dirty';
import { dt } from './danteTexts';
import { saveTask, type TaskFields } from './taskSave';
import { useRereadWhileVisible } from '../reread';
import { st } from '../components/staleTexts';

interface Task extends TaskFields {
  lastTriggered: number;
  createdAt: number;
  updatedAt: number;
  neverFires?: string; // the service's reason when the cron never fires
}

interface Group {
  id: string;
  name: string;
  description?: string;
}

// The actions in words; an action the app does not know stays as the service names it.
const ACTION_WORDS: Record<string, Key> = { 'routing-group': 'task_action_routing_group', 'rule-destination': 'task_action_rule_destination' };
const actionWords = (action: string): string => (ACTION_WORDS[action] ? t(ACTION_WORDS[action]) : action);

const EMPTY: Task = { id: '', name: '', enabled: true, logEnabled: false, cron: '0 6 * * 1-5', action: 'routing-group', targetId: '', payload: '', lastTriggered: 0, createdAt: 0, updatedAt: 0 };

interface NextRuns {
  zone?: string;
  next?: string[];
}

// The next firings as the service computes them, on its own clock (its zone and daylight saving
// time included), labelled with its zone; where this browser's clock differs, the same instant on
// it follows. Asked once typing pauses; an answer for an expression no longer in the field is dropped.
export function CronPreview(props: { cron: string }) {
  const lang = getLang();
  const [runs, setRuns] = useState<{ cron: string; zone: string; next: string[] } | { cron: string; error: string } | null>(null);
  useEffect(() => {
    let current = true;
    const cron = props.cron;
    if (cronError(cron, lang)) {
      setRuns(null);
      return;
    }
    const timer = window.setTimeout(() => {
      // A preview beside the field: nobody waits for it as for an answer.
      inBackground(() => api<NextRuns>('GET', `/api/scheduled-tasks/next?cron=${encodeURIComponent(cron)}&count=5`))
        .then((r) => current && setRuns({ cron, zone: r?.zone ?? '', next: Array.isArray(r?.next) ? r.next : [] }))
        .catch((e) => current && setRuns({ cron, error: errorText(e) }));
    }, 300);
    return () => {
      current = false;
      window.clearTimeout(timer);
    };
  }, [props.cron]);
  const shown = runs && runs.cron === props.cron ? runs : null;
  const times = shown && 'next' in shown ? shown.next.map((iso) => ({ iso, t: serviceTime(iso, lang) })) : [];
  return (
    <div class="cron-preview" data-testid="cron-preview">
      <p>{describeCron(props.cron, lang)}</p>
      {cronError(props.cron, lang) ? (
        <p class="muted">{t('cron_never')}</p>
      ) : !shown ? (
        <p class="muted small">{t('loading')}</p>
      ) : 'error' in shown ? (
        <p class="muted small" data-testid="cron-preview-error">
          {t('next_runs_unknown')}: {shown.error}
        </p>
      ) : times.length ? (
        <>
          <p class="muted small" data-testid="cron-preview-zone" data-zone={shown.zone}>
            {t('next_runs')} ({t('cron_service_time').replace('{zone}', () => shown.zone || '?')}):
          </p>
          <ul>
            {times.map(({ iso, t: st }) => (
              <li key={iso} data-at={st?.at} data-iso={iso}>
                {st ? (
                  <>
                    {st.wall} <span class="muted small">(UTC{st.offset})</span>
                    {browserOffset(st.at) !== st.offset ? (
                      <span class="muted small" data-testid="cron-browser-time">
                        {' '}
                        – {t('cron_in_browser').replace('{time}', () => browserTime(st.at, lang))}
                      </span>
                    ) : null}
                  </>
                ) : (
                  iso
                )}
              </li>
            ))}
          </ul>
        </>
      ) : (
        <p class="muted">{t('cron_none_soon')}</p>
      )}
    </div>
  );
}

// groups: null while the group list could not be read.
// gone: the task is no longer in the list another read brought (deleted elsewhere).
function TaskForm(props: { task: Task; groups: Group[] | null; gone: boolean; onDone: () => void; onCancel: () => void }) {
  const groups = props.groups ?? [];
  const labels = groupLabels(groups);
  const [d, setD] = useState<Task>(props.task);
  const [opened, setOpened] = useState(props.task);
  const [note, setNote] = useState<string | null>(null);
  const close = useDialogDirty(formChanged(opened, d), props.onCancel);
  const [err, setErr] = useState<string | null>(null);
  const up = (p: Partial<Task>) => {
    setD({ ...d, ...p });
    setMissing({});
  };
  const [missing, setMissing] = useState<Record<string, string>>({});
  const lang = getLang();
  const cronProblem = cronError(d.cron, lang);
  const cronBlocks = cronBlocksSave(d.cron, opened, cronProblem);
  const words = taskWords();
  // The service's own words of the refusal shown, which say the field it is about.
  const [errService, setErrService] = useState('');
  const placed = taskRefusal(err, d, words, errService);
  const fe: Record<string, string | undefined> = { ...placed.fields, ...missing };
  if (!fe.targetId && taskTargetGone(d, props.groups)) fe.targetId = t('task_group_gone_text');
  const noGroups = d.action === 'routing-group' && props.groups !== null && props.groups.length === 0;
  const submit = async (e: Event) => {
    e.preventDefault();
    setErr(null);
    setErrService('');
    if (cronBlocks) return;
    // Said here, before the service would refuse it.
    const empty = missingTaskFields(d, words) as Record<string, string>;
    setMissing(empty);
    if (Object.keys(empty).length) return;
    setNote(null);
    try {
      // A group deleted since the list was read is not stored as the target: the task would
      // apply nothing. The form stays open and says so under the target.
      if (d.action === 'routing-group') {
        const now = await api<Group[]>('GET', '/api/routing-groups').catch(() => null);
        if (Array.isArray(now) && taskTargetGone(d, now)) return setMissing({ targetId: t('task_group_gone_not_saved') });
      }
      // Another user's save since the form opened the task is not undone without a question.
      const outcome = await saveTask(opened, d, (id) => groups.find((g) => g.id === id)?.name ?? id);
      if ('theirs' in outcome) {
        setD(outcome.theirs);
        setOpened(outcome.theirs);
        return setNote(t('stale_took_theirs'));
      }
      if ('cancelled' in outcome) return setErr(t('stale_not_saved'));
      props.onDone();
    } catch (ex) {
      setErr(errorText(ex));
      setErrService(serviceText(ex));
    }
  };
  return (
    <form class="form" onSubmit={submit} data-testid="task-form">
      <ReadOnlyNote />
      <Field label={t('name')} error={fe.name}>
        <input name="name" value={d.name} onInput={(e) => up({ name: e.currentTarget.value })} />
      </Field>
      <Field label={t('cron')} hint={t('cron_fields_hint')} error={cronProblem ?? fe.cron}>
        <input name="cron" class="mono" value={d.cron} onInput={(e) => up({ cron: e.currentTarget.value })} />
      </Field>
      <CronPreview cron={d.cron} />
      <div class="grid2">
        <Field label={t('action')} error={fe.action}>
          <select name="action" value={d.action} onChange={(e) => up({ action: e.currentTarget.value })}>
            <option value="routing-group">{actionWords('routing-group')}</option>
            <option value="rule-destination">{actionWords('rule-destination')}</option>
          </select>
        </Field>
        <Field label={t('target')} error={fe.targetId}>
          {d.action === 'routing-group' ? (
            <select name="targetId" value={d.targetId} disabled={noGroups && !d.targetId} onChange={(e) => up({ targetId: e.currentTarget.value })}>
              <option value="">{noGroups ? t('task_no_groups_option') : '—'}</option>
              {groups.map((g) => (
                <option key={g.id} value={g.id}>
                  {labels.get(g.id)}
                </option>
              ))}
              {d.targetId && !groups.some((g) => g.id === d.targetId) ? (
                <option value={d.targetId}>{taskTargetGone(d, props.groups) ? t('task_group_gone_option') : d.targetId}</option>
              ) : null}
            </select>
          ) : (
            <input name="targetId" value={d.targetId} onInput={(e) => up({ targetId: e.currentTarget.value })} />
          )}
        </Field>
      </div>
      {noGroups ? (
        <p class="notice notice-info" data-testid="task-no-groups">
          {t('task_no_groups')}{' '}
          <a
            href="/routing-groups"
            onClick={(e) => {
              e.preventDefault();
              navigate('/routing-groups');
            }}
          >
            {t('nav_routing')}
          </a>
        </p>
      ) : null}
      {!actionCarriedOut(d.action) ? <Notice kind="warn" testId="task-not-carried-out" text={t('task_action_not_carried_out')} /> : null}
      {d.action === 'routing-group' ? (
        // The same two modes, named the same, as Apply in the routing-group editor. Any payload
        // other than empty or "strict" only adds; a stored one is kept unless the mode is changed.
        <Field label={dt('mode')}>
          <select
            name="payload"
            value={groupApplyStrict(d.payload) ? 'strict' : 'merge'}
            onChange={(e) => up({ payload: e.currentTarget.value === 'strict' ? 'strict' : groupApplyStrict(d.payload) ? 'merge' : d.payload })}
          >
            <option value="strict">{dt('strict')}</option>
            <option value="merge">{dt('merge')}</option>
          </select>
        </Field>
      ) : (
        <Field label={t('payload')}>
          <input name="payload" value={d.payload} onInput={(e) => up({ payload: e.currentTarget.value })} />
        </Field>
      )}
      <div class="checks">
        <label class="check">
          <input type="checkbox" checked={d.enabled} onChange={(e) => up({ enabled: e.currentTarget.checked })} />
          {t('enabled')}
        </label>
        <label class="check">
          <input type="checkbox" checked={d.logEnabled} onChange={(e) => up({ logEnabled: e.currentTarget.checked })} />
          {t('log_flag')}
        </label>
      </div>
      <Answer kind="error" text={placed.form} />
      <Answer kind="info" text={note} />
      {props.gone ? <Notice kind="warn" text={st('gone_notice')} testId="task-gone" /> : null}
      <div class="row-actions">
        <button type="submit" class="primary" disabled={cronBlocks} data-testid="task-save">{t('save')}</button>
        <button type="button" onClick={close}>{t('cancel')}</button>
      </div>
    </form>
  );
}

function taskWords(): TaskWords {
  return {
    name: t('task_need_name'),
    cron: t('task_need_cron'),
    group: t('task_need_group'),
    target: t('task_need_target'),
    notFound: t('task_not_found'),
    notSaved: t('task_not_saved'),
  };
}

// When a task last fired, on the service's clock like its cron, with the offset; where this
// browser's clock differs, the same instant on it follows. Without the service's clock (not read
// yet), on this browser's.
function LastTriggered(props: { seconds: number; clock: ServiceClock | null; lang: 'de' | 'en' }) {
  const st = props.clock ? serviceTimeAt(props.seconds, props.clock, props.lang) : null;
  if (!st) return <>{formatTime(props.seconds, props.lang)}</>;
  return (
    <>
      {st.wall} <span class="muted small">(UTC{st.offset})</span>
      {browserOffset(st.at) !== st.offset ? (
        <span class="muted small" data-testid="task-last-triggered-browser">
          {' '}
          – {t('cron_in_browser').replace('{time}', () => browserTime(st.at, props.lang))}
        </span>
      ) : null}
    </>
  );
}

export function ScheduleScreen() {
  const [tasks, setTasks] = useState<Task[]>([]);
  // null while the group list could not be read: no task is then called one without a group.
  const [groups, setGroups] = useState<Group[] | null>(null);
  // A failed read and a failed delete apart: the next read, a few seconds on, clears only its own.
  const [readErr, setReadErr] = useState<string | null>(null);
  const [err, setErr] = useState<string | null>(null);
  const [form, setForm] = useState<Task | null>(null);
  // The service's clock: "Last triggered" is told in its time, beside the cron it fired by.
  const [clock, setClock] = useState<ServiceClock | null>(null);
  const [load] = useState(() =>
    oneAtATime(async () => {
      const [list, g, time] = await Promise.allSettled([
        api<Task[]>('GET', '/api/scheduled-tasks'),
        api<Group[]>('GET', '/api/routing-groups'),
        api<ServiceClock>('GET', '/api/time'),
      ]);
      if (time.status === 'fulfilled' && time.value && typeof time.value.offsetSeconds === 'number')
        setClock({ zone: String(time.value.zone ?? ''), offsetSeconds: time.value.offsetSeconds });
      if (list.status === 'fulfilled') {
        setTasks(Array.isArray(list.value) ? list.value : []);
        setReadErr(null);
      } else setReadErr(errorText(list.reason));
      setGroups(g.status === 'fulfilled' && Array.isArray(g.value) ? g.value : null);
    }),
  );
  // The scheduler records each firing in the service's database and sends no message of it, so
  // the list is read again every few seconds while the screen is in view: "Last triggered" and a
  // group deleted elsewhere show without a reload.
  useEffect(() => {
    void load();
  }, []);
  useRereadWhileVisible(load);
  const remove = async (task: Task) => {
    if (!confirm(t('confirm_delete_task').replace('{name}', () => task.name))) return;
    setErr(null);
    try {
      await api('DELETE', pathWithVersion(`/api/scheduled-tasks/${encodeURIComponent(task.id)}`, task));
    } catch (e) {
      setErr(conflictCurrent(e) ? st('delete_changed_meanwhile') : errorText(e));
    }
    void load();
  };
  const lang = getLang();
  const labels = groupLabels(groups ?? []);
  const groupName = (id: string) => labels.get(id) ?? id;
  return (
    <section class="screen">
      <div class="screen-head">
        <h1>{t('nav_schedule')}</h1>
        <span class="spacer" />
        <button class="primary" data-testid="task-new" onClick={() => setForm({ ...EMPTY })}>{t('task_new')}</button>
      </div>
      {/* A service out of reach fails the Save and the read after it alike: said once. */}
      <Notice kind="error" text={readErr !== err ? readErr : null} />
      <Answer kind="error" text={err} />
      <div class="table-wrap">
      <table class="table stack" ref={labelColumns}>
        <thead>
          <tr>
            <th>{t('name')}</th>
            <th>{t('cron')}</th>
            <th>{t('action')}</th>
            <th>{t('target')}</th>
            <th>{t('enabled')}</th>
            <th data-testid="task-last-triggered-head">
              {t('last_triggered')}
              {clock ? <span class="muted small"> ({t('cron_service_time').replace('{zone}', () => clock.zone || '?')})</span> : null}
            </th>
            <th />
          </tr>
        </thead>
        <tbody>
          {tasks.map((task) => (
            <tr key={task.id} data-task={task.name}>
              <td>{task.name}</td>
              <td class="mono" title={describeCron(task.cron, lang)}>
                {task.cron}
                {neverFiresReason(task, lang) ? (
                  <div class="small" data-testid="task-never-fires">
                    <span class="badge badge-warn">{t('task_never_fires')}</span> {neverFiresReason(task, lang)}
                  </div>
                ) : null}
              </td>
              <td>
                {actionWords(task.action)}
                {!actionCarriedOut(task.action) ? (
                  <>
                    {' '}
                    <span class="badge badge-warn" title={t('task_action_not_carried_out')} data-testid="task-not-carried-out-mark">
                      {t('task_not_carried_out')}
                    </span>
                  </>
                ) : null}
              </td>
              {taskTargetGone(task, groups) ? (
                <td title={task.targetId}>
                  {/* Its own block beside the column's label where the rows stack on a phone. */}
                  <div class="small" style="display: flow-root" data-testid="task-target-gone">
                    <span class="badge badge-warn">{t('task_group_gone')}</span> {t('task_group_gone_text')}
                  </div>
                </td>
              ) : (
                <td>{task.action === 'routing-group' ? groupName(task.targetId) : task.targetId}</td>
              )}
              <td>{task.enabled ? '✓' : '–'}</td>
              <td class="small" data-testid="task-last-triggered" data-at={task.lastTriggered}>
                <LastTriggered seconds={task.lastTriggered} clock={clock} lang={lang} />
              </td>
              <td class="actions">
                <button class="btn-small" onClick={() => setForm({ ...task })} aria-label={`${t('edit')} ${task.name}`}>{t('edit')}</button>
                <button class="btn-small danger" onClick={() => remove(task)} aria-label={`${t('delete')} ${task.name}`}>{t('delete')}</button>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      </div>
      {tasks.length === 0 ? <p class="muted">{t('tasks_none')}</p> : null}
      {form ? (
        <Dialog title={form.id ? `${t('edit')}: ${form.name}` : t('task_new')} onClose={() => setForm(null)} wide>
          <TaskForm task={form} groups={groups} gone={!!form.id && !tasks.some((x) => x.id === form.id)} onCancel={() => setForm(null)} onDone={() => { setForm(null); void load(); }} />
        </Dialog>
      ) : null}
    </section>
  );
}
