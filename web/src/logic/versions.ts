// Whether a record is still the one the user saw is decided by the service at the write: every
// record carries a "version", a write may send the version it was based on, and a write based on
// an older one is refused with 409 and the record as stored now. A service or record that gives
// no version is written as before.

export interface Versioned {
  version?: string;
}

export function versionOf(record: unknown): string | undefined {
  const v = record && typeof record === 'object' ? (record as Versioned).version : undefined;
  return typeof v === 'string' || typeof v === 'number' ? String(v) : undefined;
}

// The body of a write, with the version of the record it was based on when that has one.
export function withVersion<B extends object>(body: B, basedOn: unknown): B & Versioned {
  const version = versionOf(basedOn);
  return version === undefined ? body : { ...body, version };
}

// The record a 409 carries: what the write was refused for being older than; undefined for any
// other failure.
export function conflictCurrent(e: unknown): unknown {
  if (typeof e !== 'object' || e === null || (e as { status?: number }).status !== 409) return undefined;
  const body = (e as { body?: unknown }).body;
  const current = body && typeof body === 'object' ? (body as { current?: unknown }).current : undefined;
  return current && typeof current === 'object' ? current : undefined;
}

// A DELETE (or a capture) based on the record as the user saw it: its version rides in the query.
export function pathWithVersion(path: string, basedOn: unknown): string {
  const version = versionOf(basedOn);
  return version === undefined ? path : `${path}?version=${encodeURIComponent(version)}`;
}
