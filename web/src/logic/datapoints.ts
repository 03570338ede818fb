// The value store as the browser holds it: the three kinds of data points, keyed by id, fed
// by the snapshot and patched by live updates.

export type Kind = 'rule' | 'store' | 'subscribe';
export const KINDS: Kind[] = ['rule', 'store', 'subscribe'];

export interface DataPoint {
  id: string;
  name: string;
  protocol: string;
  ip: string;
  path: string;
  value: unknown;
  url: string;
  updatedAt: number | string;
  variable: string;
  destination: string;
  mode: string;
  code: string;
  active: boolean;
  logEnabled: boolean;
  sentValue: unknown;
  lastFired: number | string;
  subscribeError?: string; // why the node refused to subscribe the source; absent while it is subscribed
}

export interface Snapshot {
  rule: DataPoint[];
  store: DataPoint[];
  subscribe: DataPoint[];
}

export class PointTable {
  private byKind: Record<Kind, Map<string, DataPoint>> = {
    rule: new Map(),
    store: new Map(),
    subscribe: new Map(),
  };
  private lists: Partial<Record<Kind, DataPoint[]>> = {};
  private slots: Record<Kind, Map<string, number>> = { rule: new Map(), store: new Map(), subscribe: new Map() };
  // Any change at all.
  version = 0;
  // A change of which entries there are or of the texts a filter looks at; a new value alone
  // leaves it as it is, so filtered lists are not rebuilt for every value.
  shapeVersion = 0;

  private staged: Record<Kind, Map<string, DataPoint>> | null = null;

  load(snap: Partial<Snapshot> | null | undefined): void {
    this.beginLoad();
    for (const k of KINDS) this.loadPart(k, snap?.[k]);
    this.endLoad();
  }

  // A snapshot handed over in parts: the table shows what it had until the last part is in.
  beginLoad(): void {
    this.staged = { rule: new Map(), store: new Map(), subscribe: new Map() };
  }

  loadPart(kind: string, entries: unknown): void {
    if (!this.staged || !KINDS.includes(kind as Kind) || !Array.isArray(entries)) return;
    const m = this.staged[kind as Kind];
    for (const p of entries as DataPoint[]) if (p && typeof p.id === 'string') m.set(p.id, p);
  }

  // False when no snapshot was begun.
  endLoad(): boolean {
    if (!this.staged) return false;
    this.byKind = this.staged;
    this.staged = null;
    this.lists = {};
    this.version++;
    this.shapeVersion++;
    return true;
  }

  // Applies one live update. The message carries no kind, so the entry is found by id;
  // false means the id is unknown here (a new entry) and the caller should reload.
  update(p: DataPoint): boolean {
    if (!p || typeof p.id !== 'string') return true;
    for (const k of KINDS) {
      const m = this.byKind[k];
      const old = m.get(p.id);
      if (old) {
        m.set(p.id, p);
        const list = this.lists[k];
        const slot = this.slots[k].get(p.id);
        if (list && slot !== undefined) list[slot] = p;
        if (!sameFilterText(old, p)) this.shapeVersion++;
        this.version++;
        return true;
      }
    }
    return false;
  }

  // The entries of a kind in snapshot order; the array is patched in place by updates. The
  // subscriptions the service keeps for source-less rules ("manual:///rule/<id>") are no
  // subscriptions a user made: they are kept (their updates are known) but not listed.
  list(kind: Kind): DataPoint[] {
    let l = this.lists[kind];
    if (!l) {
      l = [...this.byKind[kind].values()];
      if (kind === 'subscribe') l = l.filter((p) => !isSourcelessRuleSource(p));
      this.lists[kind] = l;
      this.slots[kind] = new Map(l.map((p, i) => [p.id, i]));
    }
    return l;
  }

  get(kind: Kind, id: string): DataPoint | undefined {
    return this.byKind[kind].get(id);
  }

  count(kind: Kind): number {
    return kind === 'subscribe' ? this.list(kind).length : this.byKind[kind].size;
  }
}

// The source the service gives a rule that has none of its own: manual:///rule/<id>.
export function isSourcelessRuleSource(p: Pick<DataPoint, 'protocol' | 'ip' | 'path'>): boolean {
  return p.protocol === 'manual' && !p.ip && typeof p.path === 'string' && p.path.startsWith('/rule/');
}

function sameFilterText(a: DataPoint, b: DataPoint): boolean {
  return a.name === b.name && a.protocol === b.protocol && a.ip === b.ip && a.path === b.path && a.variable === b.variable && a.destination === b.destination;
}

export function valueText(v: unknown): string {
  if (v === null || v === undefined) return '';
  if (typeof v === 'string') return v;
  if (typeof v === 'number' || typeof v === 'boolean') return String(v);
  try {
    return JSON.stringify(v);
  } catch {
    return '';
  }
}

export function sourceText(p: Pick<DataPoint, 'protocol' | 'ip' | 'path'>): string {
  if (!p.protocol) return '';
  return `${p.protocol}://${p.ip}${p.path}`;
}

// `shown` gives further text a row shows for an entry (node names), which the filter matches too.
export function filterPoints(list: DataPoint[], query: string, shown?: (p: DataPoint) => string): DataPoint[] {
  const q = query.trim().toLowerCase();
  if (!q) return list;
  return list.filter(
    (p) =>
      p.name.toLowerCase().includes(q) ||
      sourceText(p).toLowerCase().includes(q) ||
      (p.variable || '').toLowerCase().includes(q) ||
      (p.destination || '').toLowerCase().includes(q) ||
      (!!shown && shown(p).toLowerCase().includes(q)),
  );
}

// Visible slice of a list of fixed-height rows, with a few rows of overscan either side.
export function visibleRange(scrollTop: number, viewport: number, rowHeight: number, total: number, overscan = 8) {
  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - overscan);
  const last = Math.min(total, Math.ceil((scrollTop + viewport) / rowHeight) + overscan);
  return { first, last };
}

export function formatTime(t: number | string | undefined | null, lang: string): string {
  if (t === undefined || t === null || t === '' || t === 0 || t === '0') return '';
  let ms: number;
  if (typeof t === 'number') ms = t < 1e12 ? t * 1000 : t;
  else if (/^\d+$/.test(t)) {
    const n = Number(t);
    ms = n < 1e12 ? n * 1000 : n;
  } else ms = Date.parse(t);
  if (!Number.isFinite(ms)) return String(t);
  return localTimeText(new Date(ms), lang);
}

// A local time as the browser's en-GB or de-DE locale writes it ("14/12/2026, 10:07:42" or
// "14.12.2026, 10:07:42"), read from the date's fields: the locale's first formatting in a page
// loads its data, which takes 50 to 200 ms and would land in the task that draws the first list.
export function localTimeText(d: Date, lang: string): string {
  if (!Number.isFinite(d.getTime())) return '';
  const two = (n: number) => String(n).padStart(2, '0');
  const time = `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
  const day = lang === 'de' ? `${d.getDate()}.${d.getMonth() + 1}.${d.getFullYear()}` : `${two(d.getDate())}/${two(d.getMonth() + 1)}/${d.getFullYear()}`;
  return `${day}, ${time}`;
}

// The entry that saving this source would update instead of making a new one: the service
// keeps one entry per source, and one rule per source and destination. A rule without a
// source always gets a new one.
export function existingEntry(
  entries: readonly DataPoint[],
  draft: { kind: Kind; sourceless?: boolean; protocol: string; ip: string; path: string; destination?: string },
): DataPoint | undefined {
  if (draft.sourceless || !draft.protocol || !draft.ip || !draft.path) return undefined;
  return entries.find(
    (p) =>
      p.protocol === draft.protocol &&
      p.ip === draft.ip &&
      p.path === draft.path &&
      (draft.kind !== 'rule' || p.destination === (draft.destination ?? '')),
  );
}
