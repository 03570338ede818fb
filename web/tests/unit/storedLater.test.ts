import { describe, expect, it } from 'vitest';
import { ApiError } from '../../src/api';
import { storedLater } from '../../src/logic/storedLater';

const ROOM = 'busy: 64 requests wait on this device already (at most 64); try again shortly - the data point is stored and is subscribed once the device has room';
const UNANSWERED = "'/Console/Fader 1' not looked up: Timeout: no GetDirectory reply within 12 s - the data point is stored and is subscribed once the device answers";
const RESTART = 'the service is stopping - the data point is stored and is subscribed when the service starts again';
const refusal = (status: number, body: object) => new ApiError(status, 'app words', body, (body as { error?: string }).error);

describe('a data point stored though its subscribe waits', () => {
  it.each([
    ['stored for when the device has room', refusal(503, { error: ROOM, id: 'e1', ok: false, stored: true }), { id: 'e1', later: 'room' }],
    ['stored for when the device answers', refusal(503, { error: UNANSWERED, id: 'e6', ok: false, stored: true }), { id: 'e6', later: 'answer' }],
    ['stored for when the service runs again', refusal(503, { error: RESTART, id: 'e2', ok: false, stored: true }), { id: 'e2', later: 'restart' }],
    ['an older service that said it by the id alone', refusal(503, { error: ROOM, id: 'e3', ok: false }), { id: 'e3', later: 'room' }],
    ['a busy service that stored nothing', refusal(503, { error: 'busy: no worker was free for this request within 5 s' }), null],
    ['a reply saying it is not stored', refusal(503, { error: ROOM, id: 'e4', stored: false }), null],
    ['another refusal with an id', refusal(409, { error: 'saved elsewhere meanwhile: this is the record as it is now', id: 'e5' }), null],
    ['no reply at all', new ApiError(0, 'unreachable', null), null],
  ])('%s', (_what, e, told) => expect(storedLater(e)).toEqual(told));
});
