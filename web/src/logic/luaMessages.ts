// The Lua compiler's messages in the user's language. The compiler words them in English; the
// common ones are said in German here, the rest (and every name and code piece quoted in them)
// stay as the compiler wrote them.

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
