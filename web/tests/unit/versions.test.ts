import { afterEach, describe, expect, it, vi } from 'vitest';
import { api, ApiError, onUnauthorized } from '../../src/api';
import { checkStale, saveAsked, type StaleOutcome } from '../../src/components/StaleSave';
import { conflictCurrent, withVersion } from '../../src/logic/versions';
import { whyEnded } from '../../src/loginEnd';

type Rec = { name: string; version?: string };
const conflict = (current: unknown) => new ApiError(409, 'changed since', { error: 'changed since', current });

// A service holding one record: a write based on another version than the stored one is refused
// with the record as stored now; `between` runs once just before the write it is given for.
function service(start: Rec, between: Record<number, Rec> = {}) {
  const s = { stored: start, writes: [] as { rec: Rec; version?: string }[], tries: 0 };
  const write = async (rec: Rec, basedOn: Rec) => {
    const body = withVersion({ name: rec.name }, basedOn);
    const other = between[s.tries++];
    if (other) s.stored = other;
    if (body.version !== undefined && body.version !== s.stored.version) throw conflict(s.stored);
    s.writes.push({ rec, version: body.version });
    s.stored = { name: rec.name, version: s.stored.version === undefined ? undefined : `${s.stored.version}+` };
  };
  return { s, write };
}

describe('a save is asked again when the record was saved meanwhile', () => {
  it.each([
    ['no save meanwhile: written once, asked once', {}, 1, 'mine'],
    ['a save while the question was open: asked again, nothing undone unseen', { 0: { name: 'theirs-2', version: 'v2' } }, 2, 'mine'],
    ['two saves meanwhile: asked each time', { 0: { name: 'theirs-2', version: 'v2' }, 1: { name: 'theirs-3', version: 'v3' } }, 3, 'mine'],
  ])('%s', async (_case, between, asks, written) => {
    const { s, write } = service({ name: 'opened', version: 'v1' }, between as Record<number, Rec>);
    const seen: Rec[] = [];
    const out = await saveAsked<Rec>({
      stored: s.stored,
      ask: async (now): Promise<StaleOutcome<Rec>> => {
        seen.push(now);
        return { save: { ...now, name: 'mine' } };
      },
      write,
      reread: async () => s.stored,
      current: (c) => c as Rec,
    });
    expect(out).toEqual({ save: expect.objectContaining({ name: written }) });
    expect(seen.length).toBe(asks);
    expect(s.writes.length).toBe(1);
    // The one write was based on the last record the user was shown.
    expect(s.writes[0].version).toBe(seen[seen.length - 1].version);
  });

  it('a write made with nothing to ask about and refused is asked about as a first time, not "again"', async () => {
    const { s, write } = service({ name: '', version: 'free' }, { 0: { name: 'theirs', version: 'v2' } });
    const again: boolean[] = [];
    const out = await saveAsked<Rec>({
      stored: s.stored,
      ask: async (now, a) => {
        again.push(a);
        // With no one to answer it, a question put is answered Cancel.
        const o = await checkStale({ what: 'x', opened: { name: '' }, stored: { name: now.name }, form: { name: 'mine' }, fields: ['name'], label: String, again: a });
        return 'save' in o ? { save: { ...now, ...o.save } } : 'theirs' in o ? { theirs: now } : o;
      },
      write,
      reread: async () => s.stored,
      current: (c) => c as Rec,
    });
    expect(again).toEqual([false, false]);
    expect(out).toEqual({ cancelled: true });
    expect(s.writes).toEqual([]);
  });

  it('Take theirs after a refusal hands back the newer record and writes nothing', async () => {
    const { s, write } = service({ name: 'opened', version: 'v1' }, { 0: { name: 'theirs-2', version: 'v2' } });
    let round = 0;
    const out = await saveAsked<Rec>({
      stored: s.stored,
      ask: async (now) => (round++ === 0 ? { save: { ...now, name: 'mine' } } : { theirs: now }),
      write,
      reread: async () => s.stored,
      current: (c) => c as Rec,
    });
    expect(out).toEqual({ theirs: { name: 'theirs-2', version: 'v2' } });
    expect(s.writes).toEqual([]);
  });

  it('Take theirs shows the record as stored at the answer, not as it was when the question opened', async () => {
    const { s, write } = service({ name: 'theirs-1', version: 'v2' });
    const out = await saveAsked<Rec>({
      stored: s.stored,
      ask: async () => {
        // Someone saves again while the question is open.
        s.stored = { name: 'theirs-2', version: 'v3' };
        return { theirs: { name: 'theirs-1', version: 'v2' } };
      },
      write,
      reread: async () => s.stored,
      current: (c) => c as Rec,
    });
    expect(out).toEqual({ theirs: { name: 'theirs-2', version: 'v3' } });
    expect(s.writes).toEqual([]);
  });

  it('Take theirs of a record deleted meanwhile fails as the read does', async () => {
    const gone = new ApiError(404, 'not found', null);
    const run = saveAsked<Rec>({
      stored: { name: 'x', version: 'v1' },
      ask: async (now) => ({ theirs: now }),
      write: async () => undefined,
      reread: async () => {
        throw gone;
      },
      current: (c) => c as Rec,
    });
    await expect(run).rejects.toBe(gone);
  });

  it.each([
    ['a record with no version is written as before', { name: 'x' }, new ApiError(500, 'boom', null)],
    ['a refusal naming no newer record is the failure it is', { name: 'x', version: 'v1' }, new ApiError(409, 'busy', { error: 'busy' })],
    ['a refusal naming the same version does not ask forever', { name: 'x', version: 'v1' }, conflict({ name: 'x', version: 'v1' })],
  ])('%s', async (_case, stored, failure) => {
    const run = saveAsked<Rec>({
      stored: stored as Rec,
      ask: async (now) => ({ save: now }),
      write: async () => {
        throw failure;
      },
      reread: async () => stored as Rec,
      current: (c) => c as Rec,
    });
    await expect(run).rejects.toBe(failure);
  });
});

describe('versions on the wire', () => {
  it.each([
    [{ a: 1 }, { version: 'v7' }, { a: 1, version: 'v7' }],
    [{ a: 1 }, {}, { a: 1 }],
    [{ a: 1 }, undefined, { a: 1 }],
    [{ a: 1 }, { version: 12 }, { a: 1, version: '12' }],
  ])('%j based on %j sends %j', (body, basedOn, sent) => expect(withVersion(body, basedOn)).toEqual(sent));

  it.each([
    [conflict({ name: 'n', version: 'v2' }), { name: 'n', version: 'v2' }],
    [new ApiError(409, 'x', { error: 'x' }), undefined],
    [new ApiError(404, 'gone', { error: 'gone', current: {} }), undefined],
    [new Error('other'), undefined],
  ])('the record a refusal carries', (e, current) => expect(conflictCurrent(e)).toEqual(current));
});

describe('why a refusal for lack of a login says the login ended', () => {
  it.each([
    [{ error: 'login required', reason: 'password-changed' }, 'password changed'],
    [{ error: 'login required', reason: 'logged-out' }, 'logged out'],
    [{ error: 'login required', reason: 'cleared' }, 'password cleared'],
    [{ error: 'login required', reason: 'restarted' }, 'restarted'],
    [{ error: 'login required', reason: 'expired' }, 'expired'],
    [
      { error: 'login required: signed out because too many sessions were opened from this address', reason: 'too-many-logins' },
      'signed out because too many sessions were opened from this address',
    ],
    [{ error: 'login required', reason: 'login-required' }, ''],
    [{ error: 'login required', reason: 'something new' }, ''],
    [{ error: 'login required' }, undefined],
    ['login required', undefined],
  ])('%j tells %j', (body, why) => expect(whyEnded(body)).toBe(why));
});

describe('a request refused for lack of a login tells the app why', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    onUnauthorized(null);
  });
  const refusing = (status: number, body: string) => vi.fn(() => Promise.resolve({ ok: false, status, text: () => Promise.resolve(body) }));

  it.each([
    [401, '{"ok":false,"error":"login ended: password changed","reason":"password-changed"}', 'password changed'],
    [401, '{"ok":false,"error":"login ended: logged out","reason":"logged-out"}', 'logged out'],
    [401, '{"ok":false,"error":"login required","reason":"password-changed"}', 'password changed'],
    [401, '{"ok":false,"error":"login required","reason":"restarted"}', 'restarted'],
    [401, '{"ok":false,"error":"login required","reason":"login-required"}', ''],
    [401, '{"ok":false,"error":"login required"}', ''],
    [403, '{"ok":false,"error":"Set a password for LAN/WAN login"}', ''],
    [403, '{"ok":false,"error":"current password wrong"}', null],
    [409, '{"ok":false,"error":"saved elsewhere meanwhile","current":{}}', null],
  ])('%i %s: the login ended hook hears %j', async (status, body, why) => {
    const heard: string[] = [];
    onUnauthorized((w) => heard.push(w));
    vi.stubGlobal('fetch', refusing(status, body));
    await api('GET', '/api/nodes').catch(() => undefined);
    expect(heard).toEqual(why === null ? [] : [why]);
  });
});
