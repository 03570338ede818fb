import { useRef, useState } from 'preact/hooks';
import { api, ApiError, errorText } from '../api';
import { getLang, t } from '../i18n';
import { backupFileName, backupSentence, refusalHeadline, refusalText, removedSentence, REPORT_SECTIONS, sectionName, sectionSentence, settingsSentence } from '../logic/importReport';
import { Notice } from '../components/ui';
import { ReadOnlyNote } from '../components/ReadOnlyNote';
import { Answer } from '../components/Answer';
import { useRevealed } from '../components/reveal';

function Report(props: { report: any }) {
  const r = props.report;
  const lang = getLang();
  // Each import's report is brought into view when it comes (on a phone it is drawn below the fold).
  const ref = useRef<HTMLDivElement>(null);
  useRevealed(ref, r);
  if (!r || typeof r !== 'object') return null;
  return (
    <div class="result" data-testid="import-report" ref={ref}>
      <h3>{t('import_report')}</h3>
      {r.ok ? (
        <Notice kind="ok" text={r.mode === 'replace' ? t('import_done_replace') : t('import_done_append')} />
      ) : (
        <Notice kind="error" text={refusalHeadline(r, t('import_failed'), lang)} />
      )}
      {Array.isArray(r.errors) && r.errors.length ? (
        <ul class="errors">
          {r.errors.map((e: string, i: number) => (
            <li key={i}>{refusalText(e, lang)}</li>
          ))}
          {r.moreErrors ? <li>{t('import_more_errors')}</li> : null}
        </ul>
      ) : null}
      {r.ok ? (
        <ul class="sentences">
          {r.removed ? <li>{removedSentence(r.removed, lang)}</li> : null}
          {REPORT_SECTIONS.filter((s) => r[s]).map((s) => (
            <li key={s}>{sectionSentence(s, r[s], lang)}</li>
          ))}
          <li>{settingsSentence(r, lang)}</li>
        </ul>
      ) : null}
      {r.ok ? (
        <p class="small">
          {backupSentence(r.backup, lang)} {r.backup ? <span class="mono" data-testid="import-backup">{backupFileName(String(r.backup))}</span> : null}
        </p>
      ) : null}
      {Array.isArray(r.skipped) && r.skipped.length ? (
        <>
          <h4>{t('import_skipped_title')}</h4>
          <ul>
            {r.skipped.map((s: any, i: number) => (
              <li key={i}>
                {sectionName(s.section, lang)} {lang === 'de' ? `„${s.name || s.id}“` : `"${s.name || s.id}"`}: {s.reason}
              </li>
            ))}
          </ul>
        </>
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
        <ReadOnlyNote />
        <p class="muted" data-testid="import-no-script-rules">
          {t('import_no_script_rules')}
        </p>
        <input type="file" aria-label={t('import_file')} accept=".json,application/json" onChange={(e) => setFile(e.currentTarget.files?.[0] ?? null)} />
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
        <Answer kind="error" text={err} />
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
