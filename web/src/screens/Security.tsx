import { useEffect, useState } from 'preact/hooks';
import { api, errorText } from '../api';
import { t, type Key } from '../i18n';
import { Field } from '../components/ui';
import { ReadOnlyNote } from '../components/ReadOnlyNote';
import { Answer } from '../components/Answer';
import type { Me } from '../app';
import { CHANGED_HERE, CLEARED_HERE, loginEnded } from '../loginEnd';

export function SecurityScreen(props: { me: Me }) {
  const [set, setSet] = useState<boolean | null>(null);
  const [pw, setPw] = useState('');
  const [pw2, setPw2] = useState('');
  const [current, setCurrent] = useState('');
  // The service's reason, or the app's own text kept as its key so that it follows a language switch.
  const [err, setErr] = useState<string | { key: Key } | null>(null);
  const [ok, setOk] = useState<Key | null>(null);
  const load = async () => {
    try {
      const r = await api<{ passwordSet: boolean }>('GET', '/api/password');
      setSet(!!r.passwordSet);
    } catch (e) {
      setErr(errorText(e));
    }
  };
  useEffect(() => {
    load();
  }, []);
  const needsCurrent = !props.me.local && !!set;
  const submit = async (password: string) => {
    setErr(null);
    setOk(null);
    if (password && password !== pw2) {
      setErr({ key: 'sec_mismatch' });
      return;
    }
    try {
      // Over the network the service wants the current password before it changes or clears it.
      const body = needsCurrent ? { password, currentPassword: current } : { password };
      const r = await api<{ passwordSet: boolean }>('POST', '/api/password', body);
      setSet(!!r.passwordSet);
      setPw('');
      setPw2('');
      setCurrent('');
      // Every login over the network ended with it, this browser's own when it is one of them.
      if (!props.me.local) loginEnded(password ? CHANGED_HERE : CLEARED_HERE);
      else setOk('sec_saved_logins_ended');
    } catch (e) {
      setErr(errorText(e));
    }
  };
  return (
    <section class="screen">
      <h1>{t('nav_security')}</h1>
      <div class="card">
        <p>
          {t('sec_you')} {props.me.local ? t('sec_local') : t('sec_remote')}. {t('role')}: <b>{props.me.role}</b>
          {props.me.user ? ` (${props.me.user})` : ''}
        </p>
        {set !== null ? <p data-testid="pw-state">{set ? t('sec_state_set') : t('sec_state_unset')}</p> : null}
      </div>
      <form
        class="card form"
        onSubmit={(e) => {
          e.preventDefault();
          submit(pw);
        }}
      >
        <h2>{t(set ? 'sec_change' : 'sec_set')}</h2>
        <ReadOnlyNote />
        <p class="muted small" data-testid="sec-ends-logins">{t('sec_ends_logins')}</p>
        {needsCurrent ? (
          <Field label={t('password_current')}>
            <input
              type="password"
              autocomplete="current-password"
              value={current}
              onInput={(e) => setCurrent(e.currentTarget.value)}
            />
          </Field>
        ) : null}
        <Field label={t('password')}>
          <input type="password" autocomplete="new-password" value={pw} onInput={(e) => setPw(e.currentTarget.value)} />
        </Field>
        <Field label={t('password_repeat')}>
          <input type="password" autocomplete="new-password" value={pw2} onInput={(e) => setPw2(e.currentTarget.value)} />
        </Field>
        <Answer kind="error" text={err && typeof err === 'object' ? t(err.key) : err} testId="sec-error" />
        <Answer kind="ok" text={ok && t(ok)} />
        <div class="row-actions">
          <button type="submit" class="primary" disabled={!pw}>
            {t(set ? 'sec_change' : 'sec_set')}
          </button>
          <button type="button" class="danger" disabled={!set} onClick={() => confirm(t('sec_clear_confirm')) && submit('')}>
            {t('sec_clear')}
          </button>
        </div>
      </form>
    </section>
  );
}
