import { t } from '../i18n';
import { Field } from './ui';

// What a node form sends of the password or token: the one typed; "" when the stored one is
// to be removed; nothing at all (the service keeps the stored one) when neither.
export function secretForBody(typed: string, remove: boolean): { password?: string } {
  if (typed) return { password: typed };
  return remove ? { password: '' } : {};
}

// The node's password or token. The service never hands a stored one out: the field stays empty,
// says that one is stored, and keeps it unless a new one is typed or it is removed explicitly.
export function NodeSecretField(props: {
  label: string;
  hint: string;
  error?: string | null;
  stored: boolean;
  value: string;
  onInput: (value: string) => void;
  removed: boolean;
  onRemoved: (removed: boolean) => void;
}) {
  const { stored, removed } = props;
  return (
    <div class="secret-field" data-testid="node-secret">
      <Field label={props.label} hint={stored && !removed ? t('node_secret_stored') : props.hint} error={props.error}>
        <input
          name="password"
          type="password"
          autocomplete="new-password"
          placeholder={stored && !removed ? '••••••••' : undefined}
          disabled={removed}
          value={props.value}
          onInput={(e) => props.onInput(e.currentTarget.value)}
        />
      </Field>
      {stored && removed ? (
        <p class="small" data-testid="node-secret-removed">
          {t('node_secret_removed')}{' '}
          <button type="button" class="btn-small" onClick={() => props.onRemoved(false)}>
            {t('node_secret_keep')}
          </button>
        </p>
      ) : null}
      {stored && !removed ? (
        <button
          type="button"
          class="btn-small danger"
          data-testid="node-secret-remove"
          aria-label={`${props.label}: ${t('node_secret_remove')}`}
          onClick={() => {
            props.onInput('');
            props.onRemoved(true);
          }}
        >
          {t('node_secret_remove')}
        </button>
      ) : null}
    </div>
  );
}
