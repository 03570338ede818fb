import { describe, expect, it } from 'vitest';
import { failureReason, failureStory, failureText } from '../../src/logic/ruleFailure';
import { serviceReason, t } from '../../src/i18n';

// The service's lines about a failed firing: where each belongs and what the user reads.
describe('a failed firing told as one story', () => {
  it.each([
    ['Rule lua → https://x = 24 (FAIL: incomplete URL)', 'lua', 'https://x', 'destination', 'incomplete URL', true],
    ['Rule string → node://n/p = on (FAIL: no node with id n)', 'string', 'node://n/p', 'destination', 'no node with id n', true],
    ["Rule dispatch: incomplete destination 'tvq://dummy'", '1:1', 'tvq://dummy', 'destination', "incomplete destination 'tvq://dummy'", true],
    ['Rule fired (set rejected): node://n/p', '1:1', 'node://n/p', 'destination', t('fail_set_rejected'), true],
    ['Rule lua: [string "rule"]:1: boom', 'lua', 'node://n/p', 'code', 'Rule lua: [string "rule"]:1: boom', false, 'Lua-Regel: Zeile 1: boom'],
    ['Rule js: Error: boom', 'js', 'tvq://dummy', 'code', 'Rule js: Error: boom', false, 'JavaScript-Regel: boom'],
    ['Rule lua: boom (src e2e://h/x value=4)', '1:1', 'lua:error("boom")', 'destination', 'Rule lua: boom (src e2e://h/x value=4)', false, 'Lua-Regel: boom (Quelle e2e://h/x, Wert 4)'],
    ['Template warning', 'string', 'node://n/p', 'code', 'Template warning', false],
    ['Something else', '1:1', 'node://n/p', null, 'Something else', false],
  ])('%s', (text, mode, destination, field, reason, notSent, shown?: string) => {
    const story = failureStory(text, { mode, destination });
    expect(story).toEqual({ field, reason, notSent });
    expect(failureReason(story)).toBe(shown ?? (reason === t('fail_set_rejected') || field !== 'destination' ? reason : serviceReason(reason)));
    // Nothing the user reads beside a failure says a value went out.
    expect(failureText(story)).not.toMatch(/ = 24/);
    if (notSent) expect(failureText(story)).toBe(`${t('outcome_not_sent')}: ${failureReason(story)}`);
  });
});

// What a refused write tells: the node's reason, the path forms of its kind after a refused
// path, and a value that went out but got no answer told as sent.
describe('a refused write told as it happened', () => {
  it.each([
    ["Rule fired (set rejected): node://n/light (FAIL: UDP-Generic set: bad path '/light')", 'udp-generic', true, false, '/UDP/send'],
    ["Rule fired (set rejected): node://n/POST/scene (FAIL: HTTP-REST set: bad path '/POST/scene')", 'http-rest', true, false, '/HTTP-REST/POST/scene'],
    ["Rule string → node://n/x = 1 (FAIL: File 'a.txt': unknown leaf '/x' — expected write, append or log)", 'file', true, false, '/File/write'],
    ['Rule fired (set rejected): node://n/HTTP-REST/scene (FAIL: HTTP-REST POST /scene: sent, no answer within 5 s)', 'http-rest', false, true, null],
    ['Rule string → node://n/HTTP-REST/scene = 1 (FAIL: HTTP-REST POST /scene: sent, Timeout: no complete reply within 10 s)', 'http-rest', false, true, null],
    ['Rule fired (set rejected): node://n/HTTP-REST/scene (FAIL: HTTP-REST POST /scene: Timeout)', 'http-rest', true, false, null],
    ['Rule fired (set rejected): node://n/UDP/send (FAIL: UDP-Generic set: not connected)', 'udp-generic', true, false, null],
    ["Rule fired (set rejected): node://n/x (FAIL: MQTT set: bad path '/x')", 'mqtt', true, false, t('destination_takes_no_writes')],
    // The node's own line, which may come a batch before the rule's, tells the same.
    ["UDP-Generic set: bad path '/light'", 'udp-generic', true, false, '/UDP/send'],
    ['HTTP-REST POST /scene: sent, no answer within 5 s', 'http-rest', false, true, null],
  ])('%s', (text, kind, notSent, unanswered, hint) => {
    const story = failureStory(text, { mode: '1:1', destination: 'node://n/x' }, kind);
    expect(story.field).toBe('destination');
    expect(story.notSent).toBe(notSent);
    expect(!!story.unanswered).toBe(unanswered);
    const said = failureText(story);
    expect(said).toContain(story.reason);
    expect(said.startsWith(`${t(unanswered ? 'outcome_sent_unanswered' : 'outcome_not_sent')}: `)).toBe(true);
    if (hint) expect(said).toContain(hint);
    else expect(story.pathHint).toBeUndefined();
  });

  // The tests run with the app's default language, German.
  it('on a German screen the English reason is framed as the service\'s words', () => {
    const story = failureStory("Rule fired (set rejected): node://n/light (FAIL: UDP-Generic set: bad path '/light')", {}, 'udp-generic');
    expect(failureText(story)).toBe("Nichts gesendet: Meldung des Dienstes (englisch): „UDP-Generic set: bad path '/light'“. Diese Art nimmt Pfade wie /UDP/send an.");
  });
});
