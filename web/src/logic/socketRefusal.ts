// Why the service did not take the live connection. A browser's WebSocket shows nothing of the
// answer to a refused upgrade, so after a connection that never opened the same address is asked
// once more as a plain request: a service that refuses browsers (too many at once, too many
// from this address) answers it with the same JSON error. Anything else gives no reason.
export async function socketRefusal(wsUrl: string, fetcher: typeof fetch = fetch): Promise<string> {
  try {
    const url = wsUrl.replace(/^ws(s?):/i, 'http$1:');
    const res = await fetcher(url, { credentials: 'same-origin', cache: 'no-store' });
    if (res.status !== 503 && res.status !== 429) return '';
    const body = await res.json();
    return body && typeof body.error === 'string' ? body.error : '';
  } catch {
    return '';
  }
}
