// A create that found an entry someone else made meanwhile: the service answers 409 with that
// entry and writes nothing. Applied over it only when the user chooses so, as a change of that
// entry by its id, based on its version.
import type { DataPoint } from './datapoints';
import { conflictCurrent, versionOf } from './versions';

export const CREATED_MEANWHILE = 'created meanwhile: an entry of this source exists already';

// The entry a refused create carries; undefined for any other failure (a stale save's 409 too).
export function createdMeanwhile(e: unknown): DataPoint | undefined {
  const body = typeof e === 'object' && e !== null ? (e as { body?: unknown }).body : undefined;
  if (!body || typeof body !== 'object' || (body as { error?: unknown }).error !== CREATED_MEANWHILE) return undefined;
  const current = conflictCurrent(e) as Partial<DataPoint> | undefined;
  return current && typeof current.id === 'string' ? (current as DataPoint) : undefined;
}

// What a create sent, sent again over the entry made meanwhile: that entry by id, with its source
// and version; a value only where the create sent one, otherwise the entry keeps its own.
export function bodyOverCreated(sent: Record<string, unknown>, current: DataPoint): Record<string, unknown> {
  const { create: _create, keepValue: _keep, ...rest } = sent;
  const body: Record<string, unknown> = { ...rest, id: current.id, protocol: current.protocol, ip: current.ip, path: current.path };
  if (!('value' in rest)) body.keepValue = true;
  const version = versionOf(current);
  if (version !== undefined) body.version = version;
  return body;
}
