import { describe, expect, it } from 'vitest';
import { failureStory, failureText } from '../../src/logic/ruleFailure';
import { t } from '../../src/i18n';

// The service's lines about a failed firing: where each belongs and what the user reads.
describe('a failed firing told as one story', () => {
  it.each([
    ['Rule lua → https://x = 24 (FAIL: incomplete URL)', 'lua', 'https://x', 'destination', 'incomplete URL', true],
    ['Rule string → node://n/p = on (FAIL: no node with id n)', 'string', 'node://n/p', 'destination', 'no node with id n', true],
    ["Rule dispatch: incomplete destination 'tvq://dummy'", '1:1', 'tvq://dummy', 'destination', "incomplete destination 'tvq://dummy'", true],
    ['Rule fired (set rejected): node://n/p', '1:1', 'node://n/p', 'destination', t('fail_set_rejected'), true],
    ['Rule lua: [string "rule"]:1: boom', 'lua', 'node://n/p', 'code', 'Rule lua: [string "rule"]:1: boom', false],
    ['Rule js: Error: boom', 'js', 'tvq://dummy', 'code', 'Rule js: Error: boom', false],
    ['Rule lua: boom (src e2e://h/x value=4)', '1:1', 'lua:error("boom")', 'destination', 'Rule lua: boom (src e2e://h/x value=4)', false],
    ['Template warning', 'string', 'node://n/p', 'code', 'Template warning', false],
    ['Something else', '1:1', 'node://n/p', null, 'Something else', false],
  ])('%s', (text, mode, destination, field, reason, notSent) => {
    const story = failureStory(text, { mode, destination });
    expect(story).toEqual({ field, reason, notSent });
    // Nothing the user reads beside a failure says a value went out.
    expect(failureText(story)).not.toMatch(/ = 24/);
    if (notSent) expect(failureText(story)).toBe(`${t('outcome_not_sent')}: ${reason}`);
  });
});
