import { describe, expect, it } from 'vitest';
import { oneAtATime } from '../../src/logic/oneAtATime';

// A job whose runs end when the test says so.
function heldJob() {
  const ends: (() => void)[] = [];
  let started = 0;
  const job = () => {
    started++;
    return new Promise<void>((resolve) => ends.push(resolve));
  };
  const endNext = async () => {
    ends.shift()?.();
    for (let i = 0; i < 5; i++) await Promise.resolve();
  };
  return { job, endNext, started: () => started };
}

describe('a job run one at a time', () => {
  it('calls during a run start no second run beside it, and one more run after it', async () => {
    const h = heldJob();
    const run = oneAtATime(h.job);
    void run();
    for (let i = 0; i < 20; i++) void run();
    expect(h.started()).toBe(1);
    await h.endNext();
    expect(h.started()).toBe(2);
    await h.endNext();
    expect(h.started()).toBe(2);
    void run();
    expect(h.started()).toBe(3);
  });

  it('a failed run does not stop the next', async () => {
    let calls = 0;
    const run = oneAtATime(async () => {
      calls++;
      throw new Error('service gone');
    });
    await run();
    await run();
    expect(calls).toBe(2);
  });
});
