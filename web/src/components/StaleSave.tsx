import { useEffect, useState } from 'preact/hooks';
import { t } from '../i18n';
import { stalePlan } from '../logic/staleRecord';
import { conflictCurrent, versionOf } from '../logic/versions';
import { savedInAnotherTab } from '../ownSaves';
import { Dialog } from './Dialog';
import { Field, labelColumns } from './ui';
import { st } from './staleTexts';

// The question a Save asks when someone else saved the same record since the editor opened it:
// keep mine, take theirs, or compare first; or, when someone else deleted it, create it again or
// discard. One host in the app's shell shows it for every editor.

type Choice = 'mine' | 'theirs' | 'cancel';
export type GoneChoice = 'recreate' | 'discard' | 'cancel';

interface Row {
  label: string;
  opened: string;
  theirs: string;
  mine: string;
}

interface Question {
  what: string;
  rows: Row[];
  // What "Keep mine" does where a sentence says it better than the table (a group's rows).
  note?: string[];
  // Asked again: someone saved once more while the question before was open.
  again?: boolean;
  // What happened, where the record's own words say it better than "someone else saved this".
  text?: string;
  // The same for the title (someone else created what this save meant to create).
  title?: string;
  answer: (c: Choice) => void;
}

interface GoneQuestion {
  gone: true;
  what: string;
  // A password or token the deleted record held (its field's label, and its name inside a
  // sentence): never read back, so asked for here.
  secret?: { label: string; word: string };
  answer: (c: GoneChoice, secret: string) => void;
}

let post: ((q: Question | GoneQuestion | null) => void) | null = null;
// Questions put so far: a Save tells by it whether its answer came from a question or from
// finding nothing to ask about.
let questionsPut = 0;
export const questionsSoFar = (): number => questionsPut;

function ask(what: string, rows: Row[], note?: string[], again?: boolean, text?: string, title?: string): Promise<Choice> {
  questionsPut++;
  return new Promise((resolve) => {
    if (!post) return resolve('cancel');
    post({ what, rows, note, again, text, title, answer: resolve });
  });
}

// Before a Save of a record someone else deleted meanwhile: create it again from the form, drop
// the form, or neither (the form stays as it is).
export async function askGone(what: string): Promise<GoneChoice> {
  return (await askGoneWithSecret(what)).choice;
}

// The same for a record that held a password or token (`secret`): the question asks for it
// again, since a stored one is never read back; `secret` is what was typed there ("" for none).
export function askGoneWithSecret(what: string, secret?: { label: string; word: string }): Promise<{ choice: GoneChoice; secret: string }> {
  return new Promise((resolve) => {
    if (!post) return resolve({ choice: 'cancel', secret: '' });
    post({ gone: true, what, secret, answer: (choice, typed) => resolve({ choice, secret: typed }) });
  });
}

function GoneDialog(props: { q: GoneQuestion; done: () => void }) {
  const [secret, setSecret] = useState('');
  const answer = (c: GoneChoice) => {
    props.done();
    props.q.answer(c, c === 'recreate' ? secret : '');
  };
  return (
    <Dialog title={st('gone_title')} onClose={() => answer('cancel')} testId="gone-save">
      <p>
        <strong>{props.q.what}</strong>
      </p>
      <p>{st('gone_text')}</p>
      {props.q.secret ? (
        <Field label={props.q.secret.label} hint={st('gone_secret_hint', { secret: props.q.secret.word })}>
          <input type="password" autocomplete="new-password" data-testid="gone-secret" value={secret} onInput={(e) => setSecret(e.currentTarget.value)} />
        </Field>
      ) : null}
      <div class="row-actions">
        <button class="primary" data-testid="gone-recreate" onClick={() => answer('recreate')}>
          {st('gone_recreate')}
        </button>
        <button data-testid="gone-discard" onClick={() => answer('discard')}>
          {st('gone_discard')}
        </button>
        <button data-testid="gone-cancel" onClick={() => answer('cancel')}>
          {t('cancel')}
        </button>
      </div>
    </Dialog>
  );
}

export function StaleSaveHost() {
  const [q, setQ] = useState<Question | GoneQuestion | null>(null);
  const [comparing, setComparing] = useState(false);
  useEffect(() => {
    post = (next) => {
      setComparing(false);
      setQ(next);
    };
    return () => {
      post = null;
    };
  }, []);
  if (!q) return null;
  if ('gone' in q) return <GoneDialog q={q} done={() => setQ(null)} />;
  const answer = (c: Choice) => {
    setQ(null);
    q.answer(c);
  };
  const show = (text: string) => (text === '' ? <span class="muted">{t('stale_empty')}</span> : text);
  return (
    <Dialog title={q.title ?? t('stale_title')} onClose={() => answer('cancel')} wide testId="stale-save">
      <p>
        <strong>{q.what}</strong>
      </p>
      <p data-testid="stale-text">{q.text ?? t('stale_text')}</p>
      {q.again ? (
        <p class="notice notice-warn" data-testid="stale-again">
          {st('asked_again')}
        </p>
      ) : null}
      {q.note?.length ? (
        <ul data-testid="stale-note">
          {q.note.map((line) => (
            <li key={line}>{line}</li>
          ))}
        </ul>
      ) : null}
      <div class="row-actions">
        <button class="primary" data-testid="stale-mine" onClick={() => answer('mine')}>
          {t('stale_keep_mine')}
        </button>
        <button data-testid="stale-theirs" onClick={() => answer('theirs')}>
          {t('stale_take_theirs')}
        </button>
        <button data-testid="stale-compare" aria-expanded={comparing} onClick={() => setComparing(!comparing)}>
          {t('stale_compare')}
        </button>
        <button data-testid="stale-cancel" onClick={() => answer('cancel')}>
          {t('cancel')}
        </button>
      </div>
      {comparing ? (
        <div class="table-wrap">
          <table class="table stack stale-compare" ref={labelColumns} data-testid="stale-diff">
            <thead>
              <tr>
                <th>{t('stale_field')}</th>
                <th>{t('stale_opened')}</th>
                <th>{t('stale_theirs')}</th>
                <th>{t('stale_mine')}</th>
              </tr>
            </thead>
            <tbody>
              {q.rows.map((r) => (
                <tr key={r.label} data-field={r.label}>
                  <td>{r.label}</td>
                  <td class="mono" data-col="opened">{show(r.opened)}</td>
                  <td class="mono" data-col="theirs">{show(r.theirs)}</td>
                  <td class="mono" data-col="mine">{show(r.mine)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      ) : null}
    </Dialog>
  );
}

export type StaleOutcome<T> = { save: T } | { theirs: T } | { cancelled: true };

// A field's label heads its row: "aktiv" reads "Aktiv" there.
const headed = (label: string) => label.charAt(0).toLocaleUpperCase() + label.slice(1);

// Before a Save: the record as opened, as stored now and as on screen. Nobody else saved: the form
// is saved. Otherwise the user chooses: keep mine (their changes over the stored record), take
// theirs (the stored record replaces the form) or nothing.
export async function checkStale<T extends object>(opts: {
  what: string;
  opened: T;
  stored: T;
  form: T;
  fields: (keyof T)[];
  label: (f: keyof T) => string;
  show?: (f: keyof T, v: T[keyof T]) => string;
  note?: string[];
  again?: boolean;
  text?: string;
  // What this save stored before the service refused the rest: said as the user's own.
  done?: Partial<T>;
  // Asked even when the other's record differs in no field from the one opened: it was made
  // meanwhile by someone else, in place of what this save meant to create.
  always?: boolean;
  title?: string;
}): Promise<StaleOutcome<T>> {
  const plan = stalePlan(opts.opened, opts.stored, opts.form, opts.fields, opts.done);
  if (plan.othersChanged.length === 0 && !opts.always) return { save: plan.mine };
  const ours = plan.ours.length ? [st('split_stored_note', { fields: plan.ours.map((f) => headed(opts.label(f))).join(', ') })] : [];
  const show = opts.show ?? ((_f: keyof T, v: T[keyof T]) => (v === undefined || v === null ? '' : String(v)));
  const rows = plan.fields.map((x) => ({
    label: headed(opts.label(x.field)),
    opened: show(x.field, x.opened),
    theirs: show(x.field, x.theirs),
    mine: show(x.field, x.mine),
  }));
  // The same login in another tab is no other person: the question says whose save it was.
  const text = savedInAnotherTab(versionOf(opts.stored)) ? t('stale_text_own_tab') : opts.text;
  const c = await ask(opts.what, rows, [...ours, ...(opts.note ?? [])], opts.again, text, opts.title);
  return c === 'mine' ? { save: plan.mine } : c === 'theirs' ? { theirs: opts.stored } : { cancelled: true };
}

// A Save against the record as stored now: the question when someone else saved it since the
// editor opened it, then the write, based on the version the answer was computed against. When
// the service refuses that write because the record was saved again meanwhile (while the
// question was open, say), the question is asked again with the newer record: a save made
// meanwhile is never undone without the user seeing it. "Asked again" is said only where a
// question came before; a write made with nothing to ask about is asked about as a first time.
// "Take theirs" shows the record as stored at the moment of the answer, read then: someone may
// have saved again while the question was open, and the form must show what is stored.
export async function saveAsked<T>(opts: {
  stored: T;
  // again: the service refused the write the answer before led to.
  ask: (stored: T, again: boolean) => Promise<StaleOutcome<T>>;
  // The record as stored now; throws as the read does (a 404 once it is gone).
  reread: () => Promise<T>;
  // Writes `record`, sending the version of `basedOn`.
  write: (record: T, basedOn: T) => Promise<void>;
  // The record a refusal carries, in the editor's shape.
  current: (fromConflict: unknown) => T;
}): Promise<StaleOutcome<T>> {
  let stored = opts.stored;
  for (let again = false; ; ) {
    const before = questionsPut;
    const outcome = await opts.ask(stored, again);
    if ('theirs' in outcome) return { theirs: await opts.reread() };
    if (!('save' in outcome)) return outcome;
    again = questionsPut !== before;
    try {
      await opts.write(outcome.save, stored);
      return outcome;
    } catch (e) {
      const current = conflictCurrent(e);
      // A refusal that names no newer record cannot be asked about again.
      if (current === undefined) throw e;
      const next = opts.current(current);
      if (versionOf(next) === undefined || versionOf(next) === versionOf(stored)) throw e;
      stored = next;
    }
  }
}
