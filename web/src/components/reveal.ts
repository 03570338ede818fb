import { useEffect } from 'preact/hooks';
import type { RefObject } from 'preact';

// Brings the element into view whenever its answer appears or changes (`answer`: its text, or
// anything that is new with each answer): on a phone or below a long table the button that
// asked may sit far from where its answer is drawn, and an answer out of view reads as nothing
// having happened. "nearest" leaves a visible answer where it is.
export function useRevealed(ref: RefObject<HTMLElement>, answer: unknown): void {
  useEffect(() => {
    if (answer) ref.current?.scrollIntoView?.({ block: 'nearest' });
  }, [answer]);
}
