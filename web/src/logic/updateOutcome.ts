// What an "Install now" reply means for the user. A service without a desktop session cannot
// start the installer: it downloads and verifies it and leaves it for the administrator, and
// says so in its reply's error text. That is the expected end of an install here, not a failure.
const NO_SESSION = 'no interactive user session found';

export type InstallOutcome = { kind: 'started' } | { kind: 'left-for-admin' } | { kind: 'failed'; reason: string };

export function installOutcome(error: string | null): InstallOutcome {
  if (error === null) return { kind: 'started' };
  if (error.startsWith(NO_SESSION)) return { kind: 'left-for-admin' };
  return { kind: 'failed', reason: error };
}
