// A routing group's rows saved by another user while this one had the group open: the question a
// Save asks, and what an Apply says when the saved group is not the one the table showed.
import { checkStale, type StaleOutcome } from '../components/StaleSave';
import { st } from '../components/staleTexts';
import { mergeRows, receiveName, type RowMerge, type Rows } from '../logic/rowMerge';
import type { GroupRow } from '../logic/groupRows';

// "Stage-Box:in3 ⇦ Desk:out3".
export function rowText(r: GroupRow): string {
  const tx = r.txDevice || r.txChannel ? ` ⇦ ${r.txDevice}:${r.txChannel}` : '';
  return `${r.rxDevice}:${r.rxChannel}${tx}`;
}

const names = (keys: string[], rows: Rows): string => keys.map((k) => (rows[k] ? rowText(rows[k]!) : receiveName(k))).join('; ');

// One sentence for each thing "Keep mine" does to the rows.
function mergeNote(m: RowMerge): string[] {
  const lines: string[] = [];
  if (m.theirsAdded.length) lines.push(st('rows_their_added', { rows: names(m.theirsAdded, m.stored) }));
  if (m.theirsRemoved.length) lines.push(st('rows_their_removed', { rows: names(m.theirsRemoved, m.opened) }));
  if (m.theirsChanged.length) lines.push(st('rows_their_changed', { rows: names(m.theirsChanged, m.stored) }));
  if (m.mineRemoved.length) lines.push(st('rows_mine_removed', { rows: names(m.mineRemoved, m.opened) }));
  if (m.both.length) lines.push(st('rows_both_changed', { rows: m.both.map(receiveName).join('; ') }));
  lines.push(st('rows_theirs_all'));
  return lines;
}

// Asked only when someone else saved the group since it was opened; "Keep mine" stores the rows
// merged, "Take theirs" the group as saved now.
// `then`: what follows the answer, said with the question (an Apply's sending).
export async function askRowMerge(what: string, opened: GroupRow[], stored: GroupRow[], screen: GroupRow[], again = false, then?: string): Promise<StaleOutcome<GroupRow[]>> {
  const m = mergeRows(opened, stored, screen);
  if (!m.othersChanged) return { save: m.rows };
  const outcome = await checkStale<Rows>({
    again,
    what,
    opened: m.opened,
    stored: m.stored,
    form: m.mine,
    fields: m.keys,
    label: (k) => receiveName(String(k)),
    show: (_k, r) => (!r ? st('row_absent') : r.txDevice || r.txChannel ? `⇦ ${r.txDevice}:${r.txChannel}` : `⇦ ${st('row_no_sender')}`),
    note: then ? [...mergeNote(m), then] : mergeNote(m),
  });
  if ('save' in outcome) return { save: m.rows };
  if ('theirs' in outcome) return { theirs: stored };
  return outcome;
}

// What an Apply says before it sends a saved group that differs from what the table showed.
export function applyQuestion(shown: GroupRow[], saved: GroupRow[]): string {
  return [st('apply_saved_differs', { n: saved.length }), ...savedSinceRows(shown, saved), st('apply_now')].join('\n\n');
}

// The rows another user's save added, removed and changed against what the table showed.
export function savedSinceRows(shown: GroupRow[], saved: GroupRow[]): string[] {
  const m = mergeRows(shown, saved, shown);
  const lines: string[] = [];
  if (m.theirsAdded.length) lines.push(st('apply_added_rows', { rows: names(m.theirsAdded, m.stored) }));
  if (m.theirsRemoved.length) lines.push(st('apply_removed_rows', { rows: names(m.theirsRemoved, m.opened) }));
  if (m.theirsChanged.length) lines.push(st('apply_changed_rows', { rows: names(m.theirsChanged, m.stored) }));
  return lines;
}
