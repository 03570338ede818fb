import { describe, expect, it } from 'vitest';
import { slowRequest, SLOW_MS, trackRequest } from '../../src/waiting';

describe('a change waiting for the service', () => {
  it('is told once it has waited long, oldest first, reads never, and no more once it ended', () => {
    const now = Date.now();
    const read = trackRequest('GET', '/api/nodes');
    const save = trackRequest('PUT', '/api/rules/1');
    const login = trackRequest('POST', '/api/login');
    const notLogin = (p: string) => !p.startsWith('/api/login');
    expect(slowRequest(notLogin, now)).toBeNull();
    expect(slowRequest(notLogin, now + SLOW_MS + 10)?.path).toBe('/api/rules/1');
    expect(slowRequest((p) => p.startsWith('/api/login'), now + SLOW_MS + 10)?.path).toBe('/api/login');
    save();
    login();
    read();
    expect(slowRequest(() => true, now + SLOW_MS + 10)).toBeNull();
  });
});
