import { afterEach, describe, expect, it, vi } from 'vitest';
import { api, ApiError, errorText, onUnauthorized } from '../../src/api';
import { localAddress } from '../../src/screens/Login';
import { t } from '../../src/i18n';

describe('a request that gets no reply', () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ['no reply begins (the service is down)', () => Promise.reject(new TypeError('Failed to fetch')), 'unreachable', 'Failed to fetch'],
    ['the connection breaks in the middle of the body', () => Promise.resolve({ ok: true, status: 200, text: () => Promise.reject(new TypeError('network error')) }), 'no_reply', 'network error'],
  ] as const)('says so once, in the app\'s words alone, when %s', async (_, answer, key, browserWords) => {
    vi.stubGlobal('fetch', vi.fn(answer));
    const error = await api('POST', '/api/store/rule/run', { name: 'x' }).catch((e) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error.status).toBe(0);
    expect(error.message).toBe(t(key));
    expect(error.message).not.toContain(browserWords);
  });

  it('keeps the service\'s own reason for a reply with an error, framed as the service\'s words', async () => {
    vi.stubGlobal('fetch', vi.fn(() => Promise.resolve({ ok: false, status: 409, text: () => Promise.resolve('{"error":"in use"}') })));
    const error = await api('POST', '/api/x').catch((e) => e);
    expect([error.status, error.serviceText]).toEqual([409, 'in use']);
    expect(error.message).toContain('in use');
    expect(error.message).not.toBe('in use');
  });

  it('reads the wait of a refusal from Retry-After', async () => {
    const headers = new Headers({ 'Retry-After': '90' });
    vi.stubGlobal('fetch', vi.fn(() => Promise.resolve({ ok: false, status: 429, headers, text: () => Promise.resolve('{"ok":false,"error":"too many failed attempts"}') })));
    const error = await api('POST', '/api/login', { password: 'x' }).catch((e) => e);
    expect(error.serviceText).toBe('too many failed attempts');
    expect(error.message).toMatch(/90/);
  });

  it('leaves a login that ended to the login: the screen that asked shows no second red bar', async () => {
    const body = '{"ok":false,"error":"login required","reason":"password-changed"}';
    vi.stubGlobal('fetch', vi.fn(() => Promise.resolve({ ok: false, status: 401, headers: new Headers(), text: () => Promise.resolve(body) })));
    const told = vi.fn();
    onUnauthorized(told);
    try {
      const error = await api('GET', '/api/vars').catch((e) => e);
      expect(told).toHaveBeenCalledWith('password changed');
      expect(errorText(error)).toBe('');
    } finally {
      onUnauthorized(null);
    }
  });
});

describe('the page of a closed remote access', () => {
  it.each([
    [{ protocol: 'http:', port: '9200' }, 'http://localhost:9200/'],
    [{ protocol: 'https:', port: '' }, 'https://localhost/'],
  ])('names the service on its own machine at the port this page came from: %o', (at, address) => expect(localAddress(at)).toBe(address));
});
