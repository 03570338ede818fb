// Every text with parameters is filled wherever it is shown: a "{name}" never reaches a screen.
import { describe, expect, it } from 'vitest';
import { TEXTS } from '../../src/i18n';
import { STALE_TEXTS } from '../../src/components/staleTexts';
import { DANTE_TEXTS } from '../../src/screens/danteTexts';
import { REFUSAL_TEXTS } from '../../src/logic/refusals';
import { fillText } from '../../src/fillText';

type Table = Readonly<Record<string, readonly string[]>>;
const params = (text: string): string[] => [...new Set([...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]))].sort();

// The tables and the functions that fill them: `t` is filled by `.replace('{name}', …)` after it,
// the others take the parameters as an object.
const TABLES: { name: string; table: Table; fill: string[] }[] = [
  { name: 'app texts', table: TEXTS, fill: ['t', 'tf'] },
  { name: 'texts of others\' saves', table: STALE_TEXTS, fill: ['st'] },
  { name: 'network audio texts', table: DANTE_TEXTS, fill: ['dt'] },
  { name: 'refusals', table: REFUSAL_TEXTS, fill: ['fill'] },
];

describe('the texts table', () => {
  it.each(TABLES)('names the same parameters in every language: $name', ({ table }) => {
    const differ = Object.entries(table)
      .filter(([, langs]) => langs.some((text) => params(text).join() !== params(langs[0]).join()))
      .map(([key, langs]) => `${key}: ${langs.map((l) => params(l).join('+')).join(' / ')}`);
    expect(differ).toEqual([]);
  });
});

// The app's sources, by their path under src/.
const SOURCES = Object.entries(import.meta.glob('../../src/**/*.{ts,tsx}', { query: '?raw', import: 'default', eager: true }) as Record<string, string>).map(
  ([file, src]) => [file.replace('../../src/', ''), src] as const,
);

// The text from `open` (an opening bracket) to its closing one.
function bracketed(src: string, open: number): string {
  const pairs: Record<string, string> = { '(': ')', '{': '}', '[': ']' };
  const stack: string[] = [];
  let quote = '';
  for (let i = open; i < src.length; i++) {
    const c = src[i];
    if (quote) {
      if (c === '\\') i++;
      else if (c === quote) quote = '';
    } else if (c === "'" || c === '"' || c === '`') quote = c;
    else if (pairs[c]) stack.push(pairs[c]);
    else if (c === stack[stack.length - 1] && (stack.pop(), stack.length === 0)) return src.slice(open, i + 1);
  }
  return src.slice(open);
}

// The names an object literal gives, at its own level ("{ n, value: x }" gives n and value).
function objectKeys(literal: string): string[] {
  const inner = literal.slice(1, -1);
  const keys: string[] = [];
  let depth = 0;
  let part = '';
  const take = () => {
    const m = /^\s*([A-Za-z_]\w*)\s*(?::|$)/.exec(part);
    if (m) keys.push(m[1]);
    part = '';
  };
  for (let i = 0; i < inner.length; i++) {
    const c = inner[i];
    if ('([{'.includes(c)) depth++;
    if (')]}'.includes(c)) depth--;
    if (c === "'" || c === '"' || c === '`') {
      const end = bracketedQuote(inner, i);
      part += inner.slice(i, end + 1);
      i = end;
      continue;
    }
    if (c === ',' && depth === 0) take();
    else part += c;
  }
  take();
  return keys;
}

function bracketedQuote(s: string, at: number): number {
  for (let i = at + 1; i < s.length; i++) {
    if (s[i] === '\\') i++;
    else if (s[i] === s[at]) return i;
  }
  return s.length - 1;
}

interface Call {
  where: string;
  key: string;
  given: string[] | null; // null: parameters passed some way this check cannot read (a variable)
}

// Every call of `fn` with a literal key (or keys, in a choice between literals) in the sources.
function calls(fn: string, table: Table): Call[] {
  const found: Call[] = [];
  for (const [file, src] of SOURCES) {
    for (const m of src.matchAll(new RegExp(`(?<![\\w.])${fn}\\(`, 'g'))) {
      const open = m.index! + fn.length;
      const args = bracketed(src, open);
      const keys = [...args.matchAll(/'(\w+)'/g)].map((k) => k[1]).filter((k) => k in table);
      const first = args.slice(1, -1).split(',')[0];
      const named = [...first.matchAll(/'(\w+)'/g)].map((k) => k[1]).filter((k) => k in table);
      if (!named.length || !keys.length) continue;
      const where = `${file}:${src.slice(0, m.index).split('\n').length}`;
      let given: string[] | null;
      if (fn === 't') {
        // Filled by the `.replace('{name}', …)` calls right after it.
        given = [];
        let at = open + args.length;
        for (;;) {
          const r = /^\s*\.replace\(\s*(['"])\{(\w+)\}\1/.exec(src.slice(at));
          if (!r) break;
          given.push(r[2]);
          at += r[0].length - r[0].replace(/^\s*\.replace/, '').length;
          at += bracketed(src, at).length;
        }
      } else {
        // An object literal gives its names; a variable or a spread gives what this cannot read.
        const rest = args.slice(1 + first.length, -1).replace(/^\s*,?\s*/, '');
        const literal = rest.startsWith('{') ? bracketed(rest, 0) : null;
        given = !rest ? [] : literal && !literal.includes('...') ? objectKeys(literal) : null;
      }
      for (const key of named) found.push({ where, key, given });
    }
  }
  return found;
}

describe('every call of a text', () => {
  it.each(TABLES.flatMap(({ name, table, fill }) => fill.map((fn) => ({ name, table, fn }))))('gives every parameter the text names: $fn ($name)', ({ table, fn }) => {
    const found = calls(fn, table);
    const missing = found
      .filter((c) => c.given !== null)
      .flatMap((c) => {
        const needed = new Set(table[c.key].flatMap(params));
        return [...needed].filter((p) => !c.given!.includes(p)).map((p) => `${c.where} ${c.key} lacks {${p}}`);
      });
    expect(missing).toEqual([]);
  });

  it('finds the calls it checks', () => {
    expect(calls('st', STALE_TEXTS).some((c) => c.key === 'var_rule_wrote_free' && c.given?.includes('n'))).toBe(true);
    expect(calls('t', TEXTS).some((c) => c.key === 'reason_see' && c.given?.includes('place'))).toBe(true);
  });
});

describe('a filled text', () => {
  it.each([
    ['a parameter named twice', 'slot {n}: … stays in slot {n}', { n: 7 }, 'slot 7: … stays in slot 7'],
    ['a value that looks like a pattern', 'name "{name}"', { name: '$& {x}' }, 'name "$& {x}"'],
  ])('fills %s', (_what, text, vars, filled) => expect(fillText(text, vars)).toBe(filled));
});
