// The store snapshot (some MB for 10,000 entries) cut into parts of at most `size` entries, so
// the page can take it in several short tasks instead of one long one. Null for any other
// message, or one that does not parse (the page then handles it as it came).
import { KINDS } from './datapoints';

export type StorePart = { t: 'store-begin' } | { t: 'store-part'; kind: string; entries: unknown[] } | { t: 'store-end' };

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
  const parts: StorePart[] = [{ t: 'store-begin' }];
  for (const kind of KINDS) {
    const list = Array.isArray(payload[kind]) ? (payload[kind] as unknown[]) : [];
    for (let at = 0; at < list.length; at += size) parts.push({ t: 'store-part', kind, entries: list.slice(at, at + size) });
  }
  parts.push({ t: 'store-end' });
  return parts;
}
