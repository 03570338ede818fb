// What an "Install now" reply means for the user. A service without a desktop session cannot
// start the installer: it downloads and verifies it and leaves it for the administrator, and
// says so in its reply's error text. That is the expected end of an install here, not a failure.
const NO_SESSION = 'no interactive user session found';

export type InstallOutcome = { kind: 'started' } | { kind: 'left-for-admin' } | { kind: 'failed'; reason: string };

// `error`: the service's own words; `shown`: what the user reads of them.
export function installOutcome(error: string | null, shown: string = error ?? ''): InstallOutcome {
  if (error === null) return { kind: 'started' };
  if (error.startsWith(NO_SESSION)) return { kind: 'left-for-admin' };
  return { kind: 'failed', reason: shown };
}

// What a check's error says in the user's language: the service's known texts by their key;
// any other is the service's own words.
const CHECK_ERRORS: Record<string, 'upd_not_configured'> = { 'update check not configured': 'upd_not_configured' };

export type CheckError = { key: 'upd_not_configured' } | { reason: string };

export function checkError(error: string): CheckError {
  const key = CHECK_ERRORS[error];
  return key ? { key } : { reason: error };
}
