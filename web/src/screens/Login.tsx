import { useEffect, useState } from 'preact/hooks';
import { api, ApiError, errorText } from '../api';
import { t } from '../i18n';
import { Field, Notice } from '../components/ui';
import { Answer } from '../components/Answer';
import { Dialog } from '../components/Dialog';
import { SlowWait } from '../components/SlowWait';
import { loginEndText } from '../loginEnd';
import { loginInTurn, waitSeconds } from '../logic/loginInTurn';
import { refusalText } from '../logic/refusals';
import { useRereadWhileVisible } from '../reread';

// The keyboard starts in the password field: the control that had it (Log out, say) is gone.
const focusOnce = (el: HTMLInputElement | null) => {
  if (el && !el.dataset.focused) {
    el.dataset.focused = '1';
    el.focus();
  }
};

// The password and its check, shared by the login page and the login asked over a screen.
function usePasswordLogin(onLoggedIn: () => void) {
  const [pw, setPw] = useState('');
  const [failed, setErr] = useState<string | null>(null);
  // A busy refusal names a wait: it is counted down, and says "now" once it has passed.
  const [busyUntil, setBusyUntil] = useState<{ refusal: ApiError; until: number } | null>(null);
  const [busy, setBusy] = useState(false);
  const err = useCountedDown(busyUntil) ?? failed;
  const submit = async (e: Event) => {
    e.preventDefault();
    setBusy(true);
    setErr(null);
    setBusyUntil(null);
    try {
      // Another tab of this browser logging in at the same moment is followed, not raced.
      await loginInTurn({
        login: () => api('POST', '/api/login', { password: pw }),
        loggedIn: async () => (await api<{ authed?: boolean }>('GET', '/api/me')).authed === true,
        wait: waitSeconds,
      });
      onLoggedIn();
    } catch (ex) {
      if (ex instanceof ApiError && ex.status === 503 && ex.retryAfter !== null && !ex.toldElsewhere)
        setBusyUntil({ refusal: ex, until: Date.now() + ex.retryAfter * 1000 });
      else setErr(ex instanceof ApiError && ex.status === 401 ? t('wrong_password') : errorText(ex));
    } finally {
      setBusy(false);
    }
  };
  const field = (
    <Field label={t('password')}>
      <input type="password" ref={focusOnce} autocomplete="current-password" value={pw} onInput={(e) => setPw(e.currentTarget.value)} />
    </Field>
  );
  return { submit, field, err, busy };
}

// The refusal's words with the seconds still to wait, each second anew; null without one.
function useCountedDown(busy: { refusal: ApiError; until: number } | null): string | null {
  const [, tick] = useState(0);
  const left = busy ? Math.max(0, Math.ceil((busy.until - Date.now()) / 1000)) : 0;
  useEffect(() => {
    if (!busy || left === 0) return;
    const timer = window.setTimeout(() => tick((n) => n + 1), Math.min(1000, busy.until - Date.now() - (left - 1) * 1000));
    return () => window.clearTimeout(timer);
  });
  if (!busy) return null;
  const r = busy.refusal;
  const reason = r.body && typeof r.body === 'object' ? (r.body as { reason?: unknown }).reason : undefined;
  return refusalText({ status: r.status, error: r.serviceText, retryAfter: left, reason: typeof reason === 'string' ? reason : undefined });
}

// Why the login ended, when it did (null: the first login of this window).
function EndedNotice(props: { endedWhy?: string | null }) {
  return <Notice kind="warn" text={props.endedWhy == null ? null : loginEndText(props.endedWhy)} testId="login-ended-reason" />;
}

export function LoginScreen(props: { onLoggedIn: () => void; endedWhy?: string | null }) {
  const { submit, field, err, busy } = usePasswordLogin(props.onLoggedIn);
  return (
    <div class="center-page">
      <form class="card login-card" onSubmit={submit} data-testid="login">
        <img src="/norvelcom.svg" alt="Norvelcom" height={28} />
        <h1>{t('login_title')}</h1>
        <EndedNotice endedWhy={props.endedWhy} />
        <p class="muted">{t('login_text')}</p>
        {field}
        <Answer kind="error" text={err} />
        <SlowWait login />
        <button type="submit" class="primary" disabled={busy}>
          {t('login')}
        </button>
      </form>
    </div>
  );
}

// The login ended while a form held unsaved changes: logging in again here keeps the screen and
// what it holds; discarding goes to the login page; closing keeps the screen (the next request
// that needs the login asks again).
export function Relogin(props: { onLoggedIn: () => void; onDiscard: () => void; onClose: () => void; endedWhy?: string | null }) {
  const { submit, field, err, busy } = usePasswordLogin(props.onLoggedIn);
  return (
    <Dialog title={t('session_ended_title')} onClose={props.onClose} testId="relogin">
      <form class="form" onSubmit={submit}>
        <EndedNotice endedWhy={props.endedWhy ?? ''} />
        <p>{t('session_ended_text')}</p>
        {field}
        <Answer kind="error" text={err} />
        <SlowWait login />
        <div class="row-actions">
          <button type="submit" class="primary" disabled={busy}>
            {t('login')}
          </button>
          <button type="button" data-testid="relogin-discard" onClick={props.onDiscard}>
            {t('session_discard')}
          </button>
        </div>
      </form>
    </Dialog>
  );
}

// The address of the service on its own machine, at the port this page was served from.
export function localAddress(at: Pick<Location, 'protocol' | 'port'>): string {
  return `${at.protocol}//localhost${at.port ? `:${at.port}` : ''}/`;
}

export function ClosedScreen(props: { onRetry: () => void; endedWhy?: string | null }) {
  // A password set at the service's machine opens the login here by itself.
  useRereadWhileVisible(async () => props.onRetry(), 3000);
  return (
    <div class="center-page">
      <div class="card login-card" data-testid="closed">
        <img src="/norvelcom.svg" alt="Norvelcom" height={28} />
        <h1>{t('closed_title')}</h1>
        <EndedNotice endedWhy={props.endedWhy} />
        <p data-testid="closed-text">{t('closed_text').replace('{address}', localAddress(location))}</p>
        <button onClick={props.onRetry}>{t('retry')}</button>
      </div>
    </div>
  );
}
