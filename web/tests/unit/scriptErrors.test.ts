import { describe, expect, it } from 'vitest';
import { getLang, setLang, type Lang } from '../../src/i18n';
import { jsRunMessage } from '../../src/logic/jsMessages';
import { luaRunMessage } from '../../src/logic/luaMessages';
import { failureReason, failureStory, failureText } from '../../src/logic/ruleFailure';
import table from './script-errors.json';

type Said = { what: string; raw: string; de: string; en: string };

// The service's log writes control characters as "\xNN": a script's error as a rule's line holds it.
const logged = (text: string): string => text.replace(/[\x00-\x1f\x7f]/g, (c) => `\\x${c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0')}`);

function inLanguage<T>(lang: Lang, run: () => T): T {
  const before = getLang();
  // The language switch marks the page's language; a bare stand-in of the page here.
  (globalThis as { document?: unknown }).document ??= { documentElement: {} };
  setLang(lang);
  try {
    return run();
  } finally {
    setLang(before);
  }
}

// The raw texts are what the sandboxes say: the service's test runs each script of the table.
describe('what a failed script says, in German and English', () => {
  const cases = [
    ...(table.lua as Said[]).map((c) => ['lua', c] as const),
    ...(table.js as Said[]).map((c) => ['js', c] as const),
  ];
  it.each(cases)('%s: %o', (engine, c) => {
    const say = engine === 'lua' ? luaRunMessage : jsRunMessage;
    expect(say(c.raw, 'de')).toBe(c.de);
    expect(say(c.raw, 'en')).toBe(c.en);
  });

  it.each(cases)("%s rule's failure line: %o", (engine, c) => {
    const line = `Rule ${engine}: ${logged(c.raw)}`;
    const mode = { lua: ['Lua-Regel', 'Lua rule'], js: ['JavaScript-Regel', 'JavaScript rule'] }[engine];
    for (const [lang, said, kind] of [['de', c.de, mode[0]], ['en', c.en, mode[1]]] as const) {
      const text = inLanguage(lang, () => failureText(failureStory(line, { mode: engine, destination: 'node://n/x' })));
      expect(text).toBe(`${kind}: ${said}`);
    }
  });
});

describe('failures the table cannot hold', () => {
  it.each([
    // An endless recursion's stack holds a hundred frames: the innermost names the line.
    ['js', 'InternalError: too much recursion\nf@<rule>:3:16\nf@<rule>:3:23\nf@<rule>:3:23\n', 'Zeile 3: Zu tiefe Rekursion', 'Line 3: InternalError: too much recursion'],
    // A stack cut short in the middle of a frame.
    ['js', 'TypeError: t is null\nf@<rule>:2:3\n@<ru...', 'Zeile 2: „t“ ist null (hat keine Eigenschaften)', 'Line 2: TypeError: t is null'],
    // A frame outside the rule's code (a built-in's own) is passed over for the rule's line.
    ['js', 'TypeError: x is not a function\nmap@self-hosted:220:22\n@<rule>:4:10\n', 'Zeile 4: „x“ ist keine Funktion', 'Line 4: TypeError: x is not a function'],
    // A thrown Error's message over two lines stays whole.
    ['js', 'Error: Kanal fehlt\nPegel 3\n@<rule>:1:7\n', 'Zeile 1: Kanal fehlt\nPegel 3', 'Line 1: Kanal fehlt\nPegel 3'],
    ['js', 'js runtime error', 'Laufzeitfehler (ohne Meldung)', 'js runtime error'],
    // Arithmetic on a text without a string library in reach reads as arithmetic on a string.
    ['lua', `[string "return 'ON' + 1"]:1: attempt to perform arithmetic on a string value (constant 'ON')`, 'Zeile 1: Rechnen mit einem Wert vom Typ string (Konstante „ON“)', "Line 1: attempt to perform arithmetic on a string value (constant 'ON')"],
    ['lua', 'script memory limit of 16 MiB reached', 'Speichergrenze des Skripts (16 MiB) erreicht', 'script memory limit of 16 MiB reached'],
  ])('%s: %s', (engine, raw, de, en) => {
    const say = engine === 'lua' ? luaRunMessage : jsRunMessage;
    expect(say(raw, 'de')).toBe(de);
    expect(say(raw, 'en')).toBe(en);
  });

  // An inline destination script's line tells the source and the value it ran with.
  it.each([
    ['de', `Rule lua: [string "x = value + 1"]:1: attempt to add a 'string' with a 'number' (src e2e://h/x value=ON)`, 'Lua-Regel: Zeile 1: Addition eines Werts vom Typ string und eines Werts vom Typ number nicht möglich (Quelle e2e://h/x, Wert ON)'],
    ['en', 'Rule js: TypeError: t is null\\x0A@<rule>:2:1\\x0A (src e2e://h/x value=4)', 'JavaScript rule: Line 2: TypeError: t is null (source e2e://h/x, value 4)'],
  ] as const)('%s: %s', (lang, line, said) => {
    const story = inLanguage(lang, () => failureStory(line, { mode: '1:1', destination: 'lua:x = value + 1' }));
    expect(story.field).toBe('destination');
    expect(inLanguage(lang, () => failureReason(story))).toBe(said);
  });
});
