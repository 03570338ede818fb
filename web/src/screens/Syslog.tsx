import { useEffect, useMemo, useState } from 'preact/hooks';
import { api, errorText } from '../api';
import { getLang, serviceReason, t } from '../i18n';
import { useLive, PHONE_ROW, usePhoneWidth } from '../hooks';
import { VirtualList } from '../components/ui';
import { Answer } from '../components/Answer';
import { withSourcesNamed } from '../logic/addresses';

// Texts from the network are shown as text only: every field is a plain child, never markup.
interface SyslogEntry {
  ts: number;
  source: string;
  host?: string;
  app: string;
  facility: string;
  severity: string;
  message: string;
}

const SEVERITIES = ['emerg', 'crit', 'error', 'warning', 'notice', 'info', 'debug', 'trace'];

function time(ts: number): string {
  return new Date(ts * 1000).toLocaleString(getLang() === 'de' ? 'de-DE' : 'en-GB');
}

export function SyslogScreen() {
  const phone = usePhoneWidth();
  const l = useLive(['syslog', 'nodes']);
  const entries = l.syslog as SyslogEntry[];
  const [enabled, setEnabled] = useState(false);
  const [port, setPort] = useState<number | null>(null);
  const [severity, setSeverity] = useState('');
  const [source, setSource] = useState('');
  const [err, setErr] = useState<string | null>(null);
  const load = async () => {
    try {
      const r = await api<{ enabled: boolean; port: number }>('GET', '/api/syslog/enabled');
      setEnabled(!!r.enabled);
      setPort(r.port);
    } catch (e) {
      setErr(errorText(e));
    }
  };
  useEffect(() => {
    load();
  }, []);
  const toggle = async (on: boolean) => {
    try {
      const r = await api<{ enabled: boolean; error?: string }>('POST', '/api/syslog/enabled', { enabled: on });
      setEnabled(!!r.enabled);
      setErr(r.error ? serviceReason(r.error) : null);
    } catch (e) {
      setErr(errorText(e));
    }
  };
  const sources = useMemo(() => Array.from(new Set(entries.map((e) => e.source))).sort(), [entries]);
  const shown = useMemo(
    () => entries.filter((e) => (!severity || e.severity === severity) && (!source || e.source === source)),
    [entries, severity, source],
  );
  return (
    <section class="screen screen-fill">
      <div class="screen-head">
        <h1>{t('nav_syslog')}</h1>
        <span class="spacer" />
        <label class="switch">
          <input
            type="checkbox"
            role="switch"
            data-testid="syslog-enabled"
            aria-label={t('fac_reception')}
            checked={enabled}
            onChange={(e) => toggle(e.currentTarget.checked)}
          />
          <span class="switch-track" />
          <span data-testid="syslog-state">{t(enabled ? 'fac_receiving' : 'fac_not_receiving')}</span>
        </label>
        <span class="muted">
          {t('fac_port')} <span class="mono" data-testid="syslog-port">{port ?? ''}</span>
        </span>
      </div>
      <Answer kind="error" text={err} testId="syslog-error" />
      <div class="row-actions">
        <label>
          {t('fac_severity')}{' '}
          <select data-testid="syslog-severity" value={severity} onChange={(e) => setSeverity(e.currentTarget.value)}>
            <option value="">{t('fac_all')}</option>
            {SEVERITIES.map((s) => (
              <option value={s}>{s}</option>
            ))}
          </select>
        </label>{' '}
        <label>
          {t('fac_source')}{' '}
          <select data-testid="syslog-source" value={source} onChange={(e) => setSource(e.currentTarget.value)}>
            <option value="">{t('fac_all')}</option>
            {sources.map((s) => (
              <option value={s}>{s}</option>
            ))}
          </select>
        </label>{' '}
        <span class="muted" data-testid="syslog-count">
          {shown.length} {t('fac_shown')}
        </span>
      </div>
      {entries.length === 0 ? <p class="muted">{t('fac_syslog_empty')}</p> : null}
      {shown.length > 0 ? (
        <VirtualList
          label={t('nav_syslog')}
          testId="syslog-list"
          items={shown}
          rowHeight={phone ? PHONE_ROW : 30}
          height="calc(100vh - 240px)"
          keyOf={(e) => `${e.ts}|${e.source}|${e.message}|${entries.indexOf(e)}`}
          head={
            <div class="vhead vcols-syslog" role="row" aria-rowindex={1}>
              <span role="columnheader">{t('time')}</span>
              <span role="columnheader">{t('fac_severity')}</span>
              <span role="columnheader">{t('fac_source')}</span>
              <span role="columnheader">{t('fac_host')}</span>
              <span role="columnheader">{t('fac_app')}</span>
              <span role="columnheader">{t('message')}</span>
            </div>
          }
          render={(e, i) => (
            <div class={`vcells vcols-syslog sev-${e.severity}`} role="row" aria-rowindex={i + 2} data-testid="syslog-row">
              <span role="gridcell" class="small">{time(e.ts)}</span>
              <span role="gridcell" data-testid="syslog-severity-cell">{e.severity}</span>
              <span role="gridcell" class="ellipsis mono">{e.source}</span>
              <span role="gridcell" class="ellipsis">{e.host ?? ''}</span>
              <span role="gridcell" class="ellipsis">{e.app}</span>
              <span role="gridcell" class="ellipsis" title={withSourcesNamed(e.message, l.nodeNames)} data-testid="syslog-message">
                {withSourcesNamed(e.message, l.nodeNames)}
              </span>
            </div>
          )}
        />
      ) : null}
    </section>
  );
}
