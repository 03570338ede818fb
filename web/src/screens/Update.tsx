import { useState } from 'preact/hooks';
import { api, errorText, serviceText } from '../api';
import { serviceReason, t, type Key } from '../i18n';
import { ReadOnlyNote } from '../components/ReadOnlyNote';
import { Answer } from '../components/Answer';
import { checkError, installOutcome } from '../logic/updateOutcome';

interface UpdateInfo {
  available: boolean;
  current: string;
  error: string;
  latest: string;
  sha256: string;
  url: string;
}

function checkErrorText(error: string): string {
  const said = checkError(error);
  return 'key' in said ? t(said.key) : serviceReason(said.reason);
}

export function UpdateScreen() {
  const [info, setInfo] = useState<UpdateInfo | null>(null);
  const [err, setErr] = useState<string | null>(null);
  // Kept as its key: the result follows a language switch.
  const [ok, setOk] = useState<Key | null>(null);
  const [busy, setBusy] = useState(false);
  const check = async () => {
    setBusy(true);
    setErr(null);
    setOk(null);
    try {
      setInfo(await api<UpdateInfo>('GET', '/api/update/check'));
    } catch (e) {
      setErr(errorText(e));
    } finally {
      setBusy(false);
    }
  };
  const install = async () => {
    setBusy(true);
    setErr(null);
    setOk(null);
    let error: string | null = null;
    let shown = '';
    try {
      await api('POST', '/api/update/run', {});
    } catch (e) {
      error = serviceText(e);
      shown = errorText(e);
    }
    try {
      const outcome = installOutcome(error, shown);
      if (outcome.kind === 'failed') setErr(outcome.reason);
      else setOk(outcome.kind === 'started' ? 'upd_started' : 'upd_left_for_admin');
    } finally {
      setBusy(false);
    }
  };
  return (
    <section class="screen">
      <h1>{t('nav_update')}</h1>
      <ReadOnlyNote />
      <div class="card">
        <button class="primary" onClick={check} disabled={busy}>
          {t('upd_check')}
        </button>
        {info ? (
          <dl class="facts">
            <dt>{t('upd_current')}</dt>
            <dd class="mono">{info.current}</dd>
            <dt>{t('upd_latest')}</dt>
            <dd class="mono">{info.latest || '—'}</dd>
          </dl>
        ) : null}
        {info?.error ? <Answer kind="error" text={checkErrorText(info.error)} testId="update-check-error" /> : null}
        {info && !info.error ? <Answer kind="info" text={info.available ? t('upd_available') : t('upd_none')} /> : null}
        {info?.available && !info.error ? (
          <button onClick={install} disabled={busy}>
            {t('upd_install')}
          </button>
        ) : null}
        <Answer kind="error" text={err} testId="update-error" />
        <Answer kind="ok" text={ok && t(ok)} testId="update-result" />
      </div>
    </section>
  );
}
