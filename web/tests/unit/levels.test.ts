import { describe, expect, it } from 'vitest';
import { LevelTable, meterPercent, parseLevel, PEAK_HOLD_MS, dbText } from '../../src/logic/levels';

describe('level readings', () => {
  it.each([
    [{ channel: 3, left: -12.5, right: -125, correlation: 0.5, name: 'MIC', mode: 'PPM' }, true],
    [{ channel: 3 }, true],
    [{ channel: '3' }, false],
    [{ channel: 1.5 }, false],
    [null, false],
    ['x', false],
  ])('parses %j', (payload, ok) => {
    expect(parseLevel(payload) !== null).toBe(ok);
  });

  it('fills what is missing or no number', () => {
    expect(parseLevel({ channel: 2, left: 'loud', name: 5 })).toEqual({
      channel: 2, left: -125, right: -125, correlation: 0, name: '', mode: '',
    });
  });

  it.each([
    [-125, 0], [-60, 0], [-30, 50], [0, 100], [6, 100], [Number.NaN, 0],
  ])('%d dB fills %d %%', (db, pct) => expect(meterPercent(db)).toBeCloseTo(pct));

  it('shows silence as minus infinity', () => {
    expect(dbText(-125)).toBe('-∞');
    expect(dbText(-12.25)).toBe('-12.3');
  });
});

describe('peak hold', () => {
  const reading = (left: number, right = -125) => ({ channel: 1, left, right, correlation: 0, name: '', mode: '' });

  it('holds the highest level for a while, then follows again', () => {
    const t = new LevelTable();
    t.apply(reading(-10), 0);
    t.apply(reading(-30), 100);
    expect(t.list()[0].peakLeft).toBe(-10);
    t.apply(reading(-5), 200);
    expect(t.list()[0].peakLeft).toBe(-5);
    t.apply(reading(-40), 200 + PEAK_HOLD_MS);
    expect(t.list()[0].peakLeft).toBe(-40);
  });

  it('lists channels in number order', () => {
    const t = new LevelTable();
    for (const c of [10, 2, 1]) t.apply({ ...reading(-1), channel: c }, 0);
    expect(t.list().map((m) => m.channel)).toEqual([1, 2, 10]);
  });
});
