import { describe, expect, it } from 'vitest';
import { checkScript, checkTemplate } from '../../src/logic/scriptCheck';
import { LogFeedState, nodeReason, ruleOutcome } from '../../src/logic/outcomes';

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
