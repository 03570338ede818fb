// The outcomes of Dante subscribe and unsubscribe commands, newest first: each success, and
// each failure with its reason. Shown on the Dante and the routing-group screens.
import { failureReason, type DanteResult } from '../logic/danteResults';
import { getLang } from '../i18n';
import { useDanteResults } from './danteData';
import { dt } from './danteTexts';
import { useRef } from 'preact/hooks';
import { useRevealed } from '../components/reveal';

// When the outcome was known, and who asked: a user, or a task that applies a group on its own.
function whenAndWho(r: DanteResult): string {
  const parts: string[] = [];
  if (r.time) parts.push(new Date(r.time * 1000).toLocaleString(getLang() === 'de' ? 'de-DE' : 'en-GB'));
  if (r.origin) parts.push(dt(r.origin === 'task' ? 'by_task' : 'by_user'));
  return parts.join(' · ');
}

export function DanteResults(props: { pending?: string | null }) {
  const results = useDanteResults();
  // What Apply waits for is its answer: brought into view as it comes (on a phone, below the fold).
  const pendingRef = useRef<HTMLParagraphElement>(null);
  useRevealed(pendingRef, !!props.pending); // once as it comes, not again as its count falls
  return (
    <div class="card" style="max-width: none">
      <h2>{dt('results')}</h2>
      {props.pending ? (
        <p class="small muted" data-testid="dante-pending" role="status" ref={pendingRef}>
          {props.pending}
        </p>
      ) : null}
      {results.length === 0 && !props.pending ? <p class="muted">{dt('no_results')}</p> : null}
      <ul class="plain" data-testid="dante-results" aria-live="polite">
        {results.map((r, i) => (
          <li key={results.length - i} data-ok={r.ok ? '1' : '0'} data-rx={r.rxDevice} data-origin={r.origin} class={r.ok ? 'ok' : 'danger'}>
            {r.time || r.origin ? <span class="small muted">{whenAndWho(r)} </span> : null}
            <span class="mono">
              {r.rxDevice}:{r.rxChannel} {r.txDevice ? `⇦ ${r.txDevice}:${r.txChannel}` : `(${dt('unsubscribe')})`}
            </span>{' '}
            — {r.ok ? dt('result_ok') : `${dt('result_failed')}: ${failureReason(r, dt)}`}
          </li>
        ))}
      </ul>
    </div>
  );
}
