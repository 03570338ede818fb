import { describe, expect, it } from 'vitest';
import { MonitorPlayer, type PlayerElement, type PlayerReport } from '../../src/logic/monitorPlayer';

// An audio element whose play() answers as each test says, and whose playing time the test moves.
class FakeElement implements PlayerElement {
  srcObject: MediaProvider | null = null;
  paused = true;
  currentTime = 0;
  plays = 0;
  constructor(private answer: (n: number) => Promise<void> | 'never') {}
  play(): Promise<void> {
    this.plays++;
    const a = this.answer(this.plays);
    if (a === 'never') {
      this.paused = false;
      return new Promise(() => undefined);
    }
    return a.then(() => {
      this.paused = false;
    });
  }
}

function run(answer: (n: number) => Promise<void> | 'never') {
  const el = new FakeElement(answer);
  const reports: PlayerReport[] = [];
  let tick: () => void = () => undefined;
  let stopped = false;
  const stream = {} as MediaStream;
  const player = new MonitorPlayer(el, stream, (r) => reports.push(r), {
    every(_ms, fn) {
      tick = fn;
      return () => (stopped = true);
    },
  });
  player.start();
  const settle = () => new Promise((r) => setTimeout(r, 0));
  return { el, reports, player, stream, check: async () => (tick(), settle()), settle, isStopped: () => stopped };
}

const last = <T>(list: T[]) => list[list.length - 1];
const refused = () => Promise.reject(Object.assign(new Error('play() can only be initiated by a user gesture.'), { name: 'NotAllowedError' }));

describe('the monitor player', () => {
  it('plays at once and leaves a playing element alone', async () => {
    const t = run(() => Promise.resolve());
    await t.settle();
    expect(t.reports).toEqual([{ state: 'playing', reason: null, attached: 1 }]);
    for (let i = 1; i <= 3; i++) {
      t.el.currentTime = i;
      await t.check();
    }
    expect(t.el.plays).toBe(1);
    expect(t.el.srcObject).toBe(t.stream);
  });

  it('says a refused play() with the browser\'s reason and asks again until it plays', async () => {
    const t = run((n) => (n < 3 ? refused() : Promise.resolve()));
    await t.settle();
    expect(last(t.reports)).toEqual({ state: 'refused', reason: 'NotAllowedError: play() can only be initiated by a user gesture.', attached: 1 });
    await t.check();
    expect(last(t.reports)).toMatchObject({ state: 'refused', attached: 2 });
    await t.check();
    expect(last(t.reports)).toEqual({ state: 'playing', reason: null, attached: 3 });
  });

  it('attaches again an element whose playing time stands still', async () => {
    const t = run(() => Promise.resolve());
    await t.settle();
    await t.check(); // the first look only notes the time
    expect(t.el.plays).toBe(1);
    await t.check(); // still 0 after a whole check: no output runs
    expect(t.el.plays).toBe(2);
    expect(t.el.srcObject).toBe(t.stream);
    expect(last(t.reports)).toEqual({ state: 'playing', reason: null, attached: 2 });
  });

  it('never interrupts a play() under way, however long it takes', async () => {
    const t = run(() => 'never');
    for (let i = 0; i < 5; i++) await t.check();
    expect(t.el.plays).toBe(1);
    expect(t.reports).toEqual([]);
  });

  it('reports nothing after it stopped and lets the stream go', async () => {
    let release: () => void = () => undefined;
    const t = run(() => new Promise<void>((r) => (release = r)));
    t.player.stop();
    release();
    await t.settle();
    expect(t.reports).toEqual([]);
    expect(t.el.srcObject).toBeNull();
    expect(t.isStopped()).toBe(true);
  });
});
