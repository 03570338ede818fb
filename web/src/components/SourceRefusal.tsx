import { serviceReason, t } from '../i18n';

// A source its node refused to subscribe, with the node's reason (the service's state of the
// source, carried by its entries as "subscribeError"). "mark": a sign before the source in a
// list row, the reason in its tooltip and for screen readers; "line": one line of a list cell;
// "full": the editor's line with what it means for the rule.
export function SourceRefusal(props: { reason: string; as: 'mark' | 'line' | 'full' }) {
  const said = `${t('source_not_subscribed')}: ${serviceReason(props.reason)}`;
  if (props.as === 'mark')
    return (
      <span class="outcome-failed source-refused-mark" title={said} data-testid="source-refused">
        <span aria-hidden="true">✗ </span>
        <span class="sr-only">{said}</span>
      </span>
    );
  if (props.as === 'line')
    return (
      <span class="outcome-failed" title={said} data-testid="source-refused-line">
        <span aria-hidden="true">✗ </span>
        {said}
      </span>
    );
  return (
    <div class="outcome-failed source-refused" role="alert" data-testid="editor-source-refused">
      <span aria-hidden="true">✗ </span>
      {said}
      <div class="muted small">{t('source_not_subscribed_hint')}</div>
    </div>
  );
}
