import { describe, expect, it } from 'vitest';
import { checkScript, checkTemplate } from '../../src/logic/scriptCheck';
import { FiringClock, LogFeedState, nodeReason, OUTCOME_SETTLE_MS, ruleOutcome } from '../../src/logic/outcomes';

describe('string template check', () => {
  it.each(['T:${value}', 'plain', '${value}${var00003|xml}', 'cost: $5 {x}', '${${value}}', ''])('accepts %s', (code) => {
    expect(checkTemplate(code)).toBeNull();
  });
  it.each([
    ['T:${value', 1, 3],
    ['a ${value} b ${var00001', 1, 14],
    ['line one\nx=${', 2, 3],
  ])('refuses %s at line %i column %i', (code, line, column) => {
    expect(checkTemplate(code, 'unclosed')).toMatchObject({ line, column });
    expect(checkTemplate(code, 'unclosed')!.message).toMatch(/^unclosed: \$\{/);
  });
  it('is the check of the "string" mode', () => {
    expect(checkScript('string', 'T:${value')).not.toBeNull();
    expect(checkScript('lua', 'T:${value')).toBeNull();
  });
});

describe('rule outcome from the live log feed and the entry', () => {
  const feed = new LogFeedState();
  feed.load([
    { level: 'error', text: 'Rule js: Error: boom', time: 1_700_000_000_400, rule: 'r1', failed: true },
    { level: 'information', text: 'Rule lua → x = 1', time: 1_700_000_000_400, rule: 'r2', failed: false },
    { level: 'warning', text: 'Modbus connect failed: Connection refused (10.0.0.9:502)', time: 1_700_000_000_000 },
    { level: 'warning', text: 'connect: Connection refused', time: 1_700_000_000_100, node: 'n2' },
    { bogus: true },
  ]);
  it.each([
    ['a failure of the last firing', 'r1', 1_700_000_000, 'failed'],
    ['a firing after the failure', 'r1', 1_700_000_001, 'sent'],
    ['a cleared failure', 'r2', 1_700_000_000, 'sent'],
    ['never fired', 'r3', 0, 'never'],
  ])('%s', (_what, id, lastFired, kind) => {
    expect(ruleOutcome({ lastFired, sentValue: 'v' }, feed.rules.get(id)).kind).toBe(kind);
  });
  it.each([
    ['a firing after the failure, failure still on its way', 'r1', 1_700_000_001, true, 'pending'],
    ['a failure of the last firing came', 'r1', 1_700_000_000, true, 'failed'],
    ['the feed said it went through', 'r2', 1_700_000_000, true, 'sent'],
    ['a first firing, failure still possible', 'r3', 1_700_000_005, true, 'pending'],
  ])('%s', (_what, id, lastFired, pending, kind) => {
    expect(ruleOutcome({ lastFired, sentValue: 'v' }, feed.rules.get(id), pending).kind).toBe(kind);
  });
  it('an inline script destination that fired ran; its failure still shows', () => {
    expect(ruleOutcome({ lastFired: 1_700_000_001, sentValue: '' }, feed.rules.get('r1'), false, true)).toEqual({ kind: 'ran', time: 1_700_000_001 });
    expect(ruleOutcome({ lastFired: 1_700_000_000, sentValue: '' }, feed.rules.get('r1'), false, true).kind).toBe('failed');
  });
  it('a rule not fired since it was made or its mode changed has no outcome, whatever the feed holds', () => {
    expect(ruleOutcome({ lastFired: 0, sentValue: '' }, feed.rules.get('r1')).kind).toBe('never');
    expect(ruleOutcome({ lastFired: 0, sentValue: '' }, feed.rules.get('r1'), true).kind).toBe('never');
  });
  it('carries the error text', () => {
    expect(ruleOutcome({ lastFired: 1_700_000_000, sentValue: 'v' }, feed.rules.get('r1'))).toMatchObject({ text: 'Rule js: Error: boom' });
  });
  it('finds a node reason by subject or by its address in a line', () => {
    expect(nodeReason({ id: 'n2' }, feed)?.text).toBe('connect: Connection refused');
    expect(nodeReason({ id: 'n9', name: 'PLC', ip: '10.0.0.9', port: 502 }, feed)?.text).toContain('Modbus');
    expect(nodeReason({ id: 'n8', name: 'x', ip: '10.0.0.8', port: 502 }, feed)).toBeUndefined();
  });
  it('keeps a bounded list of other lines', () => {
    const f = new LogFeedState();
    f.add(Array.from({ length: LogFeedState.MAX_LINES + 10 }, (_, i) => ({ level: 'warning', text: `l${i}`, time: i })));
    expect(f.lines.length).toBe(LogFeedState.MAX_LINES);
    expect(f.lines[f.lines.length - 1].text).toBe(`l${LogFeedState.MAX_LINES + 9}`);
  });
});

describe('firings seen arrive and settle', () => {
  it('a firing is pending until its failure could have come', () => {
    const c = new FiringClock();
    c.note('r', 100, 1000);
    expect(c.pending('r', 100, 1000 + OUTCOME_SETTLE_MS - 1)).toBe(true);
    expect(c.pending('r', 99, 1001)).toBe(false); // another firing than the one seen
    expect(c.pending('x', 100, 1001)).toBe(false);
    expect(c.pending('r', 100, 1000 + OUTCOME_SETTLE_MS)).toBe(false);
  });
  it('forgets settled firings and tells when the next one settles', () => {
    const c = new FiringClock();
    c.note('a', 1, 1000);
    c.note('b', 1, 1400);
    expect(c.sweep(1000 + OUTCOME_SETTLE_MS)).toBe(400);
    expect(c.size).toBe(1);
    expect(c.sweep(1400 + OUTCOME_SETTLE_MS)).toBe(0);
    expect(c.size).toBe(0);
  });
});
