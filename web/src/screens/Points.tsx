import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { api, ApiError, errorText, serviceText } from '../api';
import { counted, getLang, serviceReason, t, type Key } from '../i18n';
import { tf } from '../fillText';
import { live } from '../live';
import { PHONE_ROW, useLive, usePhoneWidth } from '../hooks';
import { Field, Notice, pure, VirtualList } from '../components/ui';
import { ReadOnlyNote } from '../components/ReadOnlyNote';
import { Answer } from '../components/Answer';
import { Dialog, useDialogDirty } from '../components/Dialog';
import { formChanged } from '../logic/dirty';
import { AddressText } from '../components/Address';
import { DestinationField, NodeHostField } from '../components/NodeFields';
import { TreeBrowser, type PickUse } from '../components/TreeBrowser';
import { filterPoints, formatTime, valueText, type DataPoint, type Kind } from '../logic/datapoints';
import { addressLabel, nodeAddress, sourceLabel, splitNodeAddress } from '../logic/addresses';
import { checkScript, luaRefusalProblem, problemText, type SyntaxProblem } from '../logic/scriptCheck';
import { plainText } from '../logic/plainText';
import { placeError, POINT_FORM_ERRORS } from '../logic/fieldErrors';
import { fireOutcome, type FireWatch } from '../logic/fireOutcome';
import { ruleOutcome, type LogEntry, type RuleOutcome } from '../logic/outcomes';
import { existingEntry } from '../logic/datapoints';
import { takePendingPick } from '../pick';
import { luaProblem } from '../luaCheck';
import { destinationModeProblem, isInlineScriptRule, type DestinationModeProblem } from '../logic/ruleModes';
import { failureHeadline, failureStory, failureText } from '../logic/ruleFailure';
import { SourceRefusal } from '../components/SourceRefusal';
import { conflictCurrent, pathWithVersion, versionOf, withVersion } from '../logic/versions';
import { savedSinceShown, type RefusedDelete } from '../logic/deleteBase';
import { askGone, checkStale, questionsSoFar } from '../components/StaleSave';
import { useRereadWhileVisible } from '../reread';
import { st } from '../components/staleTexts';
import { recreateRule } from './ruleRecreate';
import { createdMeanwhile } from '../logic/createdMeanwhile';
import { renameStoreEntry } from './storeRename';
import { saveOverCreated } from './createOver';
import { valueMembers } from '../logic/storeRename';
import { fieldsToSend, splitSaveState } from '../logic/staleRecord';
import { postEntry, storedLaterText, type Later } from '../logic/storedLater';

// What the rule editor edits, as the entry holds it.
type RuleForm = { mode: string; code: string; dest: string; active: boolean; logOn: boolean };
const RULE_FIELDS: (keyof RuleForm)[] = ['mode', 'code', 'dest', 'active', 'logOn'];
const RULE_LABELS: Record<keyof RuleForm, Key> = { mode: 'mode', code: 'code', dest: 'destination', active: 'active', logOn: 'log_flag' };
// The route that stores each field, one request a field, and the member that carries it.
const RULE_ROUTES: Record<keyof RuleForm, [string, string]> = { mode: ['mode', 'mode'], code: ['code', 'code'], dest: ['destination', 'destination'], active: ['active', 'active'], logOn: ['log', 'enabled'] };
const ruleForm = (p: DataPoint): RuleForm => ({ mode: p.mode || '1:1', code: p.code ?? '', dest: p.destination ?? '', active: !!p.active, logOn: !!p.logEnabled });

const MODES = ['1:1', 'string', 'lua', 'js'];
let firstRenderMarked = false;
const ROW = 34;
// How often an open editor reads the whole store again to learn of a removal: once a second for a
// store of up to SMALL_STORE entries, as quick as other records are told; a large one is some MB
// per read (10,000 entries), so not at that pace.
const SMALL_STORE = 2000;
const storeRereadMs = (entries: number): number => (entries <= SMALL_STORE ? 1000 : 5000);

// A tree to pick a parameter from; it offers only what the form can take (`uses`).
function NodePicker(props: { uses: readonly PickUse[]; onPick: (nodeId: string, path: string, as: PickUse) => void }) {
  const l = useLive(['nodes']);
  const [nodeId, setNodeId] = useState('');
  useEffect(() => {
    void live.loadNodes().catch(() => undefined);
  }, []);
  return (
    <details class="picker">
      <summary>{t('pick_from_tree')}</summary>
      <select aria-label={t('pick_node')} value={nodeId} onChange={(e) => setNodeId(e.currentTarget.value)}>
        <option value="">—</option>
        {l.nodes.map((n) => (
          <option value={n.id} key={n.id}>
            {n.name || n.id} ({n.type})
          </option>
        ))}
      </select>
      {nodeId ? <TreeBrowser nodeId={nodeId} uses={props.uses} onPick={(path, as) => props.onPick(nodeId, path, as)} /> : null}
    </details>
  );
}

// What a create form did: made a new entry or updated the one with the same source.
interface Done {
  updated: boolean;
  label: string;
  id?: string;
  // Someone else created it meanwhile, and the user kept their entry: nothing was stored.
  keptTheirs?: boolean;
  // Stored, its source subscribed by the service later: once its device has room, or once it runs again.
  later?: Later;
}

interface Draft {
  kind: 'rule' | 'store' | 'subscribe';
  sourceless: boolean;
  name: string;
  protocol: string;
  ip: string;
  path: string;
  destination: string;
  value: string;
}

function CreateForm(props: { initial: Partial<Draft>; onDone: (done: Done) => void; onCancel: () => void }) {
  const [d, setD] = useState<Draft>({
    kind: 'rule',
    sourceless: false,
    name: '',
    protocol: '',
    ip: '',
    path: '',
    destination: '',
    value: '',
    ...props.initial,
  });
  const [opened] = useState(d);
  const close = useDialogDirty(formChanged(opened, d), props.onCancel);
  const [err, setErr] = useState<string | null>(null);
  const up = (p: Partial<Draft>) => setD((cur) => ({ ...cur, ...p }));
  // The service's own words of the refusal shown, which say the field it is about.
  const [errService, setErrService] = useState('');
  const placed = placeError(err, POINT_FORM_ERRORS, errService);
  const fe = placed.fields;
  // The service keeps one entry per source (a rule: per source and destination): saving a
  // second one updates the first. Looked up as the form changes, not with every live value.
  const existing = useMemo(
    () => existingEntry(live.points.list(d.kind), { ...d, sourceless: d.kind === 'rule' && d.sourceless }),
    [live.points.shapeVersion, d.kind, d.sourceless, d.protocol, d.ip, d.path, d.destination],
  );
  const submit = async (e: Event) => {
    e.preventDefault();
    setErr(null);
    setErrService('');
    const body: Record<string, unknown> = { name: d.name };
    if (!(d.kind === 'rule' && d.sourceless)) Object.assign(body, { protocol: d.protocol, ip: d.ip, path: d.path });
    if (d.kind === 'rule') body.destination = d.destination;
    // Over an entry that exists: a value only when typed, else the entry keeps its live one.
    Object.assign(body, valueMembers(d.value, !!existing));
    // Meant as a new entry: one someone else made meanwhile is asked about, never written over.
    if (!existing) body.create = true;
    const label = d.name || existing?.name || `${d.protocol}://${d.ip}${d.path}`;
    try {
      const before = new Set(live.points.list(d.kind).map((p) => p.id));
      const { id, later } = await postEntry(d.kind, body);
      live.reloadPointsSoon();
      props.onDone({ updated: !!id && before.has(id), label, id, later });
    } catch (ex) {
      const theirs = createdMeanwhile(ex);
      if (theirs) return overCreated(body, theirs, label);
      setErr(errorText(ex));
      setErrService(serviceText(ex));
    }
  };
  const overCreated = async (sent: Record<string, unknown>, theirs: DataPoint, label: string) => {
    const typed = (x: Draft) => ({ name: x.name, value: x.value, destination: x.destination });
    try {
      const answer = await saveOverCreated({ what: label, kind: d.kind, sent, opened: typed(opened), form: typed(d), theirs });
      if ('cancelled' in answer) return setErr(t('stale_not_saved'));
      live.reloadPointsSoon();
      const shown = 'saved' in answer ? label : answer.theirs.name || label;
      props.onDone({ updated: 'saved' in answer, keptTheirs: 'theirs' in answer, label: shown, id: theirs.id });
    } catch (ex) {
      setErr(errorText(ex));
      setErrService(serviceText(ex));
    }
  };
  return (
    <form class="form" onSubmit={submit} data-testid="point-form">
      <ReadOnlyNote />
      <Field label={t('point_kind')} error={fe.kind}>
        <select name="kind" value={d.kind} onChange={(e) => up({ kind: e.currentTarget.value as Draft['kind'] })}>
          <option value="rule">{t('kind_rule')}</option>
          <option value="store">{t('kind_store')}</option>
          <option value="subscribe">{t('kind_subscribe')}</option>
        </select>
      </Field>
      <Field label={t('name')} error={fe.name}>
        <input name="name" value={d.name} onInput={(e) => up({ name: e.currentTarget.value })} />
      </Field>
      {d.kind === 'rule' ? (
        <label class="check">
          <input type="checkbox" name="sourceless" checked={d.sourceless} onChange={(e) => up({ sourceless: e.currentTarget.checked })} />
          {t('point_sourceless')}
        </label>
      ) : null}
      {!(d.kind === 'rule' && d.sourceless) ? (
        <div class="grid3">
          <Field label={t('protocol')} error={fe.protocol}>
            <input name="protocol" value={d.protocol} placeholder="node" onInput={(e) => up({ protocol: e.currentTarget.value })} />
          </Field>
          <NodeHostField protocol={d.protocol} value={d.ip} error={fe.ip} onChange={(ip) => up({ ip })} />
          <Field label={t('path')} error={fe.path}>
            <input name="path" value={d.path} onInput={(e) => up({ path: e.currentTarget.value })} />
          </Field>
        </div>
      ) : null}
      {d.kind === 'rule' ? (
        <DestinationField value={d.destination} error={fe.destination} onChange={(destination) => up({ destination })} />
      ) : null}
      <Field label={t('value')}>
        <input name="value" value={d.value} onInput={(e) => up({ value: e.currentTarget.value })} />
      </Field>
      <NodePicker
        uses={d.kind === 'rule' ? ['source', 'destination'] : ['source']}
        onPick={(nodeId, path, as) =>
          as === 'source' ? up({ protocol: 'node', ip: nodeId, path, sourceless: false }) : up({ destination: nodeAddress(nodeId, path) })
        }
      />
      {d.kind === 'rule' && !existing ? <p class="muted small">{t('rule_created_inactive')}</p> : null}
      {existing ? (
        <Notice kind="warn" testId="point-replaces" text={`${t(d.kind === 'rule' ? 'point_replaces_rule' : 'point_replaces')} ${quote(existing.name || sourceLabel(existing, live.nodeNames).text, getLang())}`} />
      ) : null}
      <Answer kind="error" text={placed.form} />
      <div class="row-actions">
        <button type="submit" class="primary">
          {existing ? t('update') : t('create')}
        </button>
        <button type="button" onClick={close}>
          {t('cancel')}
        </button>
      </div>
    </form>
  );
}

// The kind of the node a rule's destination names, when it names one by id.
function destinationKind(destination: string | undefined): string | undefined {
  const id = destination ? splitNodeAddress(destination)?.nodeId : undefined;
  return id ? live.nodes.find((n) => n.id === id)?.type : undefined;
}

function ruleFailureStory(text: string, rule: { mode?: string; destination?: string }) {
  return failureStory(text, rule, destinationKind(rule.destination));
}

function syntaxText(p: SyntaxProblem, code: string): string {
  return problemText(p, code, { line: t('syntax_line'), atEnd: t('syntax_at_end') });
}

function destinationProblemText(problem: DestinationModeProblem, mode: string): string {
  return t(problem === 'inline_needs_passthrough' ? 'dest_inline_needs_passthrough' : 'dest_dummy_needs_writing_mode').replace('{mode}', mode || '1:1');
}

function quote(text: string, lang: string): string {
  return lang === 'de' ? `„${text}“` : `"${text}"`;
}

// What a hand fire did, read from the entry's live updates and, for a failure, the live log
// feed: a rule failure logged after the fire (a new feed entry) is this fire's.
function FireResult(props: { watch: FireWatch; point: DataPoint; logBefore: LogEntry | undefined; reasonAt: ReasonPlace }) {
  const l = useLive(['log']);
  const [, tick] = useState(0);
  const failure = l.log.rules.get(props.point.id);
  const newNow = failure && failure !== props.logBefore ? failure : undefined;
  const failedNow = newNow?.failed ? newNow : undefined;
  const stamped = props.point.lastFired !== props.watch.lastFiredBefore;
  const outcome = fireOutcome(props.watch, live.updateCount(props.point.id), Date.now(), newNow ? (newNow.failed ? 'failed' : 'through') : undefined, stamped);
  useEffect(() => {
    if (outcome.kind !== 'waiting') return;
    const timer = window.setTimeout(() => tick((x) => x + 1), 250);
    return () => window.clearTimeout(timer);
  });
  const lang = getLang();
  const when = formatTime(props.point.lastFired, lang);
  if (outcome.kind === 'waiting') return <Answer kind="info" text={t('fire_waiting')} testId="fire-result" />;
  if (outcome.kind === 'none') return <Answer kind="warn" text={t('fire_none')} testId="fire-result" />;
  if (outcome.kind === 'ran') return <Answer kind="ok" text={`${t('fire_script_ran')} (${when}).`} testId="fire-result" />;
  if (props.watch.inlineScript && failedNow)
    return <Answer kind="warn" text={`${t('fire_script_failed')} (${when}). ${reasonSee(props.reasonAt)}`} testId="fire-result" />;
  if (outcome.kind === 'sent')
    return (
      <Answer
        kind="ok"
        testId="fire-result"
        text={`${t('fire_sent')} ${quote(valueText(props.point.sentValue), lang)} → ${addressLabel(props.point.destination, live.nodeNames).text} (${formatTime(props.point.lastFired, lang)})`}
      />
    );
  if (!props.watch.hasDestination) return <Answer kind="info" text={`${t('fire_no_destination')} (${when}).`} testId="fire-result" />;
  // The sentence says what went out (nothing, or a value the device did not answer) and where the
  // editor shows why.
  const story = failedNow ? ruleFailureStory(failedNow.text, props.point) : null;
  const why = story ? reasonSee(props.reasonAt) : t('fire_no_reason_yet');
  return <Answer kind="warn" text={`${t(story?.unanswered ? 'fire_sent_unanswered' : 'fire_nothing_sent')} ${when}. ${why}`} testId="fire-result" />;
}

// Where the editor shows the reason of a rule's failure: under the field it concerns, else in the
// outcome line. It stands in one place; the others say what happened and point there.
type ReasonPlace = 'code' | 'destination' | 'outcome';

function reasonSee(place: ReasonPlace): string {
  return t('reason_see').replace('{place}', t(place));
}

// The last outcome of a rule in a few words: the sent value, or the failure's text (in the
// editor, `reasonAt` a field: what happened, and that the reason stands under that field).
function OutcomeText(props: { outcome: RuleOutcome; rule: Pick<DataPoint, 'mode' | 'destination'>; full?: boolean; reasonAt?: ReasonPlace }) {
  const o = props.outcome;
  const lang = getLang();
  // The service keeps no last firing across a restart: "not yet" says since when.
  if (o.kind === 'never')
    return (
      <span class="muted" title={t('outcome_never_since')}>
        {props.full ? t('outcome_never_since') : t('outcome_never')}
      </span>
    );
  if (o.kind === 'pending')
    return (
      <span class="outcome-pending muted" title={t('outcome_pending')}>
        <span aria-hidden="true">… </span>
        <span class="sr-only">{t('outcome_pending')}</span>
        {props.full ? `${t('outcome_pending')} (${formatTime(o.time, lang)})` : null}
      </span>
    );
  if (o.kind === 'ran')
    return (
      <span class="outcome-ok" title={props.full ? undefined : formatTime(o.time, lang)}>
        <span aria-hidden="true">✓ </span>
        {t('outcome_script_ran')}
        {props.full ? ` (${formatTime(o.time, lang)})` : null}
      </span>
    );
  if (o.kind === 'sent')
    return (
      <span class="outcome-ok" title={props.full ? undefined : valueText(o.value)}>
        <span aria-hidden="true">✓ </span>
        {valueText(o.value)}
        {props.full ? ` (${formatTime(o.time, lang)})` : null}
      </span>
    );
  const story = ruleFailureStory(o.text, props.rule);
  const elsewhere = props.full && props.reasonAt && props.reasonAt !== 'outcome';
  const text = elsewhere ? `${failureHeadline(story)}. ${reasonSee(props.reasonAt!)}` : plainText(failureText(story));
  return (
    <span class="outcome-failed" title={props.full ? undefined : `${formatTime(o.time, lang)}: ${text}`}>
      <span aria-hidden="true">✗ </span>
      <span class="sr-only">{t('outcome_failed')}: </span>
      {props.full ? <span class="plain-text">{`${formatTime(o.time, lang)}: ${text}`}</span> : text.split('\n')[0]}
    </span>
  );
}

function Editor(props: { kind: Kind; id: string; onClose: () => void; onRecreated: (id: string) => void }) {
  const l = useLive(['points', 'nodes', 'log']);
  const now = l.points.get(props.kind, props.id);
  // An entry deleted elsewhere keeps its form on screen, as last seen, and says so.
  const seen = useRef(now);
  if (now) seen.current = now;
  const p = now ?? seen.current;
  // (Not while the editor waits for the entry it has just created again.)
  const gone = !now && p?.id === props.id;
  // No message tells of a removal: while the editor is open the store is read again now and then
  // (parsed off the page where it can be), so a deletion elsewhere shows before a Save.
  const [rereadMs] = useState(() => storeRereadMs(l.points.count('rule') + l.points.count('store') + l.points.count('subscribe')));
  useRereadWhileVisible(async () => {
    if (now) live.reloadPointsSoon();
  }, rereadMs);
  const [mode, setMode] = useState(p?.mode || '1:1');
  const [code, setCode] = useState(p?.code ?? '');
  const [dest, setDest] = useState(p?.destination ?? '');
  const [name, setName] = useState(p?.name ?? '');
  // The name as the editor opened it (or last saved or took it): another's rename since is asked about.
  const [openedName, setOpenedName] = useState(p?.name ?? '');
  const [active, setActive] = useState(!!p?.active);
  const [logOn, setLogOn] = useState(!!p?.logEnabled);
  const [byName, setByName] = useState(false);
  const [inject, setInject] = useState('');
  const [fireVal, setFireVal] = useState('');
  const [msg, setMsg] = useState<{ kind: 'ok' | 'error' | 'warn'; text: string } | null>(null);
  // The answer of a store entry's rename stands under its own Save, not at the foot of the editor.
  const [renameAnswered, setRenameAnswered] = useState(false);
  const [fieldErr, setFieldErr] = useState<{ name?: string; code?: string; destination?: string }>({});
  // The rule as the editor opened it (or last saved or took it): another's save since then is asked about.
  const [opened, setOpened] = useState<RuleForm | null>(p ? ruleForm(p) : null);
  const [watch, setWatch] = useState<{ w: FireWatch; logBefore: LogEntry | undefined } | null>(null);
  // Another person's rename of the open store entry, as the live list brings it: an untouched
  // name field shows it, a changed one keeps what the user typed (Save then asks which to keep).
  const [renamedElsewhere, setRenamedElsewhere] = useState<{ name: string; shown: boolean } | null>(null);
  const renaming = useRef(false);
  const nameNow = useRef({ name, openedName });
  nameNow.current = { name, openedName };
  const storedName = props.kind === 'store' ? now?.name : undefined;
  useEffect(() => {
    const typed = nameNow.current;
    // This editor's own rename comes back as it is answered, with the name it sent.
    if (storedName === undefined || renaming.current || storedName === typed.openedName) return;
    const shown = typed.name === typed.openedName;
    if (shown) {
      setName(storedName);
      setOpenedName(storedName);
    }
    setRenamedElsewhere({ name: storedName, shown });
  }, [storedName]);
  // After a refused Delete that kept what the user typed: the rule as stored then, which a Delete
  // is based on while the form still stands on `opened`.
  const refusedDelete = useRef<RefusedDelete<RuleForm> | null>(null);
  if (!p)
    return (
      <Dialog title={t('edit')} onClose={props.onClose}>
        <p class="muted">—</p>
      </Dialog>
    );
  const isRule = props.kind === 'rule';
  const isStore = props.kind === 'store';
  const title = p.name || sourceLabel(p, l.nodeNames).text;
  const run = async (f: () => Promise<string | void>) => {
    setMsg(null);
    setRenameAnswered(false);
    setFieldErr({});
    try {
      const text = await f();
      live.expectStoreUpdate();
      if (text) setMsg({ kind: 'ok', text });
    } catch (e) {
      const refused = e instanceof ApiError ? luaRefusalProblem(e.body, getLang()) : null;
      if (refused) setFieldErr({ code: syntaxText(refused, code) });
      else setMsg({ kind: 'error', text: errorText(e) });
    }
  };
  // The entry as stored now, with its version (the live feed carries none); undefined once gone.
  const storedEntry = async (id = p.id): Promise<DataPoint | undefined> => {
    const fresh = await api<Partial<Record<Kind, DataPoint[]>>>('GET', '/api/store');
    return fresh?.[props.kind]?.find((e) => e.id === id);
  };
  const showForm = (f: RuleForm) => {
    setMode(f.mode);
    setCode(f.code);
    setDest(f.dest);
    setActive(f.active);
    setLogOn(f.logOn);
  };
  const save = () =>
    run(async () => {
      const problem = mode !== '1:1' ? checkScript(mode, code, { unclosed: t('template_unclosed') }) : null;
      if (problem) {
        setFieldErr({ code: syntaxText(problem, code) });
        return;
      }
      // A destination the mode cannot use fails at every firing: said under the field, and asked.
      if (destProblem && !confirm(`${destinationProblemText(destProblem, mode)}\n\n${t('save_anyway')}`)) return;
      let base = { kind: props.kind, id: p.id };
      // Lua is compiled by the service (never run): asked first, so nothing is half saved.
      if (mode === 'lua') {
        const refused = await luaProblem(code);
        if (refused) {
          setFieldErr({ code: syntaxText(refused, code) });
          return;
        }
      }
      const label = (f: keyof RuleForm) => t(RULE_LABELS[f]);
      const names = (fs: (keyof RuleForm)[]) => fs.map(label).join(', ');
      // The entry as stored now, with its version (the live feed carries none): the writes are
      // based on it, and a save someone made since is asked about.
      let entry = gone ? undefined : await storedEntry();
      // A node's address by the node's name, as the form shows it.
      const show = (f: keyof RuleForm, v: RuleForm[keyof RuleForm]) =>
        typeof v === 'boolean' ? (v ? '✓' : '✗') : f === 'dest' ? addressLabel(String(v), l.nodeNames).text : String(v);
      // What this save stores: the form, or what the user kept of it over a rule someone else
      // created again meanwhile, based on the rule as it is then.
      let mine = form;
      let openedBasis = opened;
      let overCreated = false;
      if (gone || !entry) {
        const choice = await askGone(title);
        if (choice === 'cancel') return void setMsg({ kind: 'warn', text: t('stale_not_saved') });
        if (choice === 'discard') return void props.onClose();
        let again;
        try {
          again = await recreateRule(p, form);
        } catch (e) {
          // Someone else created it again first: nothing of theirs is written over unasked.
          const theirs = createdMeanwhile(e);
          if (!theirs) throw e;
          const answer = await checkStale({
            always: true,
            title: t('created_title'),
            text: t('created_again_meanwhile'),
            what: title,
            opened: opened ?? form,
            stored: ruleForm(theirs),
            form,
            fields: RULE_FIELDS,
            label,
            show,
          });
          if ('cancelled' in answer) return void setMsg({ kind: 'warn', text: t('stale_not_saved') });
          props.onRecreated(theirs.id);
          live.reloadPointsSoon();
          if ('theirs' in answer) {
            showForm(ruleForm(theirs));
            setOpened(ruleForm(theirs));
            return t('created_took_theirs');
          }
          entry = theirs;
          base = { kind: props.kind, id: theirs.id };
          mine = answer.save;
          openedBasis = ruleForm(theirs);
          overCreated = true;
        }
        if (again) {
          props.onRecreated(again.id);
          if (!again.notStored.length) {
            setOpened(form);
            return st('gone_recreated');
          }
          // Created with part of the form: the editor stands on what is stored, the rest stays typed.
          setOpened(again.stored);
          setMsg({ kind: 'error', text: st('recreated_partly', { notStored: names(again.notStored), error: errorText(again.failed) }) });
          return;
        }
      }
      if (!entry) return;
      // Someone else's save since the editor opened the rule is not undone without a question.
      const from = openedBasis ?? ruleForm(entry);
      let stored = ruleForm(entry);
      // Each write is based on the version the one before it gave back; saved again meanwhile,
      // the service refuses the write with the entry as stored now, and the question is asked
      // again with it.
      let storedVersion = versionOf(entry);
      // The service takes one field a request: what this save stored so far, so that a save
      // another user's save cut in two says what it stored, and asks about the rest as the
      // user's own stored change and the other's.
      const done: Partial<RuleForm> = {};
      // Ended part way: the editor stands on what is stored, and says which fields are and are not.
      const endedPartly = (current: RuleForm, error?: string): boolean => {
        const split = splitSaveState(from, mine, current, RULE_FIELDS, done);
        if (!split.stored.length) return false;
        setOpened(split.openedNow);
        const fields = { stored: names(split.stored), notStored: names(split.notStored) || '—' };
        setMsg(error === undefined ? { kind: 'warn', text: st('split_partly', fields) } : { kind: 'error', text: st('split_partly_failed', { ...fields, error }) });
        return true;
      };
      let asked = false;
      let next: RuleForm;
      for (;;) {
        const questionsBefore = questionsSoFar();
        const outcome = await checkStale({
          again: asked,
          what: title,
          opened: from,
          stored,
          form: mine,
          done,
          fields: RULE_FIELDS,
          label,
          show,
        });
        asked = asked || questionsSoFar() !== questionsBefore;
        if ('theirs' in outcome) {
          // Read at the moment of the answer: someone may have saved again while it was asked.
          const now = await storedEntry(base.id);
          if (!now) throw new ApiError(404, st('gone_notice_plain'), null);
          const theirs = ruleForm(now);
          const kept = splitSaveState(from, mine, theirs, RULE_FIELDS, done).stored;
          showForm(theirs);
          setOpened(theirs);
          return kept.length ? st('split_took_theirs', { fields: names(kept) }) : t('stale_took_theirs');
        }
        if ('cancelled' in outcome) {
          if (!endedPartly(stored)) setMsg({ kind: 'warn', text: t('stale_not_saved') });
          return;
        }
        next = outcome.save;
        const send = new Set(fieldsToSend(stored, next, RULE_FIELDS));
        // A rule in Lua always holds code that compiles: the code goes first when switching to it.
        // A field that differs from the entry as this page knows it and still "did not change" was
        // not stored: the entry is most likely gone (removals are not pushed); the store is read again.
        let missed = false;
        let version = storedVersion;
        const setting = async (field: keyof RuleForm, extra: object = {}) => {
          const [route, member] = RULE_ROUTES[field];
          const r = await api<{ ok?: boolean }>('POST', `/api/store/${route}`, withVersion({ ...base, [member]: next[field], ...extra }, { version }));
          if (r && r.ok === false) missed = true;
          else Object.assign(done, { [field]: next[field] });
          version = versionOf(r);
        };
        try {
          if (send.has('mode') && next.mode !== 'lua') await setting('mode');
          if (send.has('code')) await setting('code');
          if (send.has('mode') && next.mode === 'lua') await setting('mode');
          if (send.has('dest')) await setting('dest');
          if (send.has('active')) await setting('active');
          if (missed) {
            live.reloadPointsSoon();
            if (!endedPartly({ ...stored, ...done }, st('rule_not_changed'))) setMsg({ kind: 'warn', text: st('rule_not_stored') });
            return;
          }
          if (send.has('logOn') || byName) await setting('logOn', byName ? { byName: true } : {});
          break;
        } catch (e) {
          const current = conflictCurrent(e) as DataPoint | undefined;
          if (!current || versionOf(current) === undefined || versionOf(current) === storedVersion) {
            // Refused for another reason: said with what part of the save is stored.
            if (endedPartly({ ...stored, ...done }, errorText(e))) return;
            throw e;
          }
          storedVersion = versionOf(current);
          stored = ruleForm(current);
        }
      }
      setOpened(next);
      showForm(next);
      // What a hand fire did belongs to the rule as it was.
      setWatch(null);
      return overCreated ? t('created_mine_saved') : t('saved');
    });
  // A store entry deleted elsewhere is made again only when the user asks: under a new id, with
  // no value (one shown here was its device's, not the user's), which its device's next value fills.
  // Sent as a create only: one someone else made again meanwhile is asked about, never written over.
  const recreateStore = async (): Promise<string | void> => {
    const choice = await askGone(title);
    if (choice === 'cancel') return void setMsg({ kind: 'warn', text: t('stale_not_saved') });
    if (choice === 'discard') return void props.onClose();
    let again: { id?: string };
    try {
      again = await postEntry('store', { create: true, name, protocol: p.protocol, ip: p.ip, path: p.path });
    } catch (e) {
      const theirs = createdMeanwhile(e);
      if (!theirs) throw e;
      return overStoreCreated(theirs);
    }
    const fresh = await api<Partial<Record<Kind, DataPoint[]>>>('GET', '/api/store');
    const made = fresh?.store?.find((e) => e.id === again.id);
    setOpenedName(name);
    if (again.id) props.onRecreated(again.id);
    live.reloadPointsSoon();
    return st('store_gone_recreated', { variable: made?.variable ?? '—' });
  };
  // Someone else created the entry again first: asked whether the name typed here goes over theirs
  // (by its id, with its version; its value stays its device's) or theirs is taken.
  const overStoreCreated = async (theirs: DataPoint): Promise<string | void> => {
    const answer = await checkStale({
      always: true,
      title: t('created_title'),
      text: t('created_again_meanwhile'),
      what: title,
      opened: { name: openedName },
      stored: { name: theirs.name },
      form: { name },
      fields: ['name'],
      label: () => t('name'),
    });
    if ('cancelled' in answer) return void setMsg({ kind: 'warn', text: t('stale_not_saved') });
    props.onRecreated(theirs.id);
    live.reloadPointsSoon();
    if ('theirs' in answer) {
      setName(theirs.name);
      setOpenedName(theirs.name);
      return t('created_took_theirs');
    }
    // Renamed someone may have renamed again since: asked about as any rename.
    const outcome = await renameStoreEntry({ what: title, entry: theirs, openedName: theirs.name, name: answer.save.name, read: () => storedEntry(theirs.id) });
    if ('gone' in outcome) throw new ApiError(404, st('gone_notice_plain'), null);
    if ('cancelled' in outcome) {
      setOpenedName(theirs.name);
      return void setMsg({ kind: 'warn', text: t('stale_not_saved') });
    }
    if ('theirs' in outcome) {
      setName(outcome.theirs.name);
      setOpenedName(outcome.theirs.name);
      return t('created_took_theirs');
    }
    setName(answer.save.name);
    setOpenedName(answer.save.name);
    return t('created_mine_saved');
  };
  // A store entry's rename sends the name alone: the value stays as its device or a rule wrote it.
  const saveName = () =>
    name === openedName
      ? undefined
      : run(async () => {
          setRenameAnswered(true);
          setRenamedElsewhere(null);
          renaming.current = true;
          try {
            return await renameOrAsk();
          } finally {
            renaming.current = false;
          }
        });
  const renameOrAsk = async (): Promise<string | void> => {
    let outcome;
    try {
      outcome = gone ? { gone: true as const } : await renameStoreEntry({ what: title, entry: p, openedName, name, read: storedEntry });
    } catch (e) {
      setFieldErr({ name: errorText(e) });
      return;
    }
    if ('gone' in outcome) return recreateStore();
    if ('cancelled' in outcome) return void setMsg({ kind: 'warn', text: t('stale_not_saved') });
    if ('theirs' in outcome) {
      setName(outcome.theirs.name);
      setOpenedName(outcome.theirs.name);
      return t('stale_took_theirs');
    }
    setOpenedName(name);
    return t('saved');
  };
  // A Delete refused because someone else saved the rule since the editor showed it: what the
  // user typed stays (Save asks about their changes first); an untouched form shows their save.
  const deleteRefused = (entry: DataPoint) => {
    const theirs = ruleForm(entry);
    if (dirty && opened) {
      refusedDelete.current = { opened, stored: theirs };
      return setMsg({ kind: 'warn', text: st('delete_refused_kept_form') });
    }
    showForm(theirs);
    setOpened(theirs);
    setMsg({ kind: 'warn', text: st('delete_changed_meanwhile') });
  };
  const del = () =>
    run(async () => {
      if (!confirm(`${t('confirm_delete')}\n${title}`)) return;
      // The delete is based on the entry as this editor showed it: the entry as stored now must
      // be that one (a rule's fields as opened), and its version goes with the request, so a save
      // made elsewhere before or meanwhile refuses it.
      const entry = await storedEntry();
      if (entry) {
        if (isRule && opened && savedSinceShown(opened, refusedDelete.current, ruleForm(entry), RULE_FIELDS)) return deleteRefused(entry);
        try {
          // A refused removal (409 without a record) carries the store's reason, shown as the error text.
          const r = await api<{ ok: boolean }>('DELETE', pathWithVersion(`/api/store/${props.kind}/${encodeURIComponent(p.id)}`, entry));
          if (r && r.ok === false) throw new Error(t('not_changed'));
        } catch (e) {
          const current = conflictCurrent(e) as DataPoint | undefined;
          if (!current) throw e;
          return deleteRefused(current);
        }
      }
      live.reloadPointsSoon();
      props.onClose();
    });
  const doInject = () =>
    run(async () => {
      await api('POST', '/api/store/value', { protocol: p.protocol, ip: p.ip, path: p.path, value: inject });
      return t('saved');
    });
  const doFire = () =>
    run(async () => {
      setWatch(null);
      const before = live.updateCount(p.id);
      const lastFiredBefore = p.lastFired;
      const logBefore = live.log.rules.get(p.id);
      const r = await api<{ fired: number }>('POST', '/api/store/rule/run', fireVal !== '' ? { name: p.name, value: fireVal } : { name: p.name });
      const fired = r?.fired ?? 0;
      if (fired === 0) {
        setMsg({ kind: 'warn', text: t('fire_zero') });
        return;
      }
      setWatch({
        w: { updatesBefore: before, lastFiredBefore, firedAt: Date.now(), hasDestination: !!p.destination, inlineScript: isInlineScriptRule(p.mode, p.destination) },
        logBefore,
      });
      if (fired > 1) return `${t('fired_n')}${fired}`;
    });
  const lang = getLang();
  const outcome = isRule
    ? ruleOutcome(p, l.log.rules.get(p.id), live.firingPending(p.id, p.lastFired), isInlineScriptRule(p.mode, p.destination))
    : null;
  const destProblem = isRule ? destinationModeProblem(mode, dest) : null;
  // Unsaved: the form differs from the rule as opened or last saved.
  const form: RuleForm = { mode, code, dest, active, logOn };
  const dirty = isRule && !!opened && formChanged(opened, form);
  // The last failure stands under the field it concerns (the code, or the destination) until
  // that field or the mode is changed.
  const story = outcome?.kind === 'failed' ? ruleFailureStory(outcome.text, p) : null;
  const lastFailure = (field: 'code' | 'destination', unchanged: boolean) =>
    outcome?.kind === 'failed' && story?.field === field && unchanged && mode === (p.mode || '1:1')
      ? `${t(field === 'code' ? 'outcome_last_run' : 'outcome_last_firing')} (${formatTime(outcome.time, lang)}): ${plainText(failureText(story))}`
      : undefined;
  const lastRunError = lastFailure('code', mode !== '1:1' && code === p.code);
  const lastDestinationError = lastFailure('destination', dest === p.destination);
  const reasonAt: ReasonPlace = lastRunError ? 'code' : lastDestinationError ? 'destination' : 'outcome';
  // What the last firing sent: a value only once it went through; a failure sent nothing, whatever
  // the script or template made, unless the device took the request and did not answer.
  const sentText =
    outcome?.kind === 'sent'
      ? valueText(p.sentValue)
      : outcome?.kind === 'failed'
        ? t(story?.unanswered ? 'sent_unanswered_last' : 'sent_nothing_last')
        : outcome?.kind === 'pending'
          ? '…'
          : '';
  return (
    <Dialog title={title} onClose={props.onClose} wide testId="point-dialog" dirty={dirty}>
      <div class="editor" data-testid="point-editor">
        <ReadOnlyNote />
        {gone ? <Notice kind="warn" text={st(isRule ? 'gone_notice' : 'gone_notice_plain')} testId="editor-gone" /> : null}
        <dl class="facts">
          <dt>{t('source')}</dt>
          <dd>
            <AddressText source={p} class="mono" />
            {p.subscribeError ? <SourceRefusal reason={p.subscribeError} as="full" /> : null}
          </dd>
          <dt>{t('value')}</dt>
          <dd class="mono" data-testid="editor-value">
            {valueText(p.value)}
          </dd>
          {p.variable ? (
            <>
              <dt>{t('variable')}</dt>
              <dd class="mono">{p.variable}</dd>
            </>
          ) : null}
          {isRule ? (
            <>
              <dt>{t('sent')}</dt>
              <dd class={outcome?.kind === 'sent' ? 'mono' : 'muted'} data-testid="editor-sent">
                {sentText}
              </dd>
              <dt>{t('fired')}</dt>
              <dd>{formatTime(p.lastFired, lang)}</dd>
              <dt>{t('outcome')}</dt>
              <dd data-testid="editor-outcome" class={outcome?.kind === 'failed' ? 'outcome-failed' : undefined}>
                <OutcomeText outcome={outcome!} rule={p} full reasonAt={reasonAt} />
              </dd>
            </>
          ) : null}
        </dl>
        {isStore ? (
          <div class="row-actions align-end">
            <Field label={t('name')} error={fieldErr.name}>
              <input name="name" value={name} onInput={(e) => setName(e.currentTarget.value)} />
            </Field>
            {/* Not disabled once saved: a disabled button would drop the keyboard's focus to the page. */}
            <button onClick={saveName} aria-disabled={name === openedName || undefined} data-testid="point-rename">
              {t('save')}
            </button>
          </div>
        ) : null}
        {isStore && renamedElsewhere ? (
          <Notice
            kind={renamedElsewhere.shown ? 'info' : 'warn'}
            text={tf(renamedElsewhere.shown ? 'store_renamed_shown' : 'store_renamed_kept', { name: renamedElsewhere.name })}
            testId="store-renamed-elsewhere"
          />
        ) : null}
        {isStore ? <p class="muted small">{st('store_rename_keeps_value')}</p> : null}
        {msg && renameAnswered ? <Answer kind={msg.kind} text={msg.text} testId="editor-message" /> : null}
        {isRule ? (
          <div class="form">
            <div class="grid2">
              <Field label={t('mode')}>
                <select name="mode" value={mode} onChange={(e) => setMode(e.currentTarget.value)}>
                  {MODES.map((m) => (
                    <option value={m} key={m}>
                      {m}
                    </option>
                  ))}
                  {!MODES.includes(mode) ? <option value={mode}>{mode}</option> : null}
                </select>
              </Field>
            </div>
            <DestinationField value={dest} error={fieldErr.destination ?? lastDestinationError} onChange={setDest} />
            {destProblem ? <Notice kind="warn" text={destinationProblemText(destProblem, mode)} testId="dest-mode-warning" /> : null}
            {mode !== '1:1' ? (
              <Field label={t('code')} error={fieldErr.code ?? lastRunError} hint={mode === 'lua' ? t('lua_checked_on_save') : undefined}>
                <textarea name="code" class="code" rows={8} spellcheck={false} value={code} onInput={(e) => setCode(e.currentTarget.value)} />
              </Field>
            ) : null}
            <div class="checks">
              <label class="check">
                <input type="checkbox" name="active" checked={active} onChange={(e) => setActive(e.currentTarget.checked)} />
                {t('active')}
              </label>
              <label class="check">
                <input type="checkbox" checked={logOn} onChange={(e) => setLogOn(e.currentTarget.checked)} />
                {t('log_flag')}
              </label>
              <label class="check">
                <input type="checkbox" checked={byName} onChange={(e) => setByName(e.currentTarget.checked)} />
                {t('log_by_name')}
              </label>
            </div>
            {/* The editor changes the destination only: the tree offers nothing else. */}
            <NodePicker uses={['destination']} onPick={(nodeId, path) => setDest(nodeAddress(nodeId, path))} />
            <div class="row-actions">
              <button class="primary" onClick={save} data-testid="point-save">
                {t('save')}
              </button>
            </div>
            <div class="row-actions">
              <input aria-label={t('fire_value')} placeholder={t('fire_value')} value={fireVal} onInput={(e) => setFireVal(e.currentTarget.value)} />
              <button onClick={doFire} disabled={!p.name} data-testid="point-fire">
                {t('fire')}
              </button>
            </div>
            {/* Fire fires the stored rule: what the form holds unsaved plays no part in it. */}
            {dirty ? <p class="muted small" data-testid="fire-saved-only">{t('fire_saved_only')}</p> : null}
            {watch ? <FireResult watch={watch.w} logBefore={watch.logBefore} point={p} reasonAt={reasonAt} /> : null}
          </div>
        ) : null}
        {p.protocol && p.protocol !== 'manual' ? (
          <div class="row-actions">
            <input aria-label={t('inject')} placeholder={t('value')} value={inject} onInput={(e) => setInject(e.currentTarget.value)} />
            <button onClick={doInject}>{t('inject')}</button>
          </div>
        ) : null}
        {msg && !renameAnswered ? <Answer kind={msg.kind} text={msg.text} testId="editor-message" /> : null}
        <div class="row-actions">
          <button class="danger" onClick={del} aria-label={`${t('delete')} ${title}`}>
            {t('delete')}
          </button>
        </div>
      </div>
    </Dialog>
  );
}

function ActiveSwitch(props: { point: DataPoint; label: string }) {
  const [busy, setBusy] = useState(false);
  const toggle = async (e: Event) => {
    e.stopPropagation();
    const want = (e.currentTarget as HTMLInputElement).checked;
    setBusy(true);
    try {
      await api('POST', '/api/store/active', { kind: 'rule', id: props.point.id, active: want });
      live.expectStoreUpdate();
    } catch {
      live.reloadPointsSoon();
    } finally {
      setBusy(false);
    }
  };
  return (
    <label class="switch" onClick={(e) => e.stopPropagation()} onKeyDown={(e) => e.stopPropagation()}>
      {/* Not disabled while saving: a disabled switch would drop the keyboard's focus to the page. */}
      <input
        type="checkbox"
        role="switch"
        checked={!!props.point.active}
        aria-disabled={busy || undefined}
        onClick={(e) => busy && e.preventDefault()}
        aria-label={`${t('active')}: ${props.label}`}
        onChange={toggle}
        data-testid="rule-active"
      />
      <span class="switch-track" aria-hidden="true" />
      <span class="switch-text">{props.point.active ? t('active') : t('inactive')}</span>
    </label>
  );
}

// A row depends only on its props, so that the live view redraws just the rows whose entry changed.
interface PointRowProps {
  kind: Kind;
  point: DataPoint;
  index: number;
  onOpen: (id: string) => void;
  lang: string;
  names: Map<string, string>;
  failure: LogEntry | undefined;
  pending: boolean; // the latest firing is too recent for its failure to be in
}

const PointRow = pure(function PointRow(props: PointRowProps) {
  const p = props.point;
  const kind = props.kind;
  const lang = props.lang;
  const names = props.names;
  const label = p.name || sourceLabel(p, names).text;
  const outcome = kind === 'rule' ? ruleOutcome(p, props.failure, props.pending, isInlineScriptRule(p.mode, p.destination)) : null;
  const refused = p.subscribeError;
  const failed = outcome?.kind === 'failed' || !!refused;
  return (
    <div
      class={`vcells vcols-${kind} ${kind === 'rule' && !p.active ? 'inactive' : ''} ${failed ? 'failed' : ''}`}
      data-failed={failed ? 'true' : undefined}
      data-source-refused={refused ? 'true' : undefined}
      role="row"
      tabIndex={0}
      aria-rowindex={props.index + 2}
      data-point-id={p.id}
      onClick={() => props.onOpen(p.id)}
      onKeyDown={(e) => {
        if (e.key === 'Enter' && e.target === e.currentTarget) {
          e.preventDefault();
          props.onOpen(p.id);
        }
      }}
    >
      <span role="gridcell" class="ellipsis" title={p.name}>
        {p.name}
      </span>
      <span role="gridcell" class="cell">
        {refused ? <SourceRefusal reason={refused} as="mark" /> : null}
        <AddressText source={p} />
      </span>
      {/* A refused subscription gets no values: its reason stands where they would. */}
      <span role="gridcell" class={kind === 'subscribe' && refused ? 'ellipsis small' : 'ellipsis mono'} data-testid="point-value">
        {kind === 'subscribe' && refused ? <SourceRefusal reason={refused} as="line" /> : valueText(p.value)}
      </span>
      {kind === 'rule' ? (
        <span role="gridcell" class="cell">
          <AddressText address={p.destination} />
        </span>
      ) : kind === 'store' ? (
        <span role="gridcell" class="ellipsis mono">
          {p.variable}
        </span>
      ) : null}
      {kind === 'rule' ? (
        <span role="gridcell" class="ellipsis">
          {p.mode || '1:1'}
        </span>
      ) : null}
      {kind === 'rule' ? (
        <span role="gridcell" class="cell">
          <ActiveSwitch point={p} label={label} />
        </span>
      ) : null}
      {outcome ? (
        <span
          role="gridcell"
          class="ellipsis small"
          data-testid="point-outcome"
          data-outcome={outcome.kind}
          data-outcome-time={outcome.kind === 'never' ? undefined : outcome.time}
        >
          {refused && outcome.kind === 'never' ? <SourceRefusal reason={refused} as="line" /> : <OutcomeText outcome={outcome} rule={p} />}
        </span>
      ) : null}
      <span role="gridcell" class="ellipsis small muted">
        {formatTime(p.updatedAt, lang)}
      </span>
    </div>
  );
});

// What a create form did, and, once the service has tried, that the new entry's source was
// refused, with the node's reason.
function DoneNotice(props: { done: { kind: Kind } & Done; lang: string }) {
  const { done, lang } = props;
  if (done.keptTheirs) return <Notice kind="warn" testId="point-done" text={`${t('created_form_took_theirs')} ${quote(done.label, lang)}`} />;
  const text = `${quote(done.label, lang)} ${t(done.updated ? (done.kind === 'rule' ? 'point_updated_rule' : 'point_updated') : 'point_created')}`;
  const refused = done.id ? live.points.get(done.kind, done.id)?.subscribeError : undefined;
  if (done.later && !refused)
    return <Answer kind="info" testId="point-done" text={`${quote(done.label, lang)} ${t(storedLaterText(done.later))}`} />;
  if (refused)
    return <Answer kind="warn" testId="point-done" text={`${text.replace(/\.$/, '')}, ${t('point_created_refused')} ${serviceReason(refused)}`} />;
  return <Answer kind="ok" testId="point-done" text={text} />;
}

export function PointsScreen() {
  const l = useLive(['points', 'nodes', 'log']);
  const phone = usePhoneWidth();
  const [kind, setKind] = useState<Kind>('rule');
  const [q, setQ] = useState('');
  const [creating, setCreating] = useState<Partial<Draft> | null>(null);
  const [editing, setEditing] = useState<string | null>(null);
  const [done, setDone] = useState<({ kind: Kind } & Done) | null>(null);
  useEffect(() => {
    const pick = takePendingPick();
    if (pick)
      setCreating(
        pick.as === 'source'
          ? { kind: 'rule', protocol: 'node', ip: pick.nodeId, path: pick.path }
          : { kind: 'rule', destination: nodeAddress(pick.nodeId, pick.path) },
      );
    if (!live.started) live.reloadPointsSoon();
    void live.loadNodes().catch(() => undefined);
  }, []);
  const shape = l.points.shapeVersion;
  const names = l.nodeNames;
  // Rebuilt only when entries come or go or their texts change, not for every new value.
  const items = useMemo(
    () => filterPoints(l.points.list(kind), q, (p) => `${sourceLabel(p, names).text} ${addressLabel(p.destination, names).text}`),
    [shape, kind, q, names],
  );
  const filled = l.points.version > 0;
  useEffect(() => {
    // Lets tests read when the first filled list reached the screen.
    if (!firstRenderMarked && filled) {
      firstRenderMarked = true;
      performance.mark('tvq-points-rendered');
    }
  }, [filled]);
  const tabs: [Kind, Key][] = [
    ['rule', 'kind_rule'],
    ['store', 'kind_store'],
    ['subscribe', 'kind_subscribe'],
  ];
  const listLabel = t(tabs.find(([k]) => k === kind)![1]);
  const lang = getLang();
  return (
    <section class="screen screen-fill">
      <div class="screen-head">
        <h1>{t('nav_points')}</h1>
        <span class="spacer" />
        <button
          class="primary"
          onClick={() => {
            setDone(null);
            setCreating({ kind: kind === 'subscribe' ? 'rule' : kind });
          }}
          data-testid="point-add"
        >
          {t('point_new')}
        </button>
      </div>
      <div class="tabs">
        <div role="tablist" aria-label={t('point_kinds')} class="tablist">
          {tabs.map(([k, key], i) => (
            <button
              role="tab"
              aria-selected={kind === k}
              tabIndex={kind === k ? 0 : -1}
              class={`tab ${kind === k ? 'active' : ''}`}
              key={k}
              onClick={() => setKind(k)}
              onKeyDown={(e) => {
                // Tabs as WAI-ARIA describes them: the arrows, Home and End select and focus.
                const to = { ArrowRight: i + 1, ArrowLeft: i - 1, Home: 0, End: tabs.length - 1 }[e.key];
                if (to === undefined) return;
                e.preventDefault();
                const n = (to + tabs.length) % tabs.length;
                setKind(tabs[n][0]);
                const list = e.currentTarget.parentElement;
                (list?.querySelectorAll<HTMLElement>('[role=tab]')[n])?.focus();
              }}
            >
              {t(key)} <span class="count">{l.points.count(k)}</span>
            </button>
          ))}
        </div>
        <span class="spacer" />
        <input class="filter" type="search" aria-label={t('filter_label')} placeholder={t('filter')} value={q} onInput={(e) => setQ(e.currentTarget.value)} />
      </div>
      <VirtualList
        testId="points-list"
        label={listLabel}
        items={items}
        rowHeight={phone ? PHONE_ROW : ROW}
        height="calc(100vh - 230px)"
        keyOf={(p) => p.id}
        head={
          <div class={`vhead vcols-${kind}`} role="row" aria-rowindex={1}>
            <span role="columnheader">{t('name')}</span>
            <span role="columnheader">{t('source')}</span>
            <span role="columnheader">{t('value')}</span>
            {kind === 'rule' ? <span role="columnheader">{t('destination')}</span> : kind === 'store' ? <span role="columnheader">{t('variable')}</span> : null}
            {kind === 'rule' ? <span role="columnheader">{t('mode')}</span> : null}
            {kind === 'rule' ? <span role="columnheader">{t('active')}</span> : null}
            {kind === 'rule' ? <span role="columnheader">{t('outcome')}</span> : null}
            <span role="columnheader">{t('updated')}</span>
          </div>
        }
        render={(item: DataPoint, i) => (
          <PointRow
            kind={kind}
            point={l.points.get(kind, item.id) ?? item}
            index={i}
            onOpen={setEditing}
            lang={lang}
            names={names}
            failure={l.log.rules.get(item.id)}
            pending={kind === 'rule' && live.firingPending(item.id, (l.points.get(kind, item.id) ?? item).lastFired)}
          />
        )}
      />
      <p class="muted small">
        {counted(items.length, 'entry')}
      </p>
      {done ? <DoneNotice done={done} lang={lang} /> : null}
      {creating ? (
        <Dialog title={t('point_new')} onClose={() => setCreating(null)} wide testId="point-new-dialog">
          <CreateForm
            initial={creating}
            onCancel={() => setCreating(null)}
            onDone={(r) => {
              setDone({ kind: creating.kind ?? 'rule', ...r });
              setCreating(null);
            }}
          />
        </Dialog>
      ) : null}
      {editing ? <Editor kind={kind} id={editing} onClose={() => setEditing(null)} onRecreated={setEditing} /> : null}
    </section>
  );
}
