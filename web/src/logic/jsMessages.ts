// A failed JavaScript run in the user's language. The sandbox gives the thrown value's text and,
// for an error object, its stack, one frame a line ("f@<rule>:2:3"): the innermost frame in the
// rule's code names the line, and the common errors of the engine are said in German. What the
// script throws itself stays as written; of an Error only its message is shown.
import { t } from '../i18n';
import { LIMITS_GERMAN } from './luaMessages';

type Runtime = [RegExp, (m: RegExpExecArray) => string];

const JSON_PROBLEM: Record<string, string> = {
  'unexpected character': 'Unerwartetes Zeichen',
  'unexpected end of data': 'Unerwartetes Ende der Daten',
  'unexpected non-whitespace character after JSON data': 'Unerwartetes Zeichen nach den JSON-Daten',
};

// The engine's messages, after the error's name ("TypeError: ").
const ENGINE_GERMAN: Runtime[] = [
  [/^TypeError: (.+) is (null|undefined)$/, (m) => `„${m[1]}“ ist ${m[2]} (hat keine Eigenschaften)`],
  [/^TypeError: (null|undefined) has no properties$/, (m) => `${m[1]} hat keine Eigenschaften`],
  [/^TypeError: (.+) is not a function$/, (m) => `„${m[1]}“ ist keine Funktion`],
  [/^TypeError: (.+) is not a constructor$/, (m) => `„${m[1]}“ ist kein Konstruktor`],
  [/^TypeError: (.+) is not iterable$/, (m) => `„${m[1]}“ ist nicht iterierbar`],
  [/^TypeError: invalid assignment to const '(.+)'$/, (m) => `Zuweisung an die Konstante „${m[1]}“`],
  [/^TypeError: can't convert (\S+) to (\S+)$/, (m) => `${m[1]} lässt sich nicht in ${m[2]} umwandeln`],
  [/^ReferenceError: (.+) is not defined$/, (m) => `„${m[1]}“ ist nicht definiert`],
  [/^RangeError: invalid array length$/, () => 'Ungültige Array-Länge'],
  [/^InternalError: too much recursion$/, () => 'Zu tiefe Rekursion'],
  [
    /^SyntaxError: JSON\.parse: (.+) at line (\d+) column (\d+) of the JSON data$/,
    (m) => `JSON.parse: ${JSON_PROBLEM[m[1]] ?? m[1]} in Zeile ${m[2]}, Spalte ${m[3]} der JSON-Daten`,
  ],
  [/^js runtime error$/, () => 'Laufzeitfehler (ohne Meldung)'],
  ...LIMITS_GERMAN,
];

// A line of the stack: "name@file:line:column", the name empty for the code's top level.
const FRAME = /^[^\n@]*@[^\n]*:\d+:\d+$/;
const RULE_LINE = /@<rule>:(\d+):\d+$/;

// The thrown value's text and the line of the innermost frame in the rule's code.
function splitStack(text: string): { said: string; line?: string } {
  const lines = text.split('\n');
  const first = lines.findIndex((l, i) => i > 0 && FRAME.test(l));
  if (first < 0) return { said: text };
  const frame = lines.slice(first).find((l) => RULE_LINE.test(l));
  return { said: lines.slice(0, first).join('\n'), line: frame ? RULE_LINE.exec(frame)![1] : undefined };
}

export function jsRunMessage(message: string, lang: 'de' | 'en'): string {
  const { said, line } = splitStack(message);
  const at = line ? `${t('script_line', lang)} ${line}: ` : '';
  // The script's own Error: its message as it wrote it.
  const own = /^Error: ([\s\S]*)$/.exec(said);
  if (own) return at + own[1];
  if (lang === 'de') {
    for (const [pattern, german] of ENGINE_GERMAN) {
      const m = pattern.exec(said);
      if (m) return at + german(m);
    }
  }
  return at + said;
}
