import { useState } from 'preact/hooks';
import { api, ApiError, errorText } from '../api';
import { t } from '../i18n';
import { Field, Notice } from '../components/ui';

export function LoginScreen(props: { onLoggedIn: () => void }) {
  const [pw, setPw] = useState('');
  const [err, setErr] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const submit = async (e: Event) => {
    e.preventDefault();
    setBusy(true);
    setErr(null);
    try {
      await api('POST', '/api/login', { password: pw });
      props.onLoggedIn();
    } catch (ex) {
      setErr(ex instanceof ApiError && ex.status === 401 ? t('wrong_password') : errorText(ex));
    } finally {
      setBusy(false);
    }
  };
  return (
    <div class="center-page">
      <form class="card login-card" onSubmit={submit} data-testid="login">
        <img src="/norvelcom.svg" alt="Norvelcom" height={28} />
        <h1>{t('login_title')}</h1>
        <p class="muted">{t('login_text')}</p>
        <Field label={t('password')}>
          <input type="password" autoFocus autocomplete="current-password" value={pw} onInput={(e) => setPw(e.currentTarget.value)} />
        </Field>
        <Notice kind="error" text={err} />
        <button type="submit" class="primary" disabled={busy}>
          {t('login')}
        </button>
      </form>
    </div>
  );
}

export function ClosedScreen(props: { onRetry: () => void }) {
  return (
    <div class="center-page">
      <div class="card login-card" data-testid="closed">
        <img src="/norvelcom.svg" alt="Norvelcom" height={28} />
        <h1>{t('closed_title')}</h1>
        <p>{t('closed_text')}</p>
        <button onClick={props.onRetry}>{t('retry')}</button>
      </div>
    </div>
  );
}
