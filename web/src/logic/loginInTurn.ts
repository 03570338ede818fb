// A login refused because another tab or window of this browser is logging in: the app waits the
// "Retry-After" it was told, then follows that login (the tabs share the browser's cookies, so its
// session is this tab's too) or, when that one did not get in, sends its own again.
import { ApiError } from '../api';
import { ONE_LOGIN_AT_A_TIME } from './refusals';

export function isOneLoginAtATime(e: unknown): e is ApiError {
  return e instanceof ApiError && e.status === 503 && e.serviceText.startsWith(ONE_LOGIN_AT_A_TIME);
}

export interface LoginSteps {
  login: () => Promise<unknown>; // sends the password
  loggedIn: () => Promise<boolean>; // the browser holds a live login now
  wait: (seconds: number) => Promise<void>;
}

// Resolves once this browser is logged in; throws the refusal of any other kind, or the last
// "one login at a time" after `tries` of them.
export async function loginInTurn(steps: LoginSteps, tries = 10): Promise<void> {
  for (let refused = 1; ; refused++) {
    try {
      await steps.login();
      return;
    } catch (e) {
      if (!isOneLoginAtATime(e) || refused >= tries) throw e;
      await steps.wait(Math.max(1, e.retryAfter ?? 1));
      if (await steps.loggedIn().catch(() => false)) return;
    }
  }
}

export const waitSeconds = (seconds: number) => new Promise<void>((resolve) => window.setTimeout(resolve, seconds * 1000));
