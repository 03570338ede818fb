import { stalePlan } from './staleRecord';
import { ROW_FIELDS, type GroupRow } from './groupRows';

// A routing group saved by another user while this one edited it: its rows are merged as a set,
// three ways (as opened, as saved since, as on screen). A row is known by its receive channel, as
// the service keys it. "Keep mine" keeps every row the other user added, changed or removed that
// this user left alone, takes this user's changes, and for a row both changed takes this user's.

export type Rows = Record<string, GroupRow | undefined>;

export const rowKey = (r: GroupRow): string => `${r.rxDevice}\u0000${r.rxChannel}`;

// "Stage-Box:in3" for a key.
export const receiveName = (key: string): string => key.replace('\u0000', ':');

// Only what the service stores of a row is compared.
function bare(r: GroupRow): GroupRow {
  const out = { kind: r.kind || 'dante' } as GroupRow;
  for (const f of ROW_FIELDS) out[f] = r[f] ?? '';
  return out;
}

export function keyed(rows: GroupRow[]): Rows {
  const out: Rows = {};
  for (const r of rows) out[rowKey(r)] = bare(r);
  return out;
}

export interface RowMerge {
  // Someone else saved the group since this screen opened it.
  othersChanged: boolean;
  // What "Keep mine" stores: the screen's rows in their order, then the other user's new rows.
  rows: GroupRow[];
  // Every key that differs between the three, in that order.
  keys: string[];
  opened: Rows;
  stored: Rows;
  mine: Rows;
  // What the other user did that "Keep mine" keeps, and what only this user did.
  theirsAdded: string[];
  theirsRemoved: string[];
  theirsChanged: string[];
  mineRemoved: string[];
  // Rows both changed, differently: "Keep mine" takes this user's.
  both: string[];
}

export function mergeRows(opened: GroupRow[], stored: GroupRow[], screen: GroupRow[]): RowMerge {
  const o = keyed(opened);
  const s = keyed(stored);
  const m = keyed(screen);
  const order: string[] = [];
  for (const rows of [screen, stored, opened]) for (const r of rows) if (!order.includes(rowKey(r))) order.push(rowKey(r));
  const plan = stalePlan(o, s, m, order);
  const changed = new Set(plan.othersChanged);
  const same = (a: GroupRow | undefined, b: GroupRow | undefined) => JSON.stringify(a) === JSON.stringify(b);
  const mineChanged = (k: string) => !same(o[k], m[k]);
  const theirsOnly = plan.othersChanged.filter((k) => !mineChanged(k));
  return {
    othersChanged: changed.size > 0,
    rows: order.map((k) => plan.mine[k]).filter((r): r is GroupRow => !!r),
    keys: plan.fields.map((f) => f.field as string),
    opened: o,
    stored: s,
    mine: plan.mine,
    theirsAdded: theirsOnly.filter((k) => !o[k]),
    theirsRemoved: theirsOnly.filter((k) => !s[k]),
    theirsChanged: theirsOnly.filter((k) => o[k] && s[k]),
    mineRemoved: order.filter((k) => o[k] && !m[k] && !changed.has(k)),
    both: plan.othersChanged.filter((k) => mineChanged(k) && !same(s[k], m[k])),
  };
}

// Whether two lists hold the same rows, in whatever order.
export function sameRowSet(a: GroupRow[], b: GroupRow[]): boolean {
  return JSON.stringify(Object.entries(keyed(a)).sort()) === JSON.stringify(Object.entries(keyed(b)).sort());
}
