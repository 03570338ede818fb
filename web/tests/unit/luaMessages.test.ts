import { describe, expect, it } from 'vitest';
import { luaMessage } from '../../src/logic/luaMessages';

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
