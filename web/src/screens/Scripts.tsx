import { useEffect, useRef, useState } from 'preact/hooks';
import { formChanged } from '../logic/dirty';
import { useUnsavedMark } from '../unsaved';
import { api, ApiError, errorText } from '../api';
import { t, getLang } from '../i18n';
import { live } from '../live';
import { useLive } from '../hooks';
import { Field, Notice } from '../components/ui';
import { ReadOnlyNote } from '../components/ReadOnlyNote';
import { Answer } from '../components/Answer';
import { checkScript, luaRefusalProblem, problemText, type SyntaxProblem } from '../logic/scriptCheck';
import { luaRunMessage } from '../logic/luaMessages';
import { useRevealed } from '../components/reveal';
import { plainText } from '../logic/plainText';
import { luaProblem } from '../luaCheck';
import { askGone, checkStale, saveAsked } from '../components/StaleSave';
import { conflictCurrent, pathWithVersion, withVersion } from '../logic/versions';
import { st } from '../components/staleTexts';
import { useRereadWhileVisible } from '../reread';
import { savedInAnotherTab } from '../ownSaves';
import { savedSinceShown, type RefusedDelete } from '../logic/deleteBase';
import type { Key } from '../i18n';

interface Rule {
  id: string;
  name: string;
  language: string;
  code: string;
  outputNodeId: string;
  outputPath: string;
  version?: string;
}

interface RunResult {
  // Set here: the form held unsaved changes when Run was pressed.
  unsaved?: boolean;
  ok?: boolean;
  error?: string;
  note?: string;
  logs?: { level: string; message: string }[] | { logs?: { level: string; message: string }[] };
}

function logLines(r: RunResult): { level: string; message: string }[] {
  const l = r.logs as any;
  if (Array.isArray(l)) return l;
  if (l && Array.isArray(l.logs)) return l.logs;
  return [];
}

const EMPTY: Rule = { id: '', name: '', language: 'lua', code: '', outputNodeId: '', outputPath: '' };
const ruleBody = (r: Rule) => ({ name: r.name, language: r.language, code: r.code, outputNodeId: r.outputNodeId, outputPath: r.outputPath });
const FIELDS: (keyof Rule)[] = ['name', 'language', 'code', 'outputNodeId', 'outputPath'];
const LABELS: Record<string, Key> = { name: 'name', language: 'language', code: 'code', outputNodeId: 'output_node', outputPath: 'output_path' };

export function ScriptsScreen() {
  const [rules, setRules] = useState<Rule[]>([]);
  const nodes = useLive(['nodes']).nodes;
  const [codeErr, setCodeErr] = useState<string | null>(null);
  const [sel, setSel] = useState<Rule | null>(null);
  // The rule as the form opened it (or last saved or took it).
  const [opened, setOpened] = useState<Rule>(EMPTY);
  // After a refused Delete that kept what the user typed: what the next Delete is based on.
  const refusedDelete = useRef<RefusedDelete<Rule> | null>(null);
  const [err, setErr] = useState<string | null>(null);
  const [ok, setOk] = useState<string | null>(null);
  const [result, setResult] = useState<RunResult | null>(null);
  // Each Run's result is brought into view when it comes (on a phone it is drawn below the fold).
  const runs = useRef(0);
  const resultRef = useRef<HTMLDivElement>(null);
  useRevealed(resultRef, result ? String(runs.current) : null);
  // What another user did to the open rule: their save shown in the form, or kept out of it
  // while the form holds changes.
  const [elsewhere, setElsewhere] = useState<'shown' | 'kept' | null>(null);
  // That save was made in another tab of this browser: the same login, not someone else.
  const [elsewhereOwn, setElsewhereOwn] = useState(false);
  // Counts saves and deletes begun here: a list read begun before one of them may answer with
  // the rule as it was before, which is not another user's save.
  const acts = useRef(0);

  // Every rule the list has shown: one of them missing from a later read was deleted elsewhere.
  const listed = useRef(new Set<string>());
  const load = async () => {
    const actsBefore = acts.current;
    try {
      const list = await api<Rule[]>('GET', '/api/rules');
      const rules = (Array.isArray(list) ? list : []).sort((a, b) => a.name.localeCompare(b.name));
      for (const r of rules) listed.current.add(r.id);
      setRules(rules);
      if (acts.current === actsBefore) noticeSavedElsewhere(rules);
    } catch (e) {
      setErr(errorText(e));
    }
  };
  useEffect(() => {
    load();
    void live.loadNodes().catch(() => undefined);
  }, []);
  // Other users' rules, changes and deletions show while the screen is in view.
  useRereadWhileVisible(load);
  // Another user's save of the open rule: an untouched form shows it, a changed one keeps what
  // the user typed (Save then asks which to keep). Either way the form says so.
  const latest = useRef({ sel, opened });
  latest.current = { sel, opened };
  const noticeSavedElsewhere = (rules: Rule[]) => {
    const { sel: form, opened: base } = latest.current;
    const stored = form?.id ? rules.find((r) => r.id === form.id) : undefined;
    if (!form || !stored || !FIELDS.some((f) => stored[f] !== base[f])) return;
    setElsewhereOwn(savedInAnotherTab(stored.version));
    if (formChanged(base, form)) return setElsewhere('kept');
    setSel({ ...stored });
    setOpened(stored);
    setElsewhere('shown');
  };
  const gone = !!sel?.id && listed.current.has(sel.id) && !rules.some((r) => r.id === sel.id);

  const save = async () => {
    if (!sel) return;
    acts.current += 1;
    setErr(null);
    setOk(null);
    setResult(null);
    setCodeErr(null);
    const shown = (p: SyntaxProblem) => setCodeErr(problemText(p, sel.code, { line: t('syntax_line'), atEnd: t('syntax_at_end') }));
    const problem = checkScript(sel.language, sel.code);
    if (problem) return shown(problem);
    try {
      // Lua is compiled by the service (never run); saving refuses what does not compile.
      const refused = sel.language === 'lua' ? await luaProblem(sel.code) : null;
      if (refused) return shown(refused);
      let next = sel;
      let recreated = false;
      if (sel.id) {
        // Someone else's save since the rule was opened is not undone without a question.
        const list = await api<Rule[]>('GET', '/api/rules');
        const stored = (Array.isArray(list) ? list : []).find((r) => r.id === sel.id);
        if (!stored) {
          // Deleted elsewhere: created again (a new rule) or let go, as the user chooses.
          const choice = await askGone(opened.name);
          if (choice === 'cancel') return setErr(t('stale_not_saved'));
          if (choice === 'discard') {
            setSel(null);
            setOk(null);
            return load();
          }
          next = { ...sel, id: '' };
          recreated = true;
        } else {
          // The write is based on the version the answer was made with: saved again meanwhile,
          // the service refuses it and the question is asked again with the newer rule.
          const outcome = await saveAsked<Rule>({
            stored,
            reread: async () => {
              const now = await api<Rule[]>('GET', '/api/rules');
              const rule = (Array.isArray(now) ? now : []).find((r) => r.id === sel.id);
              if (!rule) throw new ApiError(404, st('gone_notice_plain'), null);
              return rule;
            },
            ask: (now, again) => checkStale({ again, what: opened.name, opened, stored: now, form: sel, fields: FIELDS, label: (f) => t(LABELS[f]) }),
            write: (rec, basedOn) => api('PUT', `/api/rules/${encodeURIComponent(sel.id)}`, withVersion(ruleBody(rec), basedOn)),
            current: (c) => c as Rule,
          });
          if ('theirs' in outcome) {
            setSel({ ...outcome.theirs });
            setOpened(outcome.theirs);
            acts.current += 1;
            latest.current = { sel: outcome.theirs, opened: outcome.theirs };
            setElsewhere(null);
            setOk(t('stale_took_theirs'));
            return;
          }
          if ('cancelled' in outcome) return setErr(t('stale_not_saved'));
          next = { ...outcome.save, id: sel.id };
        }
      }
      if (!next.id) next = { ...next, id: (await api<{ id: string }>('POST', '/api/rules', ruleBody(next))).id };
      setSel(next);
      setOpened(next);
      // Reads begun before this point may hold the rule as it was before the save: dropped.
      acts.current += 1;
      latest.current = { sel: next, opened: next };
      setElsewhere(null);
      setOk(recreated ? st('gone_recreated') : t('saved'));
      load();
    } catch (e) {
      const refused = e instanceof ApiError ? luaRefusalProblem(e.body, getLang()) : null;
      if (refused) shown(refused);
      else setErr(errorText(e));
    }
  };
  const run = async () => {
    if (!sel?.id) return;
    // Run's result replaces whatever answered before (an earlier "Saved" would read as this run's).
    setErr(null);
    setOk(null);
    setResult(null);
    try {
      const unsaved = formChanged(opened, sel);
      const answer = await api<RunResult>('POST', `/api/rules/${encodeURIComponent(sel.id)}/run`);
      runs.current += 1;
      setResult({ ...answer, unsaved });
    } catch (e) {
      setErr(errorText(e));
    }
  };
  // A Delete refused because someone else saved the rule since the form showed it: what the user
  // typed stays (Save asks about their changes first); an untouched form shows their save.
  const deleteRefused = (stored: Rule) => {
    if (sel && formChanged(opened, sel)) {
      refusedDelete.current = { opened, stored };
      return setErr(st('delete_refused_kept_form'));
    }
    setSel({ ...stored });
    setOpened(stored);
    setElsewhere(null);
    setErr(st('delete_changed_meanwhile'));
  };
  const remove = async () => {
    if (!sel?.id || !confirm(`${t('confirm_delete')}\n${sel.name}`)) return;
    acts.current += 1;
    setErr(null);
    setOk(null);
    try {
      // Based on the rule as this form showed it: stored otherwise since, nothing is deleted.
      const list = await api<Rule[]>('GET', '/api/rules');
      const stored = (Array.isArray(list) ? list : []).find((r) => r.id === sel.id);
      if (stored && savedSinceShown(opened, refusedDelete.current, stored, FIELDS)) return deleteRefused(stored);
      if (stored) await api('DELETE', pathWithVersion(`/api/rules/${encodeURIComponent(sel.id)}`, stored));
      setSel(null);
      load();
    } catch (e) {
      const current = conflictCurrent(e) as Rule | undefined;
      if (current) deleteRefused(current);
      else setErr(errorText(e));
    }
  };
  const up = (p: Partial<Rule>) => sel && setSel({ ...sel, ...p });
  // Another rule or a new one replaces the form: unsaved changes are asked about first.
  const dirty = !!sel && formChanged(opened, sel);
  useUnsavedMark(dirty);
  const leave = (next: Rule) => {
    if (dirty && !confirm(t('discard_changes'))) return;
    setSel(next);
    setOpened(next);
    setResult(null);
    setOk(null);
    setErr(null);
    setCodeErr(null);
    setElsewhere(null);
  };

  return (
    <section class="screen">
      <div class="screen-head">
        <h1>{t('nav_scripts')}</h1>
        <span class="spacer" />
        <button class="primary" onClick={() => leave({ ...EMPTY })}>
          {t('script_new')}
        </button>
      </div>
      {sel ? null : <Answer kind="error" text={err} />}
      <div class="split">
        <ul class="picklist">
          {rules.map((r) => (
            <li key={r.id}>
              <button class={sel?.id === r.id ? 'active' : ''} aria-current={sel?.id === r.id ? 'true' : undefined} onClick={() => leave({ ...r })}>
                {r.name} <span class="muted small">{r.language}</span>
              </button>
            </li>
          ))}
          {rules.length === 0 ? <li class="muted">{t('scripts_none')}</li> : null}
        </ul>
        {sel ? (
          <div class="form">
            <ReadOnlyNote />
            <div class="grid2">
              <Field label={t('name')}>
                <input value={sel.name} onInput={(e) => up({ name: e.currentTarget.value })} />
              </Field>
              <Field label={t('language')}>
                <select value={sel.language} onChange={(e) => up({ language: e.currentTarget.value })}>
                  <option value="lua">Lua</option>
                  <option value="javascript">JavaScript</option>
                </select>
              </Field>
            </div>
            {gone ? <Notice kind="warn" text={st('gone_notice')} testId="script-gone" /> : null}
            {elsewhere && !gone ? (
              <Notice
                kind={elsewhere === 'shown' ? 'info' : 'warn'}
                text={st(elsewhere === 'shown' ? (elsewhereOwn ? 'rule_changed_shown_own_tab' : 'rule_changed_shown') : elsewhereOwn ? 'rule_changed_kept_own_tab' : 'rule_changed_kept')}
                testId="script-elsewhere"
              />
            ) : null}
            {sel.language === 'javascript' ? <Notice kind="warn" text={t('js_stored_cannot_run')} testId="js-cannot-run" /> : null}
            <Field label={t('code')} error={codeErr} hint={sel.language === 'lua' ? t('lua_checked_on_save') : undefined}>
              <textarea class="code" rows={14} spellcheck={false} value={sel.code} onInput={(e) => up({ code: e.currentTarget.value })} />
            </Field>
            <div class="grid2">
              <Field label={t('output_node')} hint={t('output_is_a_note')}>
                <select name="outputNodeId" value={sel.outputNodeId} onChange={(e) => up({ outputNodeId: e.currentTarget.value })}>
                  <option value="">{t('none')}</option>
                  {nodes.map((n) => (
                    <option key={n.id} value={n.id}>
                      {n.name || n.id}
                    </option>
                  ))}
                  {sel.outputNodeId && !nodes.some((n) => n.id === sel.outputNodeId) ? <option value={sel.outputNodeId}>{sel.outputNodeId}</option> : null}
                </select>
              </Field>
              <Field label={t('output_path')} hint={t('output_path_is_a_note')}>
                <input name="outputPath" value={sel.outputPath} onInput={(e) => up({ outputPath: e.currentTarget.value })} />
              </Field>
            </div>
            <div class="row-actions">
              <button class="primary" onClick={save}>{t('save')}</button>
              {/* A JavaScript script rule is stored but not run: the note above says so, and Run is not offered. */}
              <button onClick={run} disabled={!sel.id || sel.language === 'javascript'} aria-label={`${t('run')} ${sel.name}`} data-testid="script-run">{t('run')}</button>
              <button class="danger" onClick={remove} disabled={!sel.id} aria-label={`${t('delete')} ${sel.name}`}>{t('delete')}</button>
            </div>
            {/* Run runs the rule as stored: changes on screen are not in it until saved. */}
            {sel.id && dirty && sel.language !== 'javascript' ? <p class="muted small" data-testid="run-saved-only">{t('run_saved_only')}</p> : null}
            <Answer kind="error" text={err} />
            <Answer kind="ok" text={ok} />
            {result ? (
              <div class="result" data-testid="run-result" ref={resultRef}>
                <h3>{t('run_result')}</h3>
                {result.unsaved ? <p class="muted small">{t('run_was_saved_rule')}</p> : null}
                {result.error ? <Notice kind="error" text={luaRunMessage(plainText(result.error), getLang())} /> : null}
                {result.note ? <Notice kind="warn" text={result.note} /> : null}
                {!result.error && !result.note ? <Notice kind="ok" text="ok" /> : null}
                <pre class="logbox">{logLines(result).map((l) => `[${l.level}] ${l.message}`).join('\n')}</pre>
              </div>
            ) : null}
          </div>
        ) : null}
      </div>
    </section>
  );
}
