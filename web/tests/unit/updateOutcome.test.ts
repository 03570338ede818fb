import { describe, expect, it } from 'vitest';
import { checkError, installOutcome } from '../../src/logic/updateOutcome';

describe('what an Install now reply means', () => {
  it.each([
    [null, { kind: 'started' }],
    [
      'no interactive user session found to launch the installer in (log in on the console or via Remote Desktop, then retry)',
      { kind: 'left-for-admin' },
    ],
    ['SHA-256 mismatch: expected aa got bb', { kind: 'failed', reason: 'SHA-256 mismatch: expected aa got bb' }],
    ['download failed: HTTP 404', { kind: 'failed', reason: 'download failed: HTTP 404' }],
  ])('%s', (error, outcome) => expect(installOutcome(error)).toEqual(outcome));
});

describe('what a check\'s error says', () => {
  it.each([
    ['update check not configured', { key: 'upd_not_configured' }],
    ['fetch failed', { reason: 'fetch failed' }],
  ])('%s', (error, said) => expect(checkError(error)).toEqual(said));
});
