// What the task form says before it saves and how it words the service's refusals: the
// fields a task needs, and the one action this version stores but does not carry out.
import type { PlacedError } from './fieldErrors';
import { cronError } from './cron';
import type { Lang } from '../i18n';

export type TaskField = 'name' | 'cron' | 'targetId';

export interface TaskDraft {
  name: string;
  cron: string;
  action: string;
  targetId: string;
}

export interface TaskWords {
  name: string; // a name is missing
  cron: string; // a schedule is missing
  group: string; // no routing group chosen
  target: string; // no target given (other actions)
  notFound: string; // the task is gone
  notSaved: string; // the service could not store it
}

// The scheduler logs that this action is not implemented and does nothing else.
export function actionCarriedOut(action: string): boolean {
  return action !== 'rule-destination';
}

// The needed fields left empty, with the form's words for each.
export function missingTaskFields(d: TaskDraft, words: TaskWords): Partial<Record<TaskField, string>> {
  const out: Partial<Record<TaskField, string>> = {};
  if (!d.name.trim()) out.name = words.name;
  if (!d.cron.trim()) out.cron = words.cron;
  if (!d.targetId.trim()) out.targetId = d.action === 'routing-group' ? words.group : words.target;
  return out;
}

// The service's refusal in the words of the form; a text it does not know stays as it is.
// `service`: the service's own words, when `message` is the app's words for them.
export function taskRefusal(message: string | null, d: TaskDraft, words: TaskWords, service: string = message ?? ''): PlacedError {
  if (!message) return { fields: {}, form: null };
  const said = service || message;
  if (said === 'name/cron/targetId required') {
    const fields = missingTaskFields(d, words) as Record<string, string>;
    if (Object.keys(fields).length) return { fields, form: null };
    return { fields: {}, form: [words.name, words.cron, words.group].join(' ') };
  }
  if (said === 'task not found') return { fields: {}, form: words.notFound };
  if (said === 'save failed') return { fields: {}, form: words.notSaved };
  return { fields: {}, form: message };
}

// The form refuses a cron that never fires, as the service does, except the cron the task is
// stored with: a task taken back from an older backup can still be renamed or switched off.
export function cronBlocksSave(cron: string, stored: { id: string; cron: string }, problem: string | null): boolean {
  return problem !== null && !(stored.id !== '' && cron === stored.cron);
}

// Why a listed task never fires, in the app's words; null when it fires. The service marks such a
// task with the reason in "neverFires" (only an import of an older backup stores one).
export function neverFiresReason(task: { cron: string; neverFires?: string }, lang: Lang): string | null {
  if (!task.neverFires) return null;
  return cronError(task.cron, lang) ?? task.neverFires;
}

// A routing-group task applies strictly with an empty payload or exactly "strict"; any other
// payload only adds.
export function groupApplyStrict(payload: string): boolean {
  return payload === '' || payload === 'strict';
}

// The tasks that apply a routing group: deleting the group leaves them firing without effect.
export function tasksUsingGroup<T extends { action: string; targetId: string }>(tasks: T[], groupId: string): T[] {
  return tasks.filter((task) => task.action === 'routing-group' && task.targetId === groupId);
}

// A routing-group task whose group no longer exists: every firing does nothing, and the
// scheduler logs nothing of it. Only told when the group list was read (null: not known).
export function taskTargetGone(task: { action: string; targetId: string }, groups: { id: string }[] | null): boolean {
  return groups !== null && task.action === 'routing-group' && task.targetId !== '' && !groups.some((g) => g.id === task.targetId);
}

// What lists and selects call each routing group: its name, and where another group has the same
// name, its description (else the start of its id) beside it, so the two can be told apart.
export function groupLabels(groups: { id: string; name: string; description?: string }[]): Map<string, string> {
  const count = new Map<string, number>();
  for (const g of groups) count.set(g.name, (count.get(g.name) ?? 0) + 1);
  return new Map(groups.map((g) => [g.id, (count.get(g.name) ?? 0) > 1 ? `${g.name} (${g.description?.trim() || g.id.slice(0, 8)})` : g.name]));
}
