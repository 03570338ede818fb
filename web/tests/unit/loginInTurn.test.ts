import { afterEach, describe, expect, it, vi } from 'vitest';
import { api } from '../../src/api';
import { loginInTurn } from '../../src/logic/loginInTurn';
import { refusalText } from '../../src/logic/refusals';

const oneAtATime = {
  ok: false,
  error: "one login at a time: this browser's other login is still being checked; try again shortly",
};
const reply = (status: number, body: unknown, retryAfter?: string) =>
  Promise.resolve({
    ok: status < 300,
    status,
    headers: { get: (name: string) => (name === 'Retry-After' ? retryAfter ?? null : null) },
    text: () => Promise.resolve(JSON.stringify(body)),
  });

// A browser whose other tab logs in at the same moment: the service answers this tab's login
// "one login at a time" with a Retry-After.
function service(answers: { login: unknown[]; authed: boolean[] }) {
  const calls: string[] = [];
  vi.stubGlobal('fetch', vi.fn(async (path: string) => {
    calls.push(path);
    if (path === '/api/login') return answers.login.shift() as ReturnType<typeof reply>;
    return reply(200, { authed: answers.authed.shift() ?? false });
  }));
  const waited: number[] = [];
  const steps = {
    login: () => api('POST', '/api/login', { password: 'pw' }),
    loggedIn: async () => (await api<{ authed?: boolean }>('GET', '/api/me')).authed === true,
    wait: async (s: number) => void waited.push(s),
  };
  return { calls, waited, steps };
}

describe('a login refused for one login at a time', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('waits the Retry-After it was told and follows the other tab that got in', async () => {
    const s = service({ login: [reply(503, oneAtATime, '2')], authed: [true] });
    await loginInTurn(s.steps);
    expect(s.waited).toEqual([2]);
    expect(s.calls).toEqual(['/api/login', '/api/me']);
  });

  it('sends its own again when the other did not get in', async () => {
    const s = service({ login: [reply(503, oneAtATime, '1'), reply(200, { ok: true })], authed: [false] });
    await loginInTurn(s.steps);
    expect(s.calls).toEqual(['/api/login', '/api/me', '/api/login']);
  });

  it('hands on any other refusal at once, and the last after its tries', async () => {
    const wrong = service({ login: [reply(401, { ok: false, error: 'wrong password' })], authed: [] });
    await expect(loginInTurn(wrong.steps)).rejects.toMatchObject({ status: 401 });
    expect(wrong.waited).toEqual([]);
    const stuck = service({ login: [1, 2, 3].map(() => reply(503, oneAtATime, '1')), authed: [] });
    await expect(loginInTurn(stuck.steps, 3)).rejects.toMatchObject({ status: 503, retryAfter: 1 });
    expect(stuck.waited).toEqual([1, 1]);
  });

  it('says what happened in the user\'s words, not that the checks are busy', () => {
    const text = refusalText({ status: 503, error: oneAtATime.error, retryAfter: 1 }, 'en');
    expect(text).toMatch(/logging in already/);
    expect(text).not.toMatch(/checking many passwords/);
  });
});
