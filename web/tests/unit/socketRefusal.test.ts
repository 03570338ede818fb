import { describe, expect, it } from 'vitest';
import { refusalKind, RetryPause, socketRefusal } from '../../src/logic/socketRefusal';

function answering(status: number, body: string, seen: string[] = []): typeof fetch {
  return (async (url: string) => {
    seen.push(url);
    return new Response(body, { status });
  }) as unknown as typeof fetch;
}

describe('the reason a live connection was refused', () => {
  it('is the error of a browser bound, asked at the same address over http', async () => {
    const seen: string[] = [];
    const error = 'too many browser connections: 1000 open, at most 1000';
    expect(await socketRefusal('ws://host:9164/ws', answering(503, JSON.stringify({ ok: false, error }), seen))).toBe(error);
    expect(seen).toEqual(['http://host:9164/ws']);
    await socketRefusal('wss://host/ws', answering(429, '{}', seen));
    expect(seen[1]).toBe('https://host/ws');
    expect(await socketRefusal('ws://h/ws', answering(429, '{"ok":false,"error":"too many WebSocket connections from this address (at most 64)"}'))).toBe(
      'too many WebSocket connections from this address (at most 64)',
    );
  });

  it('is empty for every other answer or failure', async () => {
    const cases: [string, typeof fetch][] = [
      ['an upgrade the service would have taken', answering(400, '')],
      ['a refusal without JSON', answering(503, 'busy')],
      ['a refusal without a text', answering(503, '{"ok":false,"error":5}')],
      ['a refusal of null', answering(503, 'null')],
      ['an answer of another kind', answering(401, '{"ok":false,"error":"login required"}')],
      ['no service', (async () => { throw new TypeError('Failed to fetch'); }) as unknown as typeof fetch],
    ];
    for (const [what, fetcher] of cases) expect(await socketRefusal('ws://h/ws', fetcher), what).toBe('');
  });
});

describe('what a refusal tells the user, and when the browser tries again', () => {
  it.each([
    ['too many browser connections: 33 open pass the descriptor bound (limit 340 less 256 kept for x; 300 open now, 2 per browser)', 'browsers'],
    ['too many browser connections: 1000 open, at most 1000', 'browsers'],
    ['too many WebSocket connections from this address (at most 64)', 'address'],
    ['browser connection not counted', 'other'],
  ])('%s', (reason, kind) => expect(refusalKind(reason)).toBe(kind));

  it('a refused browser waits longer each time, up to a minute', () => {
    const p = new RetryPause(() => 0);
    const pauses = Array.from({ length: 8 }, (_, i) => p.closed(i, true));
    expect(pauses).toEqual([2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000]);
  });

  it('a connection that closes soon after opening does not start the pauses again', () => {
    const p = new RetryPause(() => 0);
    expect(p.closed(0, true)).toBe(2000);
    p.opened(1000);
    expect(p.closed(1500, false)).toBe(4000);
    p.opened(5000);
    expect(p.closed(5000 + RetryPause.STEADY_MS, false)).toBe(500);
    expect(p.closed(20000, false)).toBe(1000);
  });

  it('a service that is only away is tried again up to every ten seconds, spread a little', () => {
    const p = new RetryPause(() => 1);
    const pauses = Array.from({ length: 7 }, (_, i) => p.closed(i, false));
    expect(pauses).toEqual([600, 1200, 2400, 4800, 9600, 12000, 12000]);
  });
});
