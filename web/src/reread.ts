import { useEffect, useRef } from 'preact/hooks';
import { oneAtATime } from './logic/oneAtATime';
import { inBackground } from './waiting';

// What other users save reaches a screen by no live message: the screen reads it again every
// few seconds while it is in view, and at once when it comes back into view. One read at a time;
// the latest `read` of the component is the one called.
export const REREAD_MS = 2000;

export function useRereadWhileVisible(read: () => Promise<void>, everyMs = REREAD_MS): void {
  const latest = useRef(read);
  latest.current = read;
  useEffect(() => {
    // Repeated reads are nobody's wait: the slow-wait note leaves them out.
    const run = oneAtATime(() => inBackground(() => latest.current()));
    const timer = window.setInterval(() => {
      if (!document.hidden) void run();
    }, everyMs);
    const onShown = () => {
      if (!document.hidden) void run();
    };
    document.addEventListener('visibilitychange', onShown);
    return () => {
      window.clearInterval(timer);
      document.removeEventListener('visibilitychange', onShown);
    };
  }, []);
}

// True once an error says the record is not there (any more).
export const isGone = (e: unknown): boolean => typeof e === 'object' && e !== null && (e as { status?: number }).status === 404;
