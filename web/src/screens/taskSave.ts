// A task's Save: another user's save since the form opened it is asked about field by field, and
// a task deleted elsewhere is created again or let go, as the user chooses.
import { api } from '../api';
import { askGone, checkStale, saveAsked } from '../components/StaleSave';
import { withVersion } from '../logic/versions';
import { t, type Key } from '../i18n';
import { isGone } from '../reread';

export interface TaskFields {
  id: string;
  name: string;
  enabled: boolean;
  logEnabled: boolean;
  cron: string;
  action: string;
  targetId: string;
  payload: string;
}

const FIELDS = ['name', 'cron', 'action', 'targetId', 'payload', 'enabled', 'logEnabled'] as const;
type Field = (typeof FIELDS)[number];
const LABELS: Record<Field, Key> = { name: 'name', cron: 'cron', action: 'action', targetId: 'target', payload: 'payload', enabled: 'enabled', logEnabled: 'log_flag' };

export type TaskSaved<T> = { saved: true } | { theirs: T } | { cancelled: true } | { discarded: true };

const body = (d: TaskFields) => ({ name: d.name, cron: d.cron, enabled: d.enabled, logEnabled: d.logEnabled, action: d.action, targetId: d.targetId, payload: d.payload });

// `groupName` names a routing group in the comparison as the form's select does.
export async function saveTask<T extends TaskFields>(opened: T, form: T, groupName: (id: string) => string): Promise<TaskSaved<T>> {
  if (!form.id) {
    await api('POST', '/api/scheduled-tasks', body(form));
    return { saved: true };
  }
  const path = `/api/scheduled-tasks/${encodeURIComponent(form.id)}`;
  // Deleted elsewhere (found so before the write, or by it): created again or let go.
  const gone = async (): Promise<TaskSaved<T>> => {
    const choice = await askGone(opened.name);
    if (choice === 'discard') return { discarded: true };
    if (choice === 'cancel') return { cancelled: true };
    await api('POST', '/api/scheduled-tasks', body(form));
    return { saved: true };
  };
  const read = async (): Promise<T> => ({ ...opened, ...(await api<T>('GET', path)) });
  try {
    const outcome = await saveAsked<T>({
      stored: await read(),
      reread: read,
      ask: (now, again) =>
        checkStale<T>({
          again,
          what: opened.name,
          opened,
          stored: now,
          form,
          fields: [...FIELDS],
          label: (f) => t(LABELS[f as Field]),
          show: (f, v) => (typeof v === 'boolean' ? (v ? '✓' : '✗') : f === 'targetId' && now.action === 'routing-group' ? groupName(String(v)) : String(v ?? '')),
        }),
      write: (next, basedOn) => api('PUT', path, withVersion(body(next), basedOn)),
      current: (c) => ({ ...opened, ...(c as T) }),
    });
    if ('theirs' in outcome) return { theirs: outcome.theirs };
    if ('cancelled' in outcome) return outcome;
    return { saved: true };
  } catch (e) {
    if (isGone(e)) return gone();
    throw e;
  }
}
