import { useEffect, useState } from 'preact/hooks';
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
      {rows.length === 0 && !err ? <p class="muted">{t('no_logs')}</p> : null}
      {rows.length > 0 ? (
        <>
          <div class="vhead vcols-logs">
            <span>{t('time')}</span>
            <span>{t('level')}</span>
            <span>{t('source')}</span>
            <span>{t('message')}</span>
          </div>
          <VirtualList
            items={rows}
            rowHeight={30}
            height="calc(100vh - 200px)"
            keyOf={(r) => String(r.id)}
            render={(r) => (
              <div class={`vcells vcols-logs level-${r.level}`}>
                <span class="small">{formatTime(r.ts, lang)}</span>
                <span>{r.level}</span>
                <span class="ellipsis">{r.source}</span>
                <span class="ellipsis" title={r.message}>
                  {r.message}
                </span>
              </div>
            )}
          />
        </>
      ) : null}
    </section>
  );
}
