// The store snapshot (some MB for 10,000 entries) cut into parts of at most `size` entries, so
// the page can take it in several short tasks instead of one long one. Null for any other
// message, or one that does not parse (the page then handles it as it came).
import { KINDS } from './datapoints';

// `fetched`: the store as GET /api/store gave it, not the live connection's opening snapshot.
export type StorePart = { t: 'store-begin' } | { t: 'store-part'; kind: string; entries: unknown[] } | { t: 'store-end'; fetched?: boolean };

const SNAPSHOT_TAIL = '"type":"tolvareen.store.snapshot"}';

export function storeSnapshotParts(text: string, size: number): StorePart[] | null {
  if (!text.endsWith(SNAPSHOT_TAIL)) return null;
  let payload: Record<string, unknown>;
  try {
    payload = JSON.parse(text)?.payload;
  } catch {
    return null;
  }
  if (!payload || typeof payload !== 'object') return null;
  return storeParts(payload, size, false);
}

// The parts of a store ({rule, store, subscribe}) already parsed.
export function storeParts(store: Record<string, unknown>, size: number, fetched: boolean): StorePart[] {
  const parts: StorePart[] = [{ t: 'store-begin' }];
  for (const kind of KINDS) {
    const list = Array.isArray(store?.[kind]) ? (store[kind] as unknown[]) : [];
    for (let at = 0; at < list.length; at += size) parts.push({ t: 'store-part', kind, entries: list.slice(at, at + size) });
  }
  parts.push(fetched ? { t: 'store-end', fetched } : { t: 'store-end' });
  return parts;
}
