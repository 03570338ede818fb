import { describe, expect, it } from 'vitest';
import { checkJavaScript, checkScript, luaRefusalProblem } from '../../src/logic/scriptCheck';
import { plainText } from '../../src/logic/plainText';
import { fireOutcome } from '../../src/logic/fireOutcome';

describe('JavaScript syntax check (parse only, as the service wraps it)', () => {
  it.each([
    'return value + 1;',
    'const {a = 1} = {};\nreturn `${a ?? 0}` + 2 ** 3;',
    'lbl: for (const x of [1, 2]) { if (x) break lbl; }',
    'class A { #p = 1; get p() { return this.#p; } }\nreturn new A().p?.toString();',
    'return',
    '// comment at the end',
  ])('accepts %s', (code) => {
    expect(checkJavaScript(code)).toBeNull();
  });
  it.each([
    ['return a +;', 1, 'Unexpected token'],
    ['const a = 1;\nreturn a +;', 2, 'Unexpected token'],
    ['let x = 1;\nlet x = 2;', 2, "Identifier 'x' has already been declared"],
    ['await foo();', 1, ''],
  ])('refuses %s at line %i', (code, line, message) => {
    const p = checkJavaScript(code)!;
    expect(p).not.toBeNull();
    expect(p.line).toBe(line);
    expect(p.message).toContain(message);
    expect(p.message).not.toMatch(/\(\d+:\d+\)/);
  });
  it('the column on the first line is that of the code box', () => {
    expect(checkJavaScript('return )')).toMatchObject({ line: 1, column: 8 });
  });
  it('an unclosed block is reported after the last line', () => {
    expect(checkJavaScript('if (x) {\n  y();')!.line).toBe(3);
  });
  it('code that closes the wrapper is judged as the service compiles it', () => {
    expect(checkJavaScript('})(); alert(1); (()=>{')).toBeNull();
    expect(checkJavaScript('})')).not.toBeNull();
  });
  it('a Lua refusal of the service gives the line of the code box', () => {
    expect(luaRefusalProblem({ error: "line 2: unexpected symbol near '='", line: 2, ok: false })).toEqual({
      line: 2,
      column: 1,
      message: "unexpected symbol near '='",
    });
    expect(luaRefusalProblem({ error: 'json body required', ok: false })).toBeNull();
    expect(luaRefusalProblem('text')).toBeNull();
  });
  it('Lua and 1:1 are not checked here', () => {
    expect(checkScript('lua', 'return (')).toBeNull();
    expect(checkScript('js', 'return (')).not.toBeNull();
    expect(checkScript('javascript', 'return (')).not.toBeNull();
  });
});

describe('outcome of a hand fire', () => {
  const w = { updatesBefore: 5, firedAt: 1000, hasDestination: true };
  it.each([
    [7, 1100, 'waiting'], // recorded, but a failure may still be on its way
    [7, 3000, 'sent'],
    [6, 1100, 'waiting'],
    [6, 3100, 'nothing'],
    [5, 3100, 'none'],
    [5, 1100, 'waiting'],
  ])('%i updates at %i ms: %s', (updates, now, kind) => {
    expect(fireOutcome(w, updates, now).kind).toBe(kind);
  });
  it('the log feed saying the rule went through settles it at once', () => {
    expect(fireOutcome(w, 7, 1100, 'through').kind).toBe('sent');
    expect(fireOutcome(w, 6, 1100, 'through').kind).toBe('waiting');
  });
  it.each([
    [6, 1100, false, 'waiting'], // the failure came before the entry as shown carries the firing's stamp
    [5, 1100, true, 'nothing'],
    [6, 3100, false, 'nothing'], // a stamp that never changes (same second) does not hold it back
  ])('the log feed saying the rule failed, %i updates at %i ms (stamped: %s): %s', (updates, now, stamped, kind) => {
    expect(fireOutcome(w, updates, now, 'failed', stamped).kind).toBe(kind);
  });
  it.each([
    [6, 1100, false, 'waiting'], // fired; its failure may still be on its way
    [6, 3000, false, 'ran'],
    [6, 1100, true, 'ran'],
    [7, 3000, false, 'ran'], // a later save is no value sent
    [5, 3100, false, 'none'],
  ])('an inline script destination, %i updates at %i ms (went through: %s): %s', (updates, now, through, kind) => {
    expect(fireOutcome({ ...w, inlineScript: true }, updates, now, through ? 'through' : undefined).kind).toBe(kind);
  });
  it('a rule without destination sends nothing as soon as it fired', () => {
    expect(fireOutcome({ ...w, hasDestination: false }, 6, 1001).kind).toBe('nothing');
  });
});

describe('service texts as plain text', () => {
  it.each([
    ['Rule js: Error: boom\\x0A@<rule>:1:7\\x0A', 'Rule js: Error: boom\n@<rule>:1:7\n'],
    ['a\\x09b\\x0D\\x0Ac', 'a\tb\nc'],
    ['bell\\x07 del\\x7F', 'bell  del '],
    ['no escapes: \\x41 stays', 'no escapes: \\x41 stays'],
  ])('%s', (text, plain) => {
    expect(plainText(text)).toBe(plain);
  });
});
