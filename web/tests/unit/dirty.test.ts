import { afterEach, describe, expect, it, vi } from 'vitest';
import { formChanged } from '../../src/logic/dirty';
import { mayLeave, setUnsaved } from '../../src/unsaved';

describe('a form with unsaved changes', () => {
  const opened = { name: 'Studio', port: '9000', active: true, opts: { format: 'auto', header: false }, subs: [{ rx: 'A' }] };
  it.each([
    ['nothing touched', {}, false],
    ['a text changed', { name: 'Studio 2' }, true],
    ['a text changed and changed back', { name: 'Studio' }, false],
    ['a flag', { active: false }, true],
    ['a nested option', { opts: { format: 'csv', header: false } }, true],
    ['an equal copy of the nested options', { opts: { format: 'auto', header: false } }, false],
    ['a list entry added', { subs: [{ rx: 'A' }, { rx: 'B' }] }, true],
    ['a list entry edited', { subs: [{ rx: 'C' }] }, true],
  ])('%s', (_what, change, changed) => {
    expect(formChanged(opened, { ...opened, ...change })).toBe(changed);
  });
});

describe('leaving a screen', () => {
  afterEach(() => vi.unstubAllGlobals());
  it.each([
    ['nothing is unsaved', () => {}],
    ['the only unsaved form was saved again', () => {
      const a = {};
      setUnsaved(a, true);
      setUnsaved(a, false);
    }],
  ])('asks nothing when %s', (_what, prepare) => {
    prepare();
    const ask = vi.fn(() => false);
    vi.stubGlobal('confirm', ask);
    expect(mayLeave()).toBe(true);
    expect(ask).not.toHaveBeenCalled();
  });
  it('asks once for all unsaved forms; a refusal keeps them, a yes discards them', () => {
    const a = {};
    const b = {};
    setUnsaved(a, true);
    setUnsaved(b, true);
    const no = vi.fn(() => false);
    vi.stubGlobal('confirm', no);
    expect(mayLeave()).toBe(false);
    expect(no).toHaveBeenCalledTimes(1);
    vi.stubGlobal('confirm', () => true);
    expect(mayLeave()).toBe(true);
    vi.stubGlobal('confirm', no);
    expect(mayLeave()).toBe(true);
    expect(no).toHaveBeenCalledTimes(1);
  });
});
