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

// What a refusal means for the user: the service's own words are about its limits and figures;
// the user needs to know it is about open windows and what to do. The figures stay as detail.
export type RefusalKind = 'browsers' | 'address' | 'other';

export function refusalKind(reason: string): RefusalKind {
  if (reason.startsWith('too many browser connections')) return 'browsers';
  if (reason.startsWith('too many WebSocket connections from this address')) return 'address';
  return 'other';
}

// Pauses between tries of the live connection. A refused browser waits longer each time (up to
// a minute, so many refused tabs do not keep the service busy), and so does a connection that
// closes soon after it opened: only one that stayed open a while starts again from the short
// pause. A little spread keeps tabs refused together from all coming back in the same instant.
export class RetryPause {
  static readonly FIRST_MS = 500;
  static readonly MAX_MS = 10_000;
  static readonly REFUSED_FIRST_MS = 2_000;
  static readonly REFUSED_MAX_MS = 60_000;
  static readonly STEADY_MS = 10_000; // open this long: the connection counts as good again

  private nextMs = RetryPause.FIRST_MS;
  private openedAt: number | null = null;

  constructor(private readonly spread: () => number = Math.random) {}

  opened(now: number): void {
    this.openedAt = now;
  }

  // The pause before the next try after a close; `refused`: the service turned the connection away.
  closed(now: number, refused: boolean): number {
    if (this.openedAt !== null && now - this.openedAt >= RetryPause.STEADY_MS) this.nextMs = RetryPause.FIRST_MS;
    this.openedAt = null;
    if (refused) this.nextMs = Math.max(this.nextMs, RetryPause.REFUSED_FIRST_MS);
    const pause = this.nextMs;
    const cap = refused ? RetryPause.REFUSED_MAX_MS : Math.max(RetryPause.MAX_MS, this.nextMs);
    this.nextMs = Math.min(this.nextMs * 2, cap);
    return Math.round(pause * (1 + 0.2 * this.spread()));
  }
}
