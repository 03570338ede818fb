// The outcomes of Dante subscribe and unsubscribe commands, newest first: each success, and
// each failure with its reason. Shown on the Dante and the routing-group screens.
import { failureReason } from '../logic/danteResults';
import { useDanteResults } from './danteData';
import { dt } from './danteTexts';

export function DanteResults(props: { pending?: string | null }) {
  const results = useDanteResults();
  return (
    <div class="card" style="max-width: none">
      <h2>{dt('results')}</h2>
      {props.pending ? <p class="small muted" data-testid="dante-pending">{props.pending}</p> : null}
      {results.length === 0 ? <p class="muted">{dt('no_results')}</p> : null}
      <ul class="plain" data-testid="dante-results" aria-live="polite">
        {results.map((r, i) => (
          <li key={results.length - i} data-ok={r.ok ? '1' : '0'} data-rx={r.rxDevice} class={r.ok ? 'ok' : 'danger'}>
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
