import { describe, expect, it } from 'vitest';
import { LOGIN_ENDED_CODE, loginEndedWhy, probeRefusedSocket, TOO_MANY_LOGINS, whyEnded } from '../../src/logic/socketRefusal';
import { refusalText } from '../../src/logic/refusals';
import { authReasonText, CHANGED_HERE, loginEndText, moreTelling } from '../../src/loginEnd';
import { secretForBody } from '../../src/components/NodeSecretField';
import { t } from '../../src/i18n';

function answering(status: number, body: string): typeof fetch {
  return (async () => new Response(body, { status })) as unknown as typeof fetch;
}

describe('a live connection the service ends or refuses for the login', () => {
  it.each([
    [LOGIN_ENDED_CODE, 'login ended: password changed', 'password changed'],
    [LOGIN_ENDED_CODE, 'login ended: logged out', 'logged out'],
    [LOGIN_ENDED_CODE, 'login ended', ''],
    [
      LOGIN_ENDED_CODE,
      'login ended: signed out because too many sessions were opened from this address',
      'signed out because too many sessions were opened from this address',
    ],
    [1000, 'login ended: logged out', null],
    [1006, '', null],
    [1013, 'too many browser connections', null],
  ])('code %i with "%s" tells %s', (code, reason, why) => expect(loginEndedWhy(code, reason)).toBe(why));

  it('a refused upgrade asked again tells a login from a bound and from no service', async () => {
    expect(await probeRefusedSocket('ws://h/ws', answering(401, '{"ok":false,"error":"login required"}'))).toEqual({ reason: '', loginRequired: true, why: '' });
    expect(await probeRefusedSocket('ws://h/ws', answering(401, '{"ok":false,"error":"login ended: the service restarted","reason":"restarted"}'))).toEqual({ reason: '', loginRequired: true, why: 'restarted' });
    expect(await probeRefusedSocket('ws://h/ws', answering(403, '{"ok":false,"error":"Set a password for LAN/WAN login"}'))).toEqual({ reason: '', loginRequired: true, why: '' });
    expect(await probeRefusedSocket('ws://h/ws', answering(503, '{"ok":false,"error":"too many browser connections"}'))).toEqual({
      reason: 'too many browser connections',
      loginRequired: false,
    });
    const down = (async () => {
      throw new TypeError('Failed to fetch');
    }) as unknown as typeof fetch;
    expect(await probeRefusedSocket('ws://h/ws', down)).toEqual({ reason: '', loginRequired: false });
  });

  it('keeps the most telling reason and words each one', () => {
    expect(moreTelling(CHANGED_HERE, 'password changed')).toBe(CHANGED_HERE);
    expect(moreTelling('password changed', '')).toBe('password changed');
    expect(moreTelling(null, '')).toBe('');
    expect(moreTelling('logged out', 'password changed')).toBe('password changed');
    expect(loginEndText('password changed')).toBe(t('login_ended_password_changed'));
    expect(loginEndText('expired')).toBe(t('login_ended_expired'));
    expect(loginEndText('restarted')).toBe(t('login_ended_restarted'));
    expect(loginEndText('')).toBe(t('login_ended_other'));
  });

  // A session ended for room: the login page says so in the user's language, from the live
  // connection's close, a refused request's reason, or the text of its error.
  it.each([
    ['de', 'Sie wurden abgemeldet, weil von dieser Adresse aus zu viele Sitzungen geöffnet wurden. Melden Sie sich wieder an.'],
    ['en', 'You were signed out because too many sessions were opened from this address. Log in again.'],
  ] as const)('says in %s why a session ended for room', (l, text) => {
    expect(loginEndText(TOO_MANY_LOGINS, l)).toBe(text);
    expect(loginEndText(whyEnded({ reason: 'too-many-logins' }) ?? '', l)).toBe(text);
    expect(authReasonText(`login ended: ${TOO_MANY_LOGINS}`, l)).toBe(text);
    expect(refusalText({ status: 401, error: `login required: ${TOO_MANY_LOGINS}`, reason: 'too-many-logins' }, l)).toBe(text);
  });

  it('says the service\'s login texts in the app\'s language and passes others on', () => {
    expect(authReasonText('login required')).toBe(t('auth_login_required'));
    expect(authReasonText('current password wrong')).toBe(t('auth_current_wrong'));
    expect(authReasonText('node not found')).toBe('node not found');
    expect(authReasonText('login ended: password changed')).toBe(t('login_ended_password_changed'));
    expect(authReasonText('login ended: the service restarted')).toBe(t('login_ended_restarted'));
  });
});

describe('what a node form sends of its password', () => {
  it.each([
    ['nothing typed: the stored one stays', '', false, {}],
    ['a new one typed', 'n3w', false, { password: 'n3w' }],
    ['removed explicitly', '', true, { password: '' }],
  ])('%s', (_, typed, remove, body) => expect(secretForBody(typed as string, remove as boolean)).toEqual(body));
});
