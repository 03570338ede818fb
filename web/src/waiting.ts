// The requests a person is waiting for (changes, logins, and the reads a screen or a save makes)
// while they are on their way, so that a screen can say it waits, and why, once one has taken
// longer than a person waits without wondering. The reads a screen repeats in the background to
// follow other users are left out: nobody waits for them.
export const SLOW_MS = 2000;

// One act a person waits for (a Save, say) is often several requests one after another, each
// quick on a slow link: their wait is counted from the first of them. Requests that follow one
// another with a gap shorter than STRETCH_GAP_MS are one stretch; a longer gap (the person
// answering a question, or nothing to do) begins a new one.
export const STRETCH_GAP_MS = 300;

export interface Stretch {
  since: number;
}

export interface Pending {
  path: string;
  since: number;
  read: boolean;
  stretch: Stretch;
}

const pending = new Set<Pending>();
const ended = new Set<() => void>();
let background = 0;
let stretch: Stretch | null = null;
let lastEnd = -Infinity;

// Runs `start` (which sends its first request at once) as a background read: not waited for.
export function inBackground<T>(start: () => T): T {
  background++;
  try {
    return start();
  } finally {
    background--;
  }
}

// Notes a request; the returned function notes its end (and tells who listens at once, so a
// note about it goes when the answer comes, not a beat later).
export function trackRequest(method: string, path: string): () => void {
  const read = method === 'GET' || method === 'HEAD';
  if (read && background > 0) return () => undefined;
  const now = Date.now();
  if (!stretch || (pending.size === 0 && now - lastEnd > STRETCH_GAP_MS)) stretch = { since: now };
  const p = { path, since: now, read, stretch };
  pending.add(p);
  return () => {
    pending.delete(p);
    if (pending.size === 0) lastEnd = Date.now();
    for (const f of ended) f();
  };
}

export function onRequestEnded(f: () => void): () => void {
  ended.add(f);
  return () => ended.delete(f);
}

// The longest-waiting request that passes `which`, once its stretch has waited SLOW_MS; null
// otherwise. Its stretch says since when the person waits.
export function slowRequest(which: (path: string) => boolean, now = Date.now()): Pending | null {
  let oldest: Pending | null = null;
  for (const p of pending) if (which(p.path) && (!oldest || p.since < oldest.since)) oldest = p;
  return oldest && now - oldest.stretch.since >= SLOW_MS ? oldest : null;
}

// Why a request waits, as far as the app can tell: a quick look at the service (`/health`, which
// waits for nothing) answered within PROBE_MS means the service has the request and is busy with
// it; no answer within that means the way to the service is slow (the user's link, or the host).
export const PROBE_MS = 1000;
export type WaitCause = 'unknown' | 'service' | 'link';

export function probeCause(told: (cause: WaitCause) => void, look: () => Promise<unknown> = () => fetch('/health', { cache: 'no-store', credentials: 'same-origin' })): () => void {
  let done = false;
  const timer = setTimeout(() => {
    if (!done) told('link');
    done = true;
  }, PROBE_MS);
  look().then(
    () => {
      if (!done) told('service');
      done = true;
      clearTimeout(timer);
    },
    () => {
      if (!done) told('link');
      done = true;
      clearTimeout(timer);
    },
  );
  return () => {
    done = true;
    clearTimeout(timer);
  };
}
