import { describe, expect, it, vi } from 'vitest';
import { inBackground, onRequestEnded, PROBE_MS, probeCause, slowRequest, SLOW_MS, STRETCH_GAP_MS, trackRequest, type WaitCause } from '../../src/waiting';

describe('a request a person waits for', () => {
  it('is told once it has waited long, oldest first, reads too but not repeated background reads, and no more once it ended', () => {
    vi.useFakeTimers(); // every request tracked at the same moment, however slow the machine
    const now = Date.now();
    const before = trackRequest('GET', '/api/vars'); // the read a save makes before its write
    const background = inBackground(() => trackRequest('GET', '/api/rules'));
    const save = trackRequest('PUT', '/api/rules/1');
    const login = trackRequest('POST', '/api/login');
    const notLogin = (p: string) => !p.startsWith('/api/login');
    expect(slowRequest(notLogin, now)).toBeNull();
    expect(slowRequest(notLogin, now + SLOW_MS + 10)?.path).toBe('/api/vars');
    before();
    expect(slowRequest(notLogin, now + SLOW_MS + 10)?.path).toBe('/api/rules/1');
    expect(slowRequest((p) => p.startsWith('/api/login'), now + SLOW_MS + 10)?.path).toBe('/api/login');
    save();
    login();
    background();
    expect(slowRequest(() => true, now + SLOW_MS + 10)).toBeNull();
    vi.useRealTimers();
  });

  // A Save over a slow link: each of its requests quicker than SLOW_MS, the Save as a whole not.
  it.each([
    ['one after another: the person waits for the whole Save', 10, true],
    ['a question answered between them: the wait begins again', STRETCH_GAP_MS + 500, false],
  ])('counts requests %s', (_what, gap, told) => {
    vi.useFakeTimers();
    vi.setSystemTime(Date.now() + 3_600_000); // well past the requests of the cases before
    const begun = Date.now();
    const read = trackRequest('GET', '/api/store');
    vi.advanceTimersByTime(SLOW_MS - 800);
    read();
    vi.advanceTimersByTime(gap);
    const write = trackRequest('POST', '/api/store/code');
    vi.advanceTimersByTime(SLOW_MS - 800);
    const slow = slowRequest(() => true);
    expect(slow?.path ?? null).toBe(told ? '/api/store/code' : null);
    if (told) expect(slow!.stretch.since).toBe(begun);
    write();
    expect(slowRequest(() => true)).toBeNull();
    vi.useRealTimers();
  });

  it('tells its end at once to whoever listens', () => {
    const heard = vi.fn();
    const off = onRequestEnded(heard);
    trackRequest('PUT', '/api/vars/1')();
    expect(heard).toHaveBeenCalledTimes(1);
    off();
  });

  it.each([
    ['a quick look answered: the service has it and is busy', 'answers', 'service'],
    ['no answer to the quick look in time: the way there is slow', 'hangs', 'link'],
    ['the quick look failed: the way there is the trouble', 'fails', 'link'],
  ])('%s', async (_what, look, cause) => {
    vi.useFakeTimers();
    const told: WaitCause[] = [];
    const probe = look === 'answers' ? () => Promise.resolve() : look === 'fails' ? () => Promise.reject(new Error('x')) : () => new Promise(() => undefined);
    probeCause((c) => told.push(c), probe);
    await vi.advanceTimersByTimeAsync(PROBE_MS + 10);
    expect(told).toEqual([cause]);
    vi.useRealTimers();
  });
});
