import { describe, expect, it } from 'vitest';
import { storeParts, storeSnapshotParts } from '../../src/logic/snapshotParts';

const snapshot = (payload: unknown) => JSON.stringify({ payload, type: 'tolvareen.store.snapshot' });

describe('the store snapshot in parts', () => {
  it('cuts each kind into parts of at most the given size, between begin and end', () => {
    const store = Array.from({ length: 1201 }, (_, i) => ({ id: `s${i}` }));
    const parts = storeSnapshotParts(snapshot({ rule: [{ id: 'r' }], store, subscribe: [] }), 500)!;
    expect(parts.map((p) => (p.t === 'store-part' ? `${p.kind}:${p.entries.length}` : p.t))).toEqual([
      'store-begin', 'rule:1', 'store:500', 'store:500', 'store:201', 'store-end',
    ]);
    const ids = parts.flatMap((p) => (p.t === 'store-part' && p.kind === 'store' ? p.entries.map((e: any) => e.id) : []));
    expect(ids).toEqual(store.map((e) => e.id));
  });
  it('leaves other messages and broken snapshots alone', () => {
    expect(storeSnapshotParts('{"payload":{},"type":"tolvareen.store.update"}', 500)).toBeNull();
    expect(storeSnapshotParts('{"payload":{"rule":[,"type":"tolvareen.store.snapshot"}', 500)).toBeNull();
    expect(storeSnapshotParts(snapshot(null), 500)).toBeNull();
    expect(storeSnapshotParts(snapshot({ rule: 'x' }), 500)).toEqual([{ t: 'store-begin' }, { t: 'store-end' }]);
  });
  it('marks a fetched store, so the page keeps the updates queued meanwhile', () => {
    expect(storeParts({ subscribe: [{ id: 'a' }] }, 10, true)).toEqual([
      { t: 'store-begin' }, { t: 'store-part', kind: 'subscribe', entries: [{ id: 'a' }] }, { t: 'store-end', fetched: true },
    ]);
  });
});
