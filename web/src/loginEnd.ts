// A login that ended, wherever the app learns of it (the live connection closed for it, a
// request refused for lack of a login, this browser's own password change), reaches the app
// through one hook, with why: the app then shows the login page with the reason, or asks for
// the login over a screen that holds unsaved work.
import { t, type Key, type Lang, getLang } from './i18n';
import { TOO_MANY_LOGINS } from './logic/socketRefusal';

// Why texts of the app's own, beside those the service sends ("logged out", "password changed",
// "password cleared", "expired", and TOO_MANY_LOGINS).
export const CHANGED_HERE = 'password changed here';
export const CLEARED_HERE = 'password cleared here';

let hook: ((why: string) => void) | null = null;

export function onLoginEnded(f: ((why: string) => void) | null): void {
  hook = f;
}

export function loginEnded(why: string): void {
  hook?.(why);
}

// A later word on the same end does not replace the more telling one: this browser's own
// password change is also told by the service as "password changed", and a request refused
// after the live connection told why says no more than "login required".
export function moreTelling(before: string | null, now: string): string {
  if (before && !now) return before;
  if (before === CHANGED_HERE && now === 'password changed') return before;
  if (before === CLEARED_HERE && now === 'password cleared') return before;
  return now;
}

// Why a refusal says the login ended: kept beside the live connection's reading of it.
export { whyEnded } from './logic/socketRefusal';

const WHY_KEYS: Record<string, Key> = {
  'logged out': 'login_ended_logged_out',
  restarted: 'login_ended_restarted',
  'the service restarted': 'login_ended_restarted',
  expired: 'login_ended_expired',
  'password changed': 'login_ended_password_changed',
  'password cleared': 'login_ended_password_cleared',
  [TOO_MANY_LOGINS]: 'login_ended_too_many_logins',
  [CHANGED_HERE]: 'login_ended_changed_here',
  [CLEARED_HERE]: 'login_ended_cleared_here',
};

export function loginEndText(why: string, l: Lang = getLang()): string {
  return t(WHY_KEYS[why] ?? 'login_ended_other', l);
}

// The service's fixed texts about logins and the password, in the user's language; any other
// reason is shown as the service gave it.
const AUTH_REASONS: Record<string, Key> = {
  'login required': 'auth_login_required',
  'current password required': 'auth_current_required',
  'current password wrong': 'auth_current_wrong',
  'wrong password': 'wrong_password',
  'Set a password for LAN/WAN login': 'auth_set_password_first',
  'could not persist password': 'auth_not_persisted',
};

export function authReasonText(reason: string, l: Lang = getLang()): string {
  // "login ended: password changed": the refusal's words for why, as the login page says them.
  const ended = /^login ended(?::\s*(.*))?$/.exec(reason);
  if (ended) return loginEndText((ended[1] ?? '').trim(), l);
  const key = AUTH_REASONS[reason];
  return key ? t(key, l) : reason;
}
