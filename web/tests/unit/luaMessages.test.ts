import { describe, expect, it } from 'vitest';
import { luaMessage, luaRunMessage } from '../../src/logic/luaMessages';

describe('the Lua compiler in German', () => {
  it.each([
    ["'end' expected (to close 'if' at line 1) near <eof>", '„end“ erwartet (schließt „if“ aus Zeile 1) am Ende des Codes'],
    ["'end' expected (to close 'function' at line 2) near 'x'", "„end“ erwartet (schließt „function“ aus Zeile 2) bei 'x'"],
    ["'=' expected near 'y'", "„=“ erwartet bei 'y'"],
    ["')' expected near <eof>", '„)“ erwartet am Ende des Codes'],
    ["unexpected symbol near '+'", "Unerwartetes Zeichen bei '+'"],
    ['unfinished string near \'"abc\'', 'Zeichenkette nicht abgeschlossen bei \'"abc\''],
    ["malformed number near '3x'", "Ungültige Zahl bei '3x'"],
    ["<name> expected near '('", "Name erwartet bei '('"],
    ["no visible label 'top' for goto at line 4", 'Keine sichtbare Marke „top“ für goto in Zeile 4'],
  ])('%s', (english, german) => {
    expect(luaMessage(english, 'de')).toBe(german);
    expect(luaMessage(english, 'en')).toBe(english);
  });
  it('leaves a message it does not know as the compiler wrote it', () => {
    expect(luaMessage('something new near x', 'de')).toBe('something new near x');
  });
});

describe("a running script's error in German", () => {
  it.each([
    [`[string "local t = nil"]:2: attempt to index a nil value (local 't')`, "Zeile 2: Zugriff mit Index auf einen Wert vom Typ nil (lokale Variable „t“)", "Line 2: attempt to index a nil value (local 't')"],
    [`[string "x = "a" .. b"]:1: attempt to concatenate a nil value (global 'b')`, 'Zeile 1: Verketten eines Werts vom Typ nil (globale Variable „b“)', "Line 1: attempt to concatenate a nil value (global 'b')"],
    ["attempt to call a nil value (field 'send')", 'Aufruf eines Werts vom Typ nil (Feld „send“)', "attempt to call a nil value (field 'send')"],
    ['attempt to perform arithmetic on a string value', 'Rechnen mit einem Wert vom Typ string', 'attempt to perform arithmetic on a string value'],
    ['attempt to compare number with nil', 'number lässt sich nicht mit nil vergleichen', 'attempt to compare number with nil'],
    ["bad argument #1 to 'insert' (table expected, got nil)", 'Ungültiges Argument Nr. 1 für „insert“ (table erwartet, nil erhalten)', "bad argument #1 to 'insert' (table expected, got nil)"],
    ['script time limit exceeded (200 ms)', 'Zeitlimit des Skripts überschritten (200 ms)', 'script time limit exceeded (200 ms)'],
    // The script's own error() stays as it wrote it.
    [`[string "error('Kanal fehlt')"]:1: Kanal fehlt`, 'Zeile 1: Kanal fehlt', 'Line 1: Kanal fehlt'],
  ])('%s', (raw, german, english) => {
    expect(luaRunMessage(raw, 'de')).toBe(german);
    expect(luaRunMessage(raw, 'en')).toBe(english);
  });
});
