// Thin client of the REST API. Errors carry the app's words for the service's refusal (its
// "error" kept beside them), and the app's own reason when no reply came at all.
import { t } from './i18n';
import { whyEnded } from './loginEnd';
import { refusalText, retryAfterSeconds } from './logic/refusals';
import { trackRequest } from './waiting';
import { toldOwnSave } from './ownSaves';

// `message` is what the user reads, in the app's language; `serviceText` the service's own words
// (its "error"), for code that tells refusals apart.
export class ApiError extends Error {
  public serviceText: string;
  // Seconds the service said to wait before asking again ("Retry-After"), when it said.
  public retryAfter: number | null = null;
  // A login that ended: the login page or the question over the screen tells it, not the screen.
  public toldElsewhere = false;
  constructor(
    public status: number,
    message: string,
    public body: unknown,
    serviceText?: string,
  ) {
    super(message);
    this.serviceText = serviceText ?? message;
  }
}

// The service's own words of a refusal (its "error"), or the message of any other failure.
export function serviceText(e: unknown): string {
  return e instanceof ApiError ? e.serviceText : errorText(e);
}

// Called when the service refuses a request for lack of a login (the session ended, or the
// password was changed or cleared), so the app can show the login page again.
// The hook hears why, as the live connection tells it, when the refusal says.
let unauthorizedHook: ((why: string) => void) | null = null;
export function onUnauthorized(f: ((why: string) => void) | null): void {
  unauthorizedHook = f;
}

// Counts the logins this page made: a refusal of a request sent under an earlier login says
// nothing of the login in force now.
let loginsMade = 0;

export async function api<T = any>(method: string, path: string, body?: unknown): Promise<T> {
  const sentUnder = loginsMade;
  const init: RequestInit = { method, credentials: 'same-origin', headers: {} };
  if (body !== undefined) {
    init.body = JSON.stringify(body);
    (init.headers as Record<string, string>)['Content-Type'] = 'application/json';
  }
  let res: Response;
  let text: string;
  const ended = trackRequest(method, path);
  try {
    try {
      res = await fetch(path, init);
    } catch {
      // No reply began: the service is not running or the way to it is down. The browser's own
      // words ("Failed to fetch", "NetworkError …") say neither, nor what to do.
      throw new ApiError(0, t('unreachable'), null);
    }
    try {
      text = await res.text();
    } catch {
      // The connection broke while the reply came: whether the request was carried out is not known.
      throw new ApiError(0, t('no_reply'), null);
    }
  } finally {
    ended();
  }
  let data: any = null;
  if (text) {
    try {
      data = JSON.parse(text);
    } catch {
      data = text;
    }
  }
  if (res.ok && path.startsWith('/api/login')) loginsMade++;
  // Refused under a login that has since been replaced by a new one: nothing was done, so it is
  // asked again under the new login rather than taken for the end of that one.
  if (res.status === 401 && sentUnder !== loginsMade) return api<T>(method, path, body);
  if (!res.ok) {
    const msg =
      data && typeof data === 'object' && typeof data.error === 'string' && data.error
        ? data.error
        : typeof data === 'string' && data
          ? data
          : `HTTP ${res.status}`;
    const loginEnded =
      (res.status === 401 || res.status === 403) &&
      (/^login required\b/.test(msg) || msg === 'Set a password for LAN/WAN login' || whyEnded(data) !== undefined) &&
      !path.startsWith('/api/login');
    if (loginEnded) unauthorizedHook?.(whyEnded(data) ?? '');
    // The refusal in the user's language; the body and serviceText keep the service's words.
    const reason = data && typeof data === 'object' && typeof data.reason === 'string' ? data.reason : undefined;
    const retryAfter = retryAfterSeconds(res.headers?.get('Retry-After'));
    const e = new ApiError(res.status, refusalText({ status: res.status, error: msg, retryAfter, reason }), data, msg);
    e.toldElsewhere = loginEnded && unauthorizedHook !== null;
    e.retryAfter = retryAfter;
    throw e;
  }
  if (method !== 'GET' && method !== 'HEAD') toldOwnSave(data);
  return data as T;
}

// What a screen shows of a failure; nothing for a login that ended, which the login tells.
export function errorText(e: unknown): string {
  if (e instanceof ApiError && e.toldElsewhere) return '';
  if (e instanceof Error) return e.message;
  return String(e);
}
