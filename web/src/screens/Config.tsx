import { useState } from 'preact/hooks';
import { api, ApiError, errorText } from '../api';
import { t } from '../i18n';
import { Notice } from '../components/ui';

const SECTIONS = ['nodes', 'variables', 'rules', 'scheduledTasks', 'routingGroups'];

function Report(props: { report: any }) {
  const r = props.report;
  if (!r || typeof r !== 'object') return null;
  return (
    <div class="result" data-testid="import-report">
      <h3>{t('import_report')}</h3>
      {r.ok ? <Notice kind="ok" text={`ok (${r.mode})`} /> : <Notice kind="error" text={`${r.phase ? `[${r.phase}] ` : ''}${r.error ?? ''}`} />}
      {Array.isArray(r.errors) && r.errors.length ? (
        <ul class="errors">
          {r.errors.map((e: string, i: number) => (
            <li key={i}>{e}</li>
          ))}
          {r.moreErrors ? <li>…</li> : null}
        </ul>
      ) : null}
      {r.backup ? (
        <p class="small">
          {t('backup')}: <span class="mono">{r.backup}</span>
        </p>
      ) : null}
      {r.ok ? (
        <table class="table">
          <thead>
            <tr>
              <th>{t('section')}</th>
              <th>{t('added')}</th>
              <th>{t('updated_n')}</th>
              <th>{t('unchanged')}</th>
              <th>{t('skipped')}</th>
            </tr>
          </thead>
          <tbody>
            {SECTIONS.filter((s) => r[s]).map((s) => (
              <tr key={s}>
                <td>{s}</td>
                <td>{r[s].added}</td>
                <td>{r[s].updated}</td>
                <td>{r[s].unchanged}</td>
                <td>{r[s].skipped}</td>
              </tr>
            ))}
            <tr>
              <td>globalVars / settings</td>
              <td colSpan={4}>
                {r.globalVars?.set ?? 0} / {r.settings?.set ?? 0}
              </td>
            </tr>
          </tbody>
        </table>
      ) : null}
      {r.removed ? <p class="small mono">removed: {JSON.stringify(r.removed)}</p> : null}
      {Array.isArray(r.skipped) && r.skipped.length ? (
        <table class="table">
          <thead>
            <tr>
              <th>{t('section')}</th>
              <th>{t('name')}</th>
              <th>{t('reason')}</th>
            </tr>
          </thead>
          <tbody>
            {r.skipped.map((s: any, i: number) => (
              <tr key={i}>
                <td>{s.section}</td>
                <td>{s.name || s.id}</td>
                <td>{s.reason}</td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : null}
      {Array.isArray(r.warnings) && r.warnings.length ? (
        <>
          <h4>{t('warnings')}</h4>
          <ul>
            {r.warnings.map((w: string, i: number) => (
              <li key={i}>{w}</li>
            ))}
          </ul>
        </>
      ) : null}
    </div>
  );
}

export function ConfigScreen() {
  const [file, setFile] = useState<File | null>(null);
  const [mode, setMode] = useState<'append' | 'replace'>('append');
  const [err, setErr] = useState<string | null>(null);
  const [report, setReport] = useState<any>(null);
  const [busy, setBusy] = useState(false);
  const [secrets, setSecrets] = useState(false);

  const doImport = async (e: Event) => {
    e.preventDefault();
    if (!file) return;
    setErr(null);
    setReport(null);
    let doc: unknown;
    try {
      doc = JSON.parse(await file.text());
    } catch {
      setErr(t('import_bad_file'));
      return;
    }
    if (mode === 'replace' && !confirm(t('import_confirm_replace'))) return;
    setBusy(true);
    try {
      setReport(await api('POST', '/api/config/import', { config: doc, mode }));
    } catch (ex) {
      // A refused import still answers with its report (validation errors, phase).
      if (ex instanceof ApiError && ex.body && typeof ex.body === 'object' && 'phase' in (ex.body as object)) setReport(ex.body);
      else setErr(errorText(ex));
    } finally {
      setBusy(false);
    }
  };

  return (
    <section class="screen">
      <h1>{t('nav_config')}</h1>
      <div class="card">
        <h2>{t('export_title')}</h2>
        <p class="muted">{t('export_text')}</p>
        <label class="check">
          <input type="checkbox" checked={secrets} onChange={(e) => setSecrets(e.currentTarget.checked)} />
          {t('export_secrets')}
        </label>
        <div class="row-actions">
          <a class="button primary" href={secrets ? '/api/config/export?secrets=1' : '/api/config/export'} download>
            {t('export_btn')}
          </a>
        </div>
      </div>
      <form class="card form" onSubmit={doImport}>
        <h2>{t('import_title')}</h2>
        <input type="file" accept=".json,application/json" onChange={(e) => setFile(e.currentTarget.files?.[0] ?? null)} />
        <div class="checks">
          <label class="check">
            <input type="radio" name="mode" checked={mode === 'append'} onChange={() => setMode('append')} />
            {t('import_append')}
          </label>
          <label class="check">
            <input type="radio" name="mode" checked={mode === 'replace'} onChange={() => setMode('replace')} />
            {t('import_replace')}
          </label>
        </div>
        <Notice kind="error" text={err} />
        <div class="row-actions">
          <button type="submit" class="primary" disabled={!file || busy}>
            {t('import_btn')}
          </button>
        </div>
        <Report report={report} />
      </form>
    </section>
  );
}
