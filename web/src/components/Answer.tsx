import { useRef } from 'preact/hooks';
import { Notice } from './ui';
import { useRevealed } from './reveal';

// The answer to an action (Save, Delete, Capture …): placed beside the buttons it answers and
// brought into view when it comes.
export function Answer(props: { kind: 'error' | 'ok' | 'info' | 'warn'; text: string | null | undefined; testId?: string }) {
  const ref = useRef<HTMLDivElement>(null);
  useRevealed(ref, props.text);
  if (!props.text) return null;
  return (
    <div class="answer" ref={ref}>
      <Notice kind={props.kind} text={props.text} testId={props.testId} />
    </div>
  );
}
