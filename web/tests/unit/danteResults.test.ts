import { describe, expect, it } from 'vitest';
import { DanteResultLog, failureReason, MAX_DANTE_RESULTS, parseDanteResult, type DanteResult } from '../../src/logic/danteResults';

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
    // the library's own texts, and a Poco exception's text, as they come
    ['invalid argument', -1, 'invalid argument (-1)'],
    ['timeout', -3, 'timeout (-3)'],
    ['Net Exception: no route', -10, 'Net Exception: no route (-10)'],
    ['', -5, '? (-5)'],
  ])('names the reason of %s', (status, rcCode, text) => {
    expect(failureReason(result({ ok: false, status, rcCode }), say)).toBe(text);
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
});
