import { describe, expect, it } from 'vitest';
import { storeUpdateId, UpdateBatch } from '../../src/logic/updateBatch';
import { PointTable, type DataPoint } from '../../src/logic/datapoints';

function text(id: string, value: unknown, code = ''): string {
  // As the service writes it: members in ascending order of their names.
  const p = { active: true, code, destination: '', id, ip: 'h', lastFired: 0, logEnabled: false, mode: '1:1', name: `n${id}`, path: '/p', protocol: 'x', sentValue: '', updatedAt: '', url: '', value, variable: '' };
  return JSON.stringify({ payload: p, type: 'tolvareen.store.update' });
}

describe('store updates merged per entry', () => {
  it('finds the entry id without parsing', () => {
    expect(storeUpdateId(text('a-1', 1))).toBe('a-1');
    expect(storeUpdateId(text('a-2', 1, 'x = {"id":"evil"}; "id":"no"'))).toBe('a-2');
  });
  it.each([
    ['another type', '{"payload":{"id":"x"},"type":"tolvareen.node.state"}'],
    ['no id', '{"payload":{"name":"x"},"type":"tolvareen.store.update"}'],
    ['not JSON', 'hello'],
    ['an escaped id', '{"payload":{"id":"a\\"b"},"type":"tolvareen.store.update"}'],
  ])('leaves %s to the full parse', (_what, t) => {
    expect(storeUpdateId(t)).toBeNull();
  });
  it('keeps the latest per entry and counts every one', () => {
    const b = new UpdateBatch();
    for (let i = 0; i < 1000; i++) expect(b.offer(text(`e${i % 3}`, i))).toBe(true);
    expect(b.offer('{"payload":{},"type":"tolvareen.syslog.entry"}')).toBe(false);
    const out = b.take();
    expect(out.map((p) => [p.id, p.value]).sort()).toEqual([
      ['e0', 999],
      ['e1', 997],
      ['e2', 998],
    ]);
    expect(b.count('e0')).toBe(334);
    expect(b.take()).toEqual([]);
  });
  it('takes updates merged elsewhere with their counts; a broken text is dropped', () => {
    const b = new UpdateBatch();
    b.offerMerged([text('e1', 5), '{"payload":{"id":"bad"', text('e2', 6)], [['e1', 40], ['e2', 2]]);
    b.offer(text('e1', 7));
    expect(b.take().map((p) => p.value).sort()).toEqual([6, 7]);
    expect(b.count('e1')).toBe(41);
  });
});

describe('PointTable under live values', () => {
  const dp = (id: string, over: Partial<DataPoint> = {}): DataPoint => ({ ...JSON.parse(text(id, '')).payload, ...over });
  it('a new value patches the list in place and leaves the shape alone', () => {
    const t = new PointTable();
    t.load({ rule: [dp('1'), dp('2')] });
    const list = t.list('rule');
    const shape = t.shapeVersion;
    t.update(dp('2', { value: 9 }));
    expect(t.list('rule')).toBe(list);
    expect(list[1].value).toBe(9);
    expect(t.shapeVersion).toBe(shape);
    t.update(dp('2', { destination: 'node://x/y' }));
    expect(t.shapeVersion).toBeGreaterThan(shape);
  });
});
