import { describe, expect, it } from 'vitest';
import { createdId, keptOldId, recreatedStory, secretMissing } from '../../src/logic/recreatedNode';

const OLD = '3f1c2d4e-0000-4000-8000-000000000001';

describe('a node created again after someone deleted it', () => {
  it.each([
    ['the reply names the old id', { id: OLD, ok: true }, true],
    ['the service gave a new id (the old one taken)', { id: '3f1c2d4e-0000-4000-8000-000000000002', ok: true }, false],
    ['a reply without an id says nothing was kept', { ok: true }, false],
    ['an empty id is no id', { id: '', ok: true }, false],
    ['no reply body at all', null, false],
  ])('keeps its old id only when %s', (_what, reply, kept) => {
    expect(keptOldId(OLD, reply)).toBe(kept);
  });

  it('reads the id it was given', () => {
    expect(createdId({ id: OLD })).toBe(OLD);
    expect(createdId({ id: 7 })).toBeUndefined();
  });

  it.each([
    ['had one, none typed', true, '', false, true],
    ['had one, typed again', true, 'secret', false, false],
    ['had one, removed on purpose', true, '', true, false],
    ['never had one', false, '', false, false],
  ])('lacks a password or token it had: %s', (_what, had, typed, removed, missing) => {
    expect(secretMissing(had, typed, removed)).toBe(missing);
  });

  it.each([
    ['old id, rules, secret back: rules work again', { sameId: true, ruleCount: 2, secretMissing: false }, ['rules_again']],
    ['old id, rules, secret missing: never "work again"', { sameId: true, ruleCount: 2, secretMissing: true }, ['rules_again_once_secret', 'without_secret']],
    ['new id, rules: they still name the deleted node', { sameId: false, ruleCount: 1, secretMissing: false }, ['rules_still_old']],
    ['new id, rules, secret missing', { sameId: false, ruleCount: 1, secretMissing: true }, ['rules_still_old', 'without_secret']],
    ['old id, no rules', { sameId: true, ruleCount: 0, secretMissing: false }, ['recreated']],
    ['new id, no rules, secret missing', { sameId: false, ruleCount: 0, secretMissing: true }, ['recreated_new_id', 'without_secret']],
  ])('tells %s', (_what, o, parts) => {
    expect(recreatedStory(o)).toEqual(parts);
  });
});
