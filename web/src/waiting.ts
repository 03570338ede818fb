// The requests that change something (logins too) while they are on their way, so that a screen
// can say it waits, and why, once one has taken longer than a person waits without wondering.
export const SLOW_MS = 2000;

export interface Pending {
  path: string;
  since: number;
}

const pending = new Set<Pending>();

// Notes a request; the returned function notes its end.
export function trackRequest(method: string, path: string): () => void {
  if (method === 'GET' || method === 'HEAD') return () => undefined;
  const p = { path, since: Date.now() };
  pending.add(p);
  return () => pending.delete(p);
}

// The longest-waiting request that passes `which`, once it has waited SLOW_MS; null otherwise.
export function slowRequest(which: (path: string) => boolean, now = Date.now()): Pending | null {
  let oldest: Pending | null = null;
  for (const p of pending) if (which(p.path) && (!oldest || p.since < oldest.since)) oldest = p;
  return oldest && now - oldest.since >= SLOW_MS ? oldest : null;
}
