import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const sent: Record<string, unknown>[] = [];
const handlers = new Map<string, (m: any) => void>();
vi.mock('../../src/live', () => ({
  live: {
    send: (m: Record<string, unknown>) => sent.push(m),
    onType: (type: string, fn: (m: any) => void) => {
      handlers.set(type, fn);
      return () => handlers.delete(type);
    },
  },
}));

import { MONITOR_RESTART_MS, MONITOR_RESTARTS, MonitorLink, type MonitorState } from '../../src/logic/monitorLink';

// A peer connection whose state the test sets.
class FakePeer {
  static last: FakePeer | null = null;
  connectionState = 'new';
  remoteDescription: unknown = null;
  onconnectionstatechange: (() => void) | null = null;
  ontrack = null;
  onicecandidate = null;
  constructor() {
    FakePeer.last = this;
  }
  async setRemoteDescription(d: unknown) {
    this.remoteDescription = d;
  }
  async createAnswer() {
    return { sdp: 'v=0\r\n' };
  }
  async setLocalDescription() {}
  async addIceCandidate() {}
  close() {}
  become(state: string) {
    this.connectionState = state;
    this.onconnectionstatechange?.();
  }
}

const REQUEST = { type: 'tolvareen.monitor.start', group: '239.1.1.1', port: 5004 };

describe('a monitor session the browser loses', () => {
  let states: MonitorState[];
  let restarts: number[];
  let link: MonitorLink;
  const offer = async () => {
    handlers.get('tolvareen.monitor.offer')!({ sdp: 'v=0\r\n' });
    await vi.waitFor(() => expect(FakePeer.last?.remoteDescription).not.toBeNull());
    return FakePeer.last!;
  };
  const starts = () => sent.filter((m) => m.type === REQUEST.type).length;

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    sent.length = 0;
    FakePeer.last = null;
    (globalThis as any).RTCPeerConnection = FakePeer;
    states = [];
    restarts = [];
    link = new MonitorLink({ state: (s) => states.push(s), error: () => undefined, stream: () => undefined, restarted: (n) => restarts.push(n) });
  });
  afterEach(() => vi.useRealTimers());

  it('is asked for again, and a connection that came up between failures resets the count', async () => {
    link.start(REQUEST);
    for (let round = 0; round < MONITOR_RESTARTS + 2; round++) {
      const pc = await offer();
      pc.become('connected');
      pc.become('failed');
      vi.advanceTimersByTime(MONITOR_RESTART_MS);
    }
    expect(starts()).toBe(MONITOR_RESTARTS + 3);
    expect(restarts.every((n) => n === 1)).toBe(true);
    expect(states).not.toContain('failed');
  });

  it('stays failed after as many failures in a row without a connection', async () => {
    link.start(REQUEST);
    for (let round = 0; round <= MONITOR_RESTARTS; round++) {
      (await offer()).become('failed');
      vi.advanceTimersByTime(MONITOR_RESTART_MS);
    }
    expect(restarts).toEqual(Array.from({ length: MONITOR_RESTARTS }, (_, i) => i + 1));
    expect(starts()).toBe(MONITOR_RESTARTS + 1);
    expect(states[states.length - 1]).toBe('failed');
  });

  it('is not asked for again once stopped', async () => {
    link.start(REQUEST);
    (await offer()).become('failed');
    link.stop();
    vi.advanceTimersByTime(MONITOR_RESTART_MS * 2);
    expect(starts()).toBe(1);
    expect(sent[sent.length - 1]).toEqual({ type: 'tolvareen.monitor.stop' });
  });
});
