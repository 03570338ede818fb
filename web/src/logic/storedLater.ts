// A data point the service stored though it could not subscribe its source at once: a device
// with no room for another waiting subscribe, one that did not answer the subscribe in time (or a
// service that is stopping) gets the entry
// stored all the same, answered 503 with Retry-After, "stored": true and the entry's "id"; the
// service subscribes it by itself once the device has room or answers (or once it runs again). That answer
// is a success to tell, not a refusal: asking again would only find the stored entry.
import { api, ApiError } from '../api';

export type Later = 'room' | 'answer' | 'restart';

export function storedLater(e: unknown): { id: string; later: Later } | null {
  if (!(e instanceof ApiError) || e.status !== 503) return null;
  const body = e.body as { stored?: unknown; id?: unknown } | null;
  if (!body || typeof body !== 'object' || typeof body.id !== 'string' || !body.id) return null;
  // Older services said it only by the "id" beside their refusal.
  if (body.stored !== undefined && body.stored !== true) return null;
  const said = e.serviceText;
  const later: Later = /when the service starts again/.test(said) ? 'restart' : /once the device answers/.test(said) ? 'answer' : 'room';
  return { id: body.id, later };
}

// Creates or updates an entry of `kind`: its id, and when its source is subscribed later, that.
export async function postEntry(kind: string, body: object): Promise<{ id?: string; later?: Later }> {
  try {
    const r = await api<{ id?: unknown }>('POST', `/api/store/${kind}`, body);
    return { id: typeof r?.id === 'string' ? r.id : undefined };
  } catch (e) {
    const stored = storedLater(e);
    if (!stored) throw e;
    return stored;
  }
}

// The key of the text that says when a stored entry's values come.
export function storedLaterText(later: Later): 'point_stored_at_restart' | 'point_stored_unanswered' | 'point_stored_deferred' {
  if (later === 'restart') return 'point_stored_at_restart';
  return later === 'answer' ? 'point_stored_unanswered' : 'point_stored_deferred';
}
