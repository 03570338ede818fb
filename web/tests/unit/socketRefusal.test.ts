import { describe, expect, it } from 'vitest';
import { socketRefusal } from '../../src/logic/socketRefusal';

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
