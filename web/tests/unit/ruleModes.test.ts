import { describe, expect, it } from 'vitest';
import { destinationModeProblem, inlineScriptLanguage, isInlineScriptRule } from '../../src/logic/ruleModes';

describe('destinations a rule mode can use', () => {
  it.each([
    // mode, destination, problem, inline script rule
    ['1:1', 'lua:set("x", value)', null, true],
    ['', 'js:1+1', null, true],
    ['Lua', 'lua:a:b', null, true], // other letter case is a pass-through mode
    ['lua', 'lua:print(1)', 'inline_needs_passthrough', false],
    ['js', 'js:1+1', 'inline_needs_passthrough', false],
    ['string', 'lua:x', 'inline_needs_passthrough', false],
    ['1:1', 'tvq://dummy', 'dummy_needs_writing_mode', false],
    ['string', 'tvq://dummy', null, false],
    ['lua', 'node://abc/fader/1', null, false],
    ['1:1', 'luax:1', null, false],
    ['1:1', '', null, false],
  ])('mode %j with %j', (mode, dest, problem, inline) => {
    expect(destinationModeProblem(mode, dest)).toBe(problem);
    expect(isInlineScriptRule(mode, dest)).toBe(inline);
  });

  it('takes the language from the text before the first colon', () => {
    expect(inlineScriptLanguage('lua:a:b')).toBe('lua');
    expect(inlineScriptLanguage('udp://h:1/x')).toBeNull();
    expect(inlineScriptLanguage(undefined)).toBeNull();
  });
});
