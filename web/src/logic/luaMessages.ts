// The Lua compiler's messages in the user's language. The compiler words them in English; the
// common ones are said in German here, the rest (and every name and code piece quoted in them)
// stay as the compiler wrote them.
import { t } from '../i18n';

type Rule = [RegExp, string];

// "near <eof>": at the end of the code.
const token = (near: string): string => (near === '<eof>' || near === "'<eof>'" ? 'am Ende des Codes' : `bei ${near}`);

const GERMAN: Rule[] = [
  [/^'(.+)' expected \(to close '(.+)' at line (\d+)\) near (.+)$/, '„$1“ erwartet (schließt „$2“ aus Zeile $3) NEAR:$4'],
  [/^'(.+)' expected near (.+)$/, '„$1“ erwartet NEAR:$2'],
  [/^<name> expected near (.+)$/, 'Name erwartet NEAR:$1'],
  [/^unexpected symbol near (.+)$/, 'Unerwartetes Zeichen NEAR:$1'],
  [/^syntax error near (.+)$/, 'Syntaxfehler NEAR:$1'],
  [/^unfinished string near (.+)$/, 'Zeichenkette nicht abgeschlossen NEAR:$1'],
  [/^unfinished long string near (.+)$/, 'Lange Zeichenkette nicht abgeschlossen NEAR:$1'],
  [/^unfinished long string \(starting at line (\d+)\) near (.+)$/, 'Lange Zeichenkette aus Zeile $1 nicht abgeschlossen NEAR:$2'],
  [/^unfinished long comment near (.+)$/, 'Langer Kommentar nicht abgeschlossen NEAR:$1'],
  [/^unfinished long comment \(starting at line (\d+)\) near (.+)$/, 'Langer Kommentar aus Zeile $1 nicht abgeschlossen NEAR:$2'],
  [/^malformed number near (.+)$/, 'Ungültige Zahl NEAR:$1'],
  [/^invalid escape sequence near (.+)$/, 'Ungültige Escape-Sequenz NEAR:$1'],
  [/^function arguments expected near (.+)$/, 'Funktionsargumente erwartet NEAR:$1'],
  [/^unexpected symbol$/, 'Unerwartetes Zeichen'],
  [/^'=' or 'in' expected near (.+)$/, '„=“ oder „in“ erwartet NEAR:$1'],
  [/^break outside a loop at line (\d+) near (.+)$/, '„break“ außerhalb einer Schleife (Zeile $1) NEAR:$2'],
  [/^break outside a loop near (.+)$/, '„break“ außerhalb einer Schleife NEAR:$1'],
  [/^no visible label '(.+)' for goto at line (\d+)$/, 'Keine sichtbare Marke „$1“ für goto in Zeile $2'],
  [/^cannot use '\.\.\.' outside a vararg function near (.+)$/, '„...“ ist nur in einer Funktion mit variabler Argumentzahl erlaubt NEAR:$1'],
  [/^ambiguous syntax \(function call x new statement\) near (.+)$/, 'Mehrdeutig: Funktionsaufruf oder neue Anweisung? NEAR:$1'],
  [/^chunk has too many syntax levels$/, 'Zu tief verschachtelt'],
];

export function luaMessage(message: string, lang: 'de' | 'en'): string {
  if (lang !== 'de') return message;
  for (const [pattern, german] of GERMAN) {
    if (!pattern.test(message)) continue;
    return message.replace(pattern, german).replace(/NEAR:(.*)$/, (_, near: string) => token(near));
  }
  return message;
}

// What a running script raised: the chunk's name (the code's first line, as "[string "…"]") is
// cut to "Line N", and the common runtime errors are said in German. An error the script raises
// itself (error("…")) stays as written.
const KIND: Record<string, string> = {
  local: 'lokale Variable',
  global: 'globale Variable',
  field: 'Feld',
  upvalue: 'äußere Variable',
  method: 'Methode',
  constant: 'Konstante',
};
// "(local 't')" after a runtime error: which name held the value.
const named = (kind: string | undefined, name: string | undefined): string => (kind ? ` (${KIND[kind] ?? kind} „${name}“)` : '');
const OF = "(?: \\((local|global|field|upvalue|method|constant) '(.*)'\\))?$";

// The operations of "attempt to add a 'string' with a 'number'", which the string library says
// when a text that is no number meets arithmetic.
const OPERATION: Record<string, string> = {
  add: 'Addition',
  sub: 'Subtraktion',
  mul: 'Multiplikation',
  div: 'Division',
  mod: 'Restbildung',
  pow: 'Potenzierung',
  idiv: 'Ganzzahldivision',
};
const FOR_PART: Record<string, string> = { limit: 'Die Grenze', 'initial value': 'Der Startwert', step: 'Die Schrittweite' };

type Runtime = [RegExp, (m: RegExpExecArray) => string];

// What a script and its sandbox's limits have in common with the JavaScript sandbox.
export const LIMITS_GERMAN: Runtime[] = [
  [/^script time limit exceeded \((\d+) ms\)$/, (m) => `Zeitlimit des Skripts überschritten (${m[1]} ms)`],
  [/^(?:not enough memory \()?script memory limit of (.+) reached\)?$/, (m) => `Speichergrenze des Skripts (${m[1]}) erreicht`],
];

const RUNTIME_GERMAN: Runtime[] = [
  [new RegExp(`^attempt to index a (\\w+) value${OF}`), (m) => `Zugriff mit Index auf einen Wert vom Typ ${m[1]}${named(m[2], m[3])}`],
  [new RegExp(`^attempt to call a (\\w+) value${OF}`), (m) => `Aufruf eines Werts vom Typ ${m[1]}${named(m[2], m[3])}`],
  [new RegExp(`^attempt to perform arithmetic on a (\\w+) value${OF}`), (m) => `Rechnen mit einem Wert vom Typ ${m[1]}${named(m[2], m[3])}`],
  [new RegExp(`^attempt to perform bitwise operation on a (\\w+) value${OF}`), (m) => `Bitoperation mit einem Wert vom Typ ${m[1]}${named(m[2], m[3])}`],
  [new RegExp(`^attempt to concatenate a (\\w+) value${OF}`), (m) => `Verketten eines Werts vom Typ ${m[1]}${named(m[2], m[3])}`],
  [new RegExp(`^attempt to get length of a (\\w+) value${OF}`), (m) => `Länge eines Werts vom Typ ${m[1]}${named(m[2], m[3])}`],
  [/^attempt to unm a '(\w+)' with a '\w+'$/, (m) => `Negation eines Werts vom Typ ${m[1]} nicht möglich`],
  [/^attempt to (add|sub|mul|div|mod|pow|idiv) a '(\w+)' with a '(\w+)'$/, (m) => `${OPERATION[m[1]]} eines Werts vom Typ ${m[2]} und eines Werts vom Typ ${m[3]} nicht möglich`],
  [/^attempt to compare two (\w+) values$/, (m) => `Zwei Werte vom Typ ${m[1]} lassen sich nicht vergleichen`],
  [/^attempt to compare (\w+) with (\w+)$/, (m) => `${m[1]} lässt sich nicht mit ${m[2]} vergleichen`],
  [/^attempt to perform 'n\/\/0'$|^attempt to divide by zero$/, () => 'Ganzzahldivision durch 0'],
  [/^attempt to perform 'n%%?0'$/, () => 'Divisionsrest durch 0'],
  [/^attempt to assign to const variable '(.+)'$/, (m) => `Zuweisung an die Konstante „${m[1]}“`],
  [/^number has no integer representation$/, () => 'Die Zahl hat keine ganzzahlige Darstellung'],
  [/^bad 'for' (limit|initial value|step) \((\w+) expected, got (.+)\)$/, (m) => `„for“: ${FOR_PART[m[1]]} muss vom Typ ${m[2]} sein (${m[3]} erhalten)`],
  [/^'for' step is zero$/, () => '„for“: Die Schrittweite ist 0'],
  [/^bad argument #(\d+) to '(.+)' \((\w+) expected, got (.+)\)$/, (m) => `Ungültiges Argument Nr. ${m[1]} für „${m[2]}“ (${m[3]} erwartet, ${m[4] === 'no value' ? 'keiner angegeben' : `${m[4]} erhalten`})`],
  [/^bad argument #(\d+) to '(.+)' \((.+)\)$/, (m) => `Ungültiges Argument Nr. ${m[1]} für „${m[2]}“ (${runtimeGerman(m[3]) ?? m[3]})`],
  [/^stack overflow/, () => 'Stapelüberlauf (zu tiefe Rekursion)'],
  [/^not enough memory$/, () => 'Nicht genug Speicher'],
  [/^lua runtime error$/, () => 'Laufzeitfehler (ohne Meldung)'],
  ...LIMITS_GERMAN,
];

function runtimeGerman(text: string): string | undefined {
  for (const [pattern, german] of RUNTIME_GERMAN) {
    const m = pattern.exec(text);
    if (m) return german(m);
  }
  return undefined;
}

// Up to the first '"]:<line>: ': the code's first line may hold quotes of its own.
const CHUNK = /^\[string ".*?"\]:(\d+): /;

export function luaRunMessage(message: string, lang: 'de' | 'en'): string {
  const at = CHUNK.exec(message);
  const text = at ? message.slice(at[0].length) : message;
  const line = at ? `${t('script_line', lang)} ${at[1]}: ` : '';
  if (lang !== 'de') return line + text;
  // A compile error met at run time reads as the compiler's.
  return line + (runtimeGerman(text) ?? luaMessage(text, lang));
}
