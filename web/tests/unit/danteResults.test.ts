import { describe, expect, it } from 'vitest';
import { DanteResultLog, failureReason, MAX_DANTE_RESULTS, OutcomeWait, parseDanteResult, type DanteResult } from '../../src/logic/danteResults';

const result = (over: Partial<DanteResult> = {}): DanteResult => ({
  rxDevice: '10.0.0.7',
  rxChannel: 'in2',
  txDevice: 'Stage-Box',
  txChannel: 'out3',
  ok: true,
  rcCode: 0,
  status: 'ok',
  ...over,
});

describe('Dante command results', () => {
  it('reads the payload of "tolvareen.dante.result"', () => {
    const payload = { ok: false, rcCode: -2, rxChannel: '1', rxDevice: 'Gone-Box', status: 'rx_device_open_failed', txChannel: 'out1', txDevice: 'Other' };
    expect(parseDanteResult(payload)).toEqual(payload);
    expect(parseDanteResult({ ok: true, rxDevice: 'R', rxChannel: '3' })).toEqual(
      result({ rxDevice: 'R', rxChannel: '3', txDevice: '', txChannel: '', status: '' }),
    );
  });

  it.each([[null], ['x'], [{}], [{ ok: 'true', rxDevice: 'R' }], [{ ok: true }], [{ ok: true, rxDevice: 5 }]])(
    'ignores a payload without a result: %j',
    (payload) => expect(parseDanteResult(payload)).toBeNull(),
  );

  const say = (key: string) => `<${key}>`;
  it.each([
    ['rx_device_open_failed', -2, '<reason_rx_open> (rx_device_open_failed, -2)'],
    ['rx_channel_unresolved', -3, '<reason_rx_channel> (rx_channel_unresolved, -3)'],
    ['context_create_failed', -1, '<reason_context> (context_create_failed, -1)'],
    ['controller_stopped', -12, '<reason_stopped> (controller_stopped, -12)'],
    ['exception', -11, '<reason_exception> (exception, -11)'],
    // the library's texts in words, with the text and code for reference
    ['invalid argument', -1, '<reason_invalid> (invalid argument, -1)'],
    ['timeout', -3, '<reason_rx_silent> (timeout, -3)'],
    ['device rejected request', -7, '<reason_rejected> (device rejected request, -7)'],
    ['Net Exception: no route', -10, '<reason_exception> (Net Exception: no route, -10)'],
    ['something new', -42, 'something new (-42)'],
    ['', -5, '? (-5)'],
  ])('names the reason of %s', (status, rcCode, text) => {
    expect(failureReason(result({ ok: false, status, rcCode }), say)).toBe(text);
  });

  it('names a receiving device that did not answer before any channel', () => {
    const silent = { ok: false, rxDevice: '10.0.0.9', rxAnswered: false };
    expect(failureReason(result({ ...silent, status: 'rx_channel_unresolved', rcCode: -3 }), say)).toBe('<reason_rx_silent> (rx_channel_unresolved, -3)');
    expect(failureReason(result({ ...silent, status: 'timeout', rcCode: -3 }), say)).toBe('<reason_rx_silent> (timeout, -3)');
    // A device that could not be opened at all says so as before.
    expect(failureReason(result({ ...silent, status: 'rx_device_open_failed', rcCode: -2 }), say)).toBe('<reason_rx_open> (rx_device_open_failed, -2)');
    // A device that answered without the channel is the channel's fault.
    expect(failureReason(result({ ok: false, rxAnswered: true, status: 'rx_channel_unresolved', rcCode: -3 }), say)).toBe(
      '<reason_rx_channel> (rx_channel_unresolved, -3)',
    );
  });

  it('reads the time, the origin and whether the device answered', () => {
    const payload = { ok: false, origin: 'task', rcCode: -3, rxAnswered: false, rxChannel: 'in1', rxDevice: 'R', status: 'timeout', ts: 1_700_000_000, txChannel: 'o', txDevice: 'T' };
    expect(parseDanteResult(payload)).toMatchObject({ time: 1_700_000_000, origin: 'task', rxAnswered: false });
    expect(parseDanteResult({ ...payload, origin: 'robot', ts: 'x', rxAnswered: 1 })).not.toHaveProperty('origin');
  });

  it('waits for as many outcomes as a user queued, not counting a task\'s', () => {
    const w = new OutcomeWait(2);
    w.note(result({ origin: 'task' }));
    expect(w.remaining).toBe(2);
    w.note(result({ origin: 'user' }));
    w.note(result()); // from a service that does not say who asked
    w.note(result());
    expect(w.remaining).toBe(0);
    expect(new OutcomeWait(-1).remaining).toBe(0);
  });

  it('keeps the newest results first, up to its bound, and tells each change', () => {
    const log = new DanteResultLog();
    const told: number[] = [];
    const off = log.listen((list) => told.push(list.length));
    for (let i = 1; i <= MAX_DANTE_RESULTS + 10; i++) log.add(result({ rxChannel: String(i) }));
    expect(log.list()).toHaveLength(MAX_DANTE_RESULTS);
    expect(log.list()[0].rxChannel).toBe(String(MAX_DANTE_RESULTS + 10));
    expect(log.list()[MAX_DANTE_RESULTS - 1].rxChannel).toBe('11');
    expect(told).toHaveLength(MAX_DANTE_RESULTS + 10);
    off();
    log.add(result());
    expect(told).toHaveLength(MAX_DANTE_RESULTS + 10);
  });

  it('keeps its results across a reload in the given store, and reads back only results', () => {
    const kept = new Map<string, string>();
    const store = { getItem: (k: string) => kept.get(k) ?? null, setItem: (k: string, v: string) => void kept.set(k, v) };
    const log = new DanteResultLog(store);
    log.add(result({ rxChannel: '1', time: 1700000000, origin: 'task' }));
    log.add(result({ rxChannel: '2', ok: false, rcCode: -2, status: 'rx_device_open_failed', rxAnswered: false }));
    expect(new DanteResultLog(store).list()).toEqual(log.list());
    kept.set('tvq.danteResults', JSON.stringify([{ ok: true }, 'x', { ok: true, rxDevice: 'R', rxChannel: '3' }]));
    expect(new DanteResultLog(store).list().map((r) => r.rxDevice)).toEqual(['R']);
    kept.set('tvq.danteResults', '{not json');
    expect(new DanteResultLog(store).list()).toEqual([]);
  });
});
