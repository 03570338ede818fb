import { describe, expect, it } from 'vitest';
import { existingEntry, filterPoints, formatTime, localTimeText, PointTable, sourceText, valueText, visibleRange, type DataPoint } from '../../src/logic/datapoints';
import { fileOptsFrom, fileOptsToJson } from '../../src/logic/fileOptions';

function dp(id: string, over: Partial<DataPoint> = {}): DataPoint {
  return {
    id, name: `n${id}`, protocol: 'node', ip: 'abc', path: `/p/${id}`, value: '', url: '', updatedAt: 0, variable: '',
    destination: '', mode: '1:1', code: '', active: true, logEnabled: false, sentValue: '', lastFired: 0, ...over,
  };
}

describe('PointTable', () => {
  it('patches known entries in place and reports unknown ids', () => {
    const t = new PointTable();
    t.load({ rule: [dp('1')], store: [dp('2', { variable: 'var00001' })], subscribe: [] });
    const v = t.version;
    expect(t.update(dp('2', { value: 42, variable: 'var00001' }))).toBe(true);
    expect(t.get('store', '2')?.value).toBe(42);
    expect(t.version).toBeGreaterThan(v);
    expect(t.update(dp('9'))).toBe(false);
    expect(t.count('rule')).toBe(1);
  });
  it('a snapshot replaces everything, bad members are dropped', () => {
    const t = new PointTable();
    t.load({ rule: [dp('1'), dp('3')] });
    t.load({ rule: 'nope' as any, subscribe: [dp('5'), null as any] });
    expect(t.count('rule')).toBe(0);
    expect(t.list('subscribe').map((p) => p.id)).toEqual(['5']);
  });
  it('the subscriptions of source-less rules are no subscriptions: not counted, not listed, still known', () => {
    const t = new PointTable();
    const own = dp('s1', { protocol: 'manual', ip: '', path: '/rule/6f1c2a52-8c53-4e0e-9f4c-7f3b1a2c9d10' });
    t.load({ rule: [dp('r1', { protocol: 'manual', ip: '', path: own.path })], subscribe: [own, dp('s2'), dp('s3', { protocol: 'manual', ip: 'host', path: '/rule/x' })] });
    expect(t.count('subscribe')).toBe(2);
    expect(t.list('subscribe').map((p) => p.id)).toEqual(['s2', 's3']);
    expect(t.update({ ...own, value: 1 })).toBe(true); // its update asks for no reload
    expect(t.count('rule')).toBe(1);
  });
  it('filters 10000 entries by name, source and variable', () => {
    const list = Array.from({ length: 10000 }, (_, i) => dp(String(i), { variable: `var${String(i).padStart(5, '0')}` }));
    expect(filterPoints(list, 'var09999').length).toBe(1);
    expect(filterPoints(list, '/p/123').length).toBe(11);
    expect(filterPoints(list, '  ').length).toBe(10000);
  });
});

describe('helpers', () => {
  it('turns values into text without markup interpretation', () => {
    expect(valueText('<b>x</b>')).toBe('<b>x</b>');
    expect(valueText(1.5)).toBe('1.5');
    expect(valueText(null)).toBe('');
    expect(valueText({ a: 1 })).toBe('{"a":1}');
    expect(sourceText(dp('1'))).toBe('node://abc/p/1');
    expect(sourceText(dp('1', { protocol: '' }))).toBe('');
  });
  it('computes the rendered slice of a virtual list', () => {
    expect(visibleRange(0, 340, 34, 10000)).toEqual({ first: 0, last: 18 });
    expect(visibleRange(34000, 340, 34, 10000)).toEqual({ first: 992, last: 1018 });
    expect(visibleRange(339660, 340, 34, 10000).last).toBe(10000);
  });
  it('sends only non-default File options and reads stored ones back', () => {
    expect(fileOptsToJson({ format: 'auto', header: true, delimiter: 'auto' })).toEqual({});
    expect(fileOptsToJson({ format: 'csv', header: false, delimiter: ';' })).toEqual({ format: 'csv', header: false, delimiter: ';' });
    expect(fileOptsFrom('{"format":"csv","header":false,"delimiter":"tab"}')).toEqual({ format: 'csv', header: false, delimiter: 'tab' });
    expect(fileOptsFrom({ format: 'TXT', delimiter: 'Semicolon' })).toEqual({ format: 'text', header: true, delimiter: ';' });
    expect(fileOptsFrom('not json')).toEqual({ format: 'auto', header: true, delimiter: 'auto' });
  });
});

describe('times', () => {
  it('writes local times as the en-GB and de-DE locales do', () => {
    const times = [0, Date.UTC(2026, 11, 14, 10, 7, 42), Date.UTC(2025, 2, 30, 1, 30, 0), Date.UTC(1999, 11, 31, 23, 59, 59), Date.UTC(2030, 6, 4, 12, 0, 5)];
    for (const ms of times) {
      const d = new Date(ms);
      expect(localTimeText(d, 'en')).toBe(d.toLocaleString('en-GB'));
      expect(localTimeText(d, 'de')).toBe(d.toLocaleString('de-DE'));
    }
  });
  it('takes seconds, milliseconds and ISO texts; nothing for an unset time', () => {
    const ms = Date.UTC(2026, 0, 2, 3, 4, 5);
    const text = new Date(ms).toLocaleString('en-GB');
    expect(formatTime(ms, 'en')).toBe(text);
    expect(formatTime(ms / 1000, 'en')).toBe(text);
    expect(formatTime(String(ms / 1000), 'en')).toBe(text);
    expect(formatTime(new Date(ms).toISOString(), 'en')).toBe(text);
    expect(formatTime(0, 'en')).toBe('');
    expect(formatTime('', 'de')).toBe('');
    expect(formatTime('soon', 'de')).toBe('soon');
  });
});

describe('a snapshot in parts', () => {
  it('keeps the old entries until the last part, then shows only the new ones', () => {
    const t = new PointTable();
    t.load({ store: [dp('old')] });
    t.beginLoad();
    t.loadPart('store', [dp('a'), dp('b')]);
    t.loadPart('rule', [dp('r'), { bad: true }]);
    t.loadPart('__proto__', [dp('x')]);
    t.loadPart('store', 'nope');
    expect(t.get('store', 'old')).toBeDefined();
    expect(t.endLoad()).toBe(true);
    expect(t.get('store', 'old')).toBeUndefined();
    expect(t.list('store').map((p) => p.id)).toEqual(['a', 'b']);
    expect(t.count('rule')).toBe(1);
    expect(t.endLoad()).toBe(false);
  });
});

describe('the entry a create form would update', () => {
  const at = { protocol: 'osc', ip: 'h', path: '/a', destination: 'node://n/x' };
  const rules = [dp('1', at), dp('2', { ...at, destination: 'node://n/y' })];
  it.each([
    ['same source and destination', { kind: 'rule' as const, protocol: 'osc', ip: 'h', path: '/a', destination: 'node://n/x' }, '1'],
    ['same source, other destination', { kind: 'rule' as const, protocol: 'osc', ip: 'h', path: '/a', destination: 'node://n/z' }, undefined],
    ['other source', { kind: 'rule' as const, protocol: 'osc', ip: 'h', path: '/b', destination: 'node://n/x' }, undefined],
    ['a rule without source', { kind: 'rule' as const, sourceless: true, protocol: '', ip: '', path: '', destination: 'node://n/x' }, undefined],
    ['a stored value of the same source', { kind: 'store' as const, protocol: 'osc', ip: 'h', path: '/a' }, '1'],
  ])('%s', (_what, draft, id) => {
    expect(existingEntry(rules, draft)?.id).toBe(id);
  });
});
