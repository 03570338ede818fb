import { describe, expect, it } from 'vitest';
import { ApiError } from '../../src/api';
import { bodyOverCreated, CREATED_MEANWHILE, createdMeanwhile } from '../../src/logic/createdMeanwhile';
import type { DataPoint } from '../../src/logic/datapoints';

const theirs = { id: 'a1', name: 'Tally (A)', protocol: 'node', ip: 'broker', path: '/MQTT/tally', value: 'ON', version: 'v3' } as unknown as DataPoint;

describe('a create refused because someone else created the entry meanwhile', () => {
  it.each([
    ['the refusal of a create', new ApiError(409, 'x', { current: theirs, error: CREATED_MEANWHILE, ok: false }), 'a1'],
    ['a stale save is another question', new ApiError(409, 'x', { current: theirs, error: 'saved elsewhere meanwhile: this is the record as it is now', ok: false }), undefined],
    ['a refusal without the entry', new ApiError(409, 'x', { error: CREATED_MEANWHILE, ok: false }), undefined],
    ['any other failure', new ApiError(400, 'x', { error: 'need protocol+ip+path', ok: false }), undefined],
    ['not an answer of the service', new Error('offline'), undefined],
  ])('%s', (_what, e, id) => {
    expect(createdMeanwhile(e)?.id).toBe(id);
  });
});

describe('what a create sent, applied over the entry made meanwhile', () => {
  it.each([
    ['a typed value is sent', { create: true, name: 'Tally (B)', protocol: 'node', ip: 'broker', path: '/MQTT/tally', value: 'OFF' }, { value: 'OFF' }],
    ['an empty typed value is sent as sent', { create: true, name: 'Tally (B)', value: '' }, { value: '' }],
    ['no value: the entry keeps its own', { create: true, name: 'Tally (B)', protocol: 'node', ip: 'broker', path: '/MQTT/tally' }, { keepValue: true }],
  ])('%s', (_what, sent, valuePart) => {
    const body = bodyOverCreated(sent, theirs);
    expect(body).toEqual({ name: 'Tally (B)', id: 'a1', protocol: 'node', ip: 'broker', path: '/MQTT/tally', version: 'v3', ...valuePart });
    expect('create' in body).toBe(false);
  });

  it("a rule's destination goes with it", () => {
    const body = bodyOverCreated({ create: true, name: 'r', destination: 'node://mixer/fader1' }, theirs);
    expect(body.destination).toBe('node://mixer/fader1');
    expect(body.id).toBe('a1');
  });
});
