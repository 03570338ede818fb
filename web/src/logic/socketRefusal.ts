// Why the service did not take the live connection. A browser's WebSocket shows nothing of the
// answer to a refused upgrade, so after a connection that never opened the same address is asked
// once more as a plain request: a service that refuses browsers (too many at once, too many
// from this address) answers it with the same JSON error, and one that wants a login (the
// session ended, the service restarted, the password changed) with 401 or 403. No answer at all
// means the service cannot be reached.
export interface SocketProbe {
  reason: string; // the refusal's text, for the bounds on browsers; empty otherwise
  loginRequired: boolean; // the service wants a login before it takes this browser
  why?: string; // why the login ended, as the refusal's body says ("" when it does not)
}

// Why the service ended a session for room, as it words it.
export const TOO_MANY_LOGINS = 'signed out because too many sessions were opened from this address';

// Why a refusal for lack of a login says the login ended ("reason" of its body), as the live
// connection words it; undefined when it does not say.
const REFUSAL_WHY: Record<string, string> = {
  'logged-out': 'logged out',
  'password-changed': 'password changed',
  cleared: 'password cleared',
  restarted: 'restarted',
  expired: 'expired',
  'too-many-logins': TOO_MANY_LOGINS,
  'login-required': '',
};

export function whyEnded(body: unknown): string | undefined {
  const reason = body && typeof body === 'object' ? (body as { reason?: unknown }).reason : undefined;
  return typeof reason === 'string' ? (REFUSAL_WHY[reason] ?? '') : undefined;
}

export async function probeRefusedSocket(wsUrl: string, fetcher: typeof fetch = fetch): Promise<SocketProbe> {
  const none = { reason: '', loginRequired: false };
  try {
    const url = wsUrl.replace(/^ws(s?):/i, 'http$1:');
    const res = await fetcher(url, { credentials: 'same-origin', cache: 'no-store' });
    if (res.status === 401 || res.status === 403) {
      const body = await res.json().catch(() => null);
      return { reason: '', loginRequired: true, why: whyEnded(body) ?? '' };
    }
    if (res.status !== 503 && res.status !== 429) return none;
    const body = await res.json();
    return { reason: body && typeof body.error === 'string' ? body.error : '', loginRequired: false };
  } catch {
    return none;
  }
}

export async function socketRefusal(wsUrl: string, fetcher: typeof fetch = fetch): Promise<string> {
  return (await probeRefusedSocket(wsUrl, fetcher)).reason;
}

// The close code of a live connection whose login ended; its reason reads "login ended: " and why.
export const LOGIN_ENDED_CODE = 4401;

// Why the login ended, from a close's code and reason; null when the close is of another kind.
export function loginEndedWhy(code: number, reason: string): string | null {
  if (code !== LOGIN_ENDED_CODE) return null;
  const m = /^login ended(?::\s*(.*))?$/.exec(reason || '');
  return m ? (m[1] ?? '').trim() : '';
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
