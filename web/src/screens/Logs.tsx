import { useEffect, useState } from 'preact/hooks';
import { navigate, PHONE_ROW, usePhoneWidth } from '../hooks';
import { api, errorText } from '../api';
import { getLang, t } from '../i18n';
import { formatTime } from '../logic/datapoints';
import { Notice, VirtualList } from '../components/ui';

interface LogRow {
  id: number;
  ts: number;
  source: string;
  level: string;
  message: string;
}

export function LogsScreen() {
  const phone = usePhoneWidth();
  const [rows, setRows] = useState<LogRow[]>([]);
  const [err, setErr] = useState<string | null>(null);
  const load = async () => {
    try {
      const r = await api<LogRow[]>('GET', '/api/logs');
      setRows(Array.isArray(r) ? r : []);
      setErr(null);
    } catch (e) {
      setErr(errorText(e));
    }
  };
  useEffect(() => {
    load();
  }, []);
  const lang = getLang();
  return (
    <section class="screen screen-fill">
      <div class="screen-head">
        <h1>{t('nav_logs')}</h1>
        <span class="spacer" />
        <button onClick={load}>{t('refresh')}</button>
      </div>
      <Notice kind="error" text={err} />
      {rows.length === 0 && !err ? (
        <div class="card" data-testid="logs-empty">
          <p>{t('logs_empty_what')}</p>
          <p>
            {t('logs_empty_rules')}{' '}
            <a
              href="/syslog"
              data-testid="logs-to-syslog"
              onClick={(e) => {
                e.preventDefault();
                navigate('/syslog');
              }}
            >
              {t('nav_syslog')}
            </a>
            .
          </p>
          <p>{t('logs_empty_service')}</p>
        </div>
      ) : null}
      {rows.length > 0 ? (
        <VirtualList
          label={t('nav_logs')}
          items={rows}
          rowHeight={phone ? PHONE_ROW : 30}
          height="calc(100vh - 200px)"
          keyOf={(r) => String(r.id)}
          head={
            <div class="vhead vcols-logs" role="row" aria-rowindex={1}>
              <span role="columnheader">{t('time')}</span>
              <span role="columnheader">{t('level')}</span>
              <span role="columnheader">{t('source')}</span>
              <span role="columnheader">{t('message')}</span>
            </div>
          }
          render={(r, i) => (
            <div class={`vcells vcols-logs level-${r.level}`} role="row" aria-rowindex={i + 2}>
              <span role="gridcell" class="small">{formatTime(r.ts, lang)}</span>
              <span role="gridcell">{r.level}</span>
              <span role="gridcell" class="ellipsis">{r.source}</span>
              <span role="gridcell" class="ellipsis" title={r.message}>
                {r.message}
              </span>
            </div>
          )}
        />
      ) : null}
    </section>
  );
}
