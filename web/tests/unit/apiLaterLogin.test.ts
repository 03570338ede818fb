import { afterEach, describe, expect, it, vi } from 'vitest';
import { api, onUnauthorized } from '../../src/api';

const reply = (status: number, body: unknown) =>
  Promise.resolve({ ok: status < 300, status, text: () => Promise.resolve(JSON.stringify(body)) });
const ended = { error: 'login ended: logged out', ok: false, reason: 'logged-out' };

describe('a refusal of a request sent under a login that a newer login replaced', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    onUnauthorized(null);
  });

  it('is asked again under the new login, and the login question is not opened again', async () => {
    let releaseLate!: () => void;
    const lateSent = new Promise<void>((go) => (releaseLate = go));
    const calls: string[] = [];
    vi.stubGlobal('fetch', vi.fn(async (path: string) => {
      calls.push(path);
      if (path === '/api/rules' && calls.filter((p) => p === '/api/rules').length === 1) {
        await lateSent; // answered only after the new login: refused under the old one
        return reply(401, ended);
      }
      return path === '/api/login' ? reply(200, { ok: true }) : reply(200, ['rule']);
    }));
    const asked = vi.fn();
    onUnauthorized(asked);
    const late = api('GET', '/api/rules');
    await api('POST', '/api/login', { password: 'pw' });
    releaseLate();
    expect(await late).toEqual(['rule']);
    expect(calls).toEqual(['/api/rules', '/api/login', '/api/rules']);
    expect(asked).not.toHaveBeenCalled();
  });

  it('still ends the login when the refusal comes under the login in force', async () => {
    vi.stubGlobal('fetch', vi.fn(() => reply(401, ended)));
    const asked = vi.fn();
    onUnauthorized(asked);
    await expect(api('GET', '/api/rules')).rejects.toMatchObject({ status: 401 });
    expect(asked).toHaveBeenCalledWith('logged out');
  });
});
