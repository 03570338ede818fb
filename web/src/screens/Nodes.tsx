import { useEffect, useState } from 'preact/hooks';
import { useRereadWhileVisible } from '../reread';
import { api, ApiError, errorText, serviceText } from '../api';
import { getLang, serviceReason, t, type Key } from '../i18n';
import { live, type NodeInfo } from '../live';
import { navigate, useLive } from '../hooks';
import { Field, Notice, StateBadge, labelColumns } from '../components/ui';
import { ReadOnlyNote } from '../components/ReadOnlyNote';
import { Answer } from '../components/Answer';
import { Dialog, useDialogDirty } from '../components/Dialog';
import { formChanged } from '../logic/dirty';
import { kindDescription, kindUsesPassword } from '../kinds';
import { NODE_FORM_ERRORS, placeError } from '../logic/fieldErrors';
import { TreeBrowser } from '../components/TreeBrowser';
import { CONSOLE_KINDS, ConsoleDevicePicker } from '../components/ConsoleDevicePicker';
import { MIDI_KIND, MidiPortPicker } from '../components/MidiPortPicker';
import { LevelMeters } from '../components/LevelMeters';
import { DEFAULT_FILE_OPTS, fileOptsFrom, fileOptsToJson, type FileOpts } from '../logic/fileOptions';
import { setPendingPick } from '../pick';
import { plainText } from '../logic/plainText';
import { nodeReason } from '../logic/outcomes';
import { namesInShort, rulesUsingNode } from '../logic/nodeUsers';
import { askGoneWithSecret, checkStale, saveAsked } from '../components/StaleSave';
import { st, type StaleKey } from '../components/staleTexts';
import { isGone } from '../reread';
import { conflictCurrent, pathWithVersion, versionOf, withVersion } from '../logic/versions';
import { NodeSecretField, secretForBody } from '../components/NodeSecretField';
import { keptOldId, recreatedStory, secretMissing, type RecreatedPart } from '../logic/recreatedNode';

// What the node form edits, as the service holds it. The password or token is never read back:
// the record says only whether one is stored, and whether the node was saved again since the form
// opened it (a save that may have set another), so a Remove or a new one typed over a stored one
// that someone else set since is asked about.
type NodeRecord = { name: string; ip: string; port: string; fopts: FileOpts; secret: string };
const NODE_FIELDS: (keyof NodeRecord)[] = ['name', 'ip', 'port', 'fopts', 'secret'];
const secretState = (n: NodeInfo): string => (n.hasPassword ? 'stored' : 'none');
const nodeRecord = (n: NodeInfo, secret = secretState(n)): NodeRecord => ({ name: n.name ?? '', ip: n.ip ?? '', port: String(n.port ?? 0), fopts: fileOptsFrom(n.options), secret });
// The stored record, as the question compares it with the form that opened `opened`.
function storedRecord(now: NodeInfo, opened: NodeInfo, secretTouched: boolean): NodeRecord {
  const savedSince = secretTouched && now.hasPassword && versionOf(now) !== undefined && versionOf(now) !== versionOf(opened);
  return nodeRecord(now, savedSince ? 'saved-since' : secretState(now));
}
const SECRET_WORDS: Record<string, StaleKey> = { none: 'secret_none', stored: 'secret_stored', 'saved-since': 'secret_saved_since', new: 'secret_new', removed: 'secret_removed' };

interface NodeType {
  type: string;
  displayName: string;
  description: string;
  defaultPort: number;
  transport: string;
  direction: string;
}

const quotedName = (name: string): string => (getLang() === 'de' ? `„${name}“` : `"${name}"`);

export function stateLabel(s: string): string {
  const k = `st_${s}` as Key;
  return ['connected', 'connecting', 'failed', 'disconnected'].includes(s) ? t(k) : s;
}

// The node list lives in the live state, so every screen names nodes the same way.
export function fetchNodes(): Promise<NodeInfo[]> {
  return live.loadNodes();
}
export function cachedNodes(): NodeInfo[] {
  return live.nodes;
}

// Why a node failed, as far as the service tells: the error leaf of its parameter tree
// (for example the File node's "lastError"); otherwise the reason is only in the service log.
const ERROR_LEAVES = ['lastError', 'error', 'jsonError'];
function findErrorLeaf(items: any[]): string {
  for (const it of items || []) {
    if (Array.isArray(it?.children)) {
      const found = findErrorLeaf(it.children);
      if (found) return found;
    } else if (ERROR_LEAVES.includes(it?.name) && typeof it.value === 'string' && it.value.trim()) {
      return it.value.trim();
    }
  }
  return '';
}

// The D&R USB consoles stay "connecting" while they look for their device.
const USB_CONSOLE_KINDS = ['dr-airence', 'dr-airlite'];

// Why a node is not connected: the error leaf of its parameter tree (a failed node), else the
// latest warning or error of the service log about it (live feed); a USB console that is still
// connecting is searching for its device.
function FailureReason(props: { node: NodeInfo; state: string }) {
  const l = useLive(['log']);
  const { node, state } = props;
  const [leaf, setLeaf] = useState<string | null>(null);
  useEffect(() => {
    if (state !== 'failed') return;
    let gone = false;
    setLeaf(null);
    api<any[]>('GET', `/api/nodes/${encodeURIComponent(node.id)}/tree`)
      .then((tree) => !gone && setLeaf(findErrorLeaf(Array.isArray(tree) ? tree : [])))
      .catch(() => !gone && setLeaf(''));
    return () => {
      gone = true;
    };
  }, [node.id, state]);
  if (state !== 'failed' && state !== 'connecting') return null;
  const logged = nodeReason(node, l.log);
  let text: string | undefined;
  // The service's reason is in its own words (English): a German screen says whose words they are.
  const loggedText = logged ? serviceReason(plainText(logged.text)) : undefined;
  if (state === 'connecting') text = USB_CONSOLE_KINDS.includes(node.type) ? t('node_searching_usb') : loggedText;
  else text = (leaf && serviceReason(leaf)) || loggedText || (leaf === null ? undefined : t('node_failed_see_log'));
  // The app's own words first (a node this window never saw connected has not connected yet,
  // whatever the service's text calls it); the service's reason follows as it came.
  const headline = state === 'failed' ? t(live.nodeSeenConnected(node.id) ? 'node_connection_dropped' : 'node_not_connected_yet') : '';
  if (!text && !headline) return null;
  return (
    <>
      {headline ? (
        <span class="fail-reason fail-headline" data-testid="fail-headline">
          {headline}
        </span>
      ) : null}
      {text ? (
        <span class="fail-reason" data-testid="fail-reason">
          {text}
        </span>
      ) : null}
    </>
  );
}

// The node's password is the device's token for some kinds.
function passwordLabel(type: string): string {
  if (type === 'dhd-api') return t('node_token_dhd');
  if (type === 'dr-auron') return t('node_token_auron');
  if (type === 'http-rest') return t('node_token_http');
  return t('password');
}

// The node's state and, when it is not connected, why: the same as on its row.
function NodeFormState(props: { node: NodeInfo }) {
  const l = useLive(['nodes']);
  const st = l.nodeStates.get(props.node.id) ?? props.node.state;
  return (
    <p class="state-cell" data-testid="node-form-state">
      <StateBadge state={st} label={stateLabel(st)} />
      <FailureReason node={props.node} state={st} />
    </p>
  );
}

// The password or token inside a sentence: "Kennwort" stays a noun, "Password" reads "password".
const secretWord = (type: string): string => {
  const label = passwordLabel(type);
  return getLang() === 'de' ? label : label.charAt(0).toLowerCase() + label.slice(1);
};

const RECREATED_TEXTS: Record<RecreatedPart, StaleKey> = {
  recreated: 'gone_recreated',
  recreated_new_id: 'node_recreated_new_id_plain',
  rules_again: 'node_recreated_same_id',
  rules_again_once_secret: 'node_recreated_same_id_once_secret',
  rules_still_old: 'node_recreated_new_id',
  without_secret: 'node_recreated_without_secret',
};

// gone: the node is no longer in the list another read brought (deleted elsewhere).
// What the screen says of a node created again, naming the rules that use its old id.
function recreatedNote(oldId: string, sameId: boolean, type: string, missing: boolean): string {
  const users = rulesUsingNode(live.points.list('rule'), oldId).map((r) => quotedName(r.name || r.id));
  const rules = namesInShort(users, 10, (more) => t('and_more').replace('{n}', String(more)));
  return recreatedStory({ sameId, ruleCount: users.length, secretMissing: missing })
    .map((part) => st(RECREATED_TEXTS[part], { rules, secret: secretWord(type) }))
    .join(' ');
}

// onDone: with what the screen says once the form has closed.
function NodeForm(props: { types: NodeType[]; node: NodeInfo | null; gone?: boolean; onDone: (note?: string) => void; onCancel: () => void }) {
  const editing = props.node !== null;
  // The node as the form shows it stored: as opened, or as taken from another user's save.
  const [base, setBase] = useState<NodeInfo | null>(props.node);
  const [type, setType] = useState(props.node?.type ?? props.types[0]?.type ?? '');
  const [name, setName] = useState(props.node?.name ?? '');
  const [ip, setIp] = useState(props.node?.ip ?? '');
  const [port, setPort] = useState<string>(String(props.node?.port ?? props.types[0]?.defaultPort ?? 0));
  const [password, setPassword] = useState('');
  const [removeSecret, setRemoveSecret] = useState(false);
  const [fopts, setFopts] = useState<FileOpts>(props.node ? fileOptsFrom(props.node.options) : { ...DEFAULT_FILE_OPTS });
  const [err, setErr] = useState<string | null>(null);
  // What a save did that is no failure (the other version taken).
  const [note, setNote] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const fields = { type, name, ip, port, password, removeSecret, fopts };
  const [opened, setOpened] = useState(fields);
  const close = useDialogDirty(formChanged(opened, fields), props.onCancel);
  const info = props.types.find((x) => x.type === type);
  // The service's own words of the refusal shown, which say the field it is about.
  const [errService, setErrService] = useState('');
  const placed = placeError(err, NODE_FORM_ERRORS, errService);
  const fe = placed.fields;
  const isFile = type === 'file';
  const usbConsole = CONSOLE_KINDS[type];
  const midi = type === MIDI_KIND;
  // The catalogue gives port 0 to the kinds that have none: the local ones (USB consoles, MIDI,
  // files), which log in nowhere either. Their form shows neither port nor password.
  const local = info ? info.defaultPort === 0 : false;

  const changeType = (v: string) => {
    setType(v);
    const ti = props.types.find((x) => x.type === v);
    if (ti) setPort(String(ti.defaultPort));
  };

  const submit = async (e: Event) => {
    e.preventDefault();
    setBusy(true);
    setErr(null);
    setErrService('');
    setNote(null);
    // An edit sends no password unless one was typed or removed: the stored one stays.
    const bodyOf = (r: NodeRecord): Record<string, unknown> => {
      const body: Record<string, unknown> = { name: r.name, ip: r.ip, port: Number(r.port) || 0 };
      if (r.secret === 'new' || r.secret === 'removed') Object.assign(body, secretForBody(password, removeSecret));
      if (isFile) body.options = fileOptsToJson(r.fopts);
      return body;
    };
    const secretTouched = !!password || removeSecret;
    const form: NodeRecord = { name, ip, port, fopts, secret: removeSecret ? 'removed' : password ? 'new' : editing ? secretState(base!) : 'none' };
    // Deleted elsewhere: created again from the form, or let go, as the user chooses. Created
    // again under its old id, so the rules that still name it reach it again; the screen names them.
    // A password or token it had is never read back: asked for in the question unless typed.
    const recreate = async () => {
      const hadSecret = !!base!.hasPassword && !local && kindUsesPassword(type);
      const askSecret = secretMissing(hadSecret, password, removeSecret);
      const { choice, secret: typedThere } = await askGoneWithSecret(base!.name, askSecret ? { label: passwordLabel(type), word: secretWord(type) } : undefined);
      if (choice === 'cancel') return setErr(t('stale_not_saved'));
      if (choice === 'discard') return props.onDone();
      const secret = password || typedThere;
      const body: Record<string, unknown> = { ...bodyOf({ ...form, secret: 'none' }), type };
      if (secret) body.password = secret;
      const oldId = base!.id;
      let reply: unknown;
      try {
        reply = await api('POST', '/api/nodes', { ...body, id: oldId });
      } catch (e) {
        // The old id taken meanwhile: a new node it is.
        if (!(e instanceof ApiError && e.status === 409)) throw e;
        reply = await api('POST', '/api/nodes', body);
      }
      // The reply names the id the node has now: the old one only when it could be kept.
      props.onDone(recreatedNote(oldId, keptOldId(oldId, reply), type, secretMissing(hadSecret, secret, removeSecret)));
    };
    try {
      if (!editing) {
        await api('POST', '/api/nodes', { ...bodyOf(form), type });
        return props.onDone();
      }
      // Someone else's save since the form opened is not undone without a question; the write
      // is based on the version the answer was made with, and asked again when it is refused.
      const read = async (): Promise<NodeInfo | undefined> => {
        const list = await api<NodeInfo[]>('GET', '/api/nodes');
        return (Array.isArray(list) ? list : []).find((n) => n.id === base!.id);
      };
      const now = await read();
      if (!now) return await recreate();
      const outcome = await saveAsked<NodeInfo>({
        stored: now,
        reread: async () => {
          const n = await read();
          if (!n) throw new ApiError(404, st('gone_notice_plain'), null);
          return n;
        },
        ask: async (cur, again) => {
          const o = await checkStale({
            again,
            what: base!.name,
            opened: nodeRecord(base!),
            stored: storedRecord(cur, base!, secretTouched),
            form,
            fields: NODE_FIELDS,
            label: (f) => (f === 'fopts' ? t('file_options') : f === 'ip' ? t('host') : f === 'secret' ? passwordLabel(type) : t(f)),
            show: (f, v) => (f === 'fopts' ? JSON.stringify(fileOptsToJson(v as FileOpts)) : f === 'secret' ? st(SECRET_WORDS[String(v)] ?? 'secret_stored') : String(v)),
          });
          if ('theirs' in o) return { theirs: cur };
          if ('cancelled' in o) return o;
          const r = o.save;
          return { save: { ...cur, name: r.name, ip: r.ip, port: Number(r.port) || 0, options: fileOptsToJson(r.fopts), secret: r.secret } as NodeInfo };
        },
        write: (next, basedOn) => {
          const r = { ...nodeRecord(next), secret: (next as NodeInfo & { secret?: string }).secret ?? 'stored' };
          return api('PUT', `/api/nodes/${encodeURIComponent(base!.id)}`, withVersion(bodyOf(r), basedOn));
        },
        current: (c) => c as NodeInfo,
      });
      if ('theirs' in outcome) {
        const r = outcome.theirs;
        setName(r.name ?? '');
        setIp(r.ip ?? '');
        setPort(String(r.port ?? 0));
        setFopts(fileOptsFrom(r.options));
        setPassword('');
        setRemoveSecret(false);
        setOpened({ ...fields, name: r.name ?? '', ip: r.ip ?? '', port: String(r.port ?? 0), fopts: fileOptsFrom(r.options), password: '', removeSecret: false });
        setBase(r);
        setNote(t('stale_took_theirs'));
        return;
      }
      if ('cancelled' in outcome) return setErr(t('stale_not_saved'));
      props.onDone();
    } catch (ex) {
      if (editing && isGone(ex)) return await recreate().catch((e2) => setErr(errorText(e2)));
      setErr(errorText(ex));
      setErrService(serviceText(ex));
    } finally {
      setBusy(false);
    }
  };

  return (
    <form class="form" onSubmit={submit} data-testid="node-form">
      <ReadOnlyNote />
      <Field label={t('node_kind')} error={fe.type}>
        <select name="type" value={type} disabled={editing} onChange={(e) => changeType(e.currentTarget.value)}>
          {props.types.map((x) => (
            <option value={x.type} key={x.type}>
              {x.displayName} ({x.type})
            </option>
          ))}
          {editing && !props.types.some((x) => x.type === type) ? <option value={type}>{type}</option> : null}
        </select>
      </Field>
      {info ? <p class="muted small" data-testid="kind-description">{kindDescription(info.type, info.description, getLang())}</p> : null}
      {editing && !props.gone ? <NodeFormState node={props.node!} /> : null}
      {props.gone ? <Notice kind="warn" text={st('gone_notice')} testId="node-gone" /> : null}
      <Field label={t('name')} error={fe.name}>
        <input name="name" value={name} onInput={(e) => setName(e.currentTarget.value)} />
      </Field>
      <div class="grid2">
        <Field
          label={isFile ? t('file_name') : usbConsole ? t('usb_device') : midi ? t('midi_device') : t('host')}
          hint={usbConsole ? t('usb_device_hint') : midi ? t('midi_device_hint') : undefined}
          error={fe.ip}
        >
          <input name="ip" value={ip} onInput={(e) => setIp(e.currentTarget.value)} />
        </Field>
        {!local ? (
          <Field label={t('port')} error={fe.port}>
            <input name="port" type="number" min={0} max={65535} value={port} onInput={(e) => setPort(e.currentTarget.value)} />
          </Field>
        ) : null}
      </div>
      {usbConsole ? <ConsoleDevicePicker console={usbConsole} value={ip} onPick={setIp} /> : null}
      {midi ? <MidiPortPicker value={ip} onPick={setIp} /> : null}
      {!local && kindUsesPassword(type) ? (
        <NodeSecretField
          label={passwordLabel(type)}
          hint={t(type === 'dhd-api' ? 'node_token_dhd_hint' : type === 'http-rest' ? 'node_token_http_hint' : type === 'mqtt' ? 'node_password_hint_mqtt' : 'node_password_hint')}
          error={fe.password}
          stored={editing && !!base!.hasPassword}
          value={password}
          onInput={setPassword}
          removed={removeSecret}
          onRemoved={setRemoveSecret}
        />
      ) : null}
      {isFile ? (
        <fieldset class="fieldset">
          <legend>{t('file_options')}</legend>
          {fe.options ? (
            <span class="field-error" role="alert">
              {fe.options}
            </span>
          ) : null}
          <div class="grid2">
            <Field label={t('file_format')}>
              <select value={fopts.format} onChange={(e) => setFopts({ ...fopts, format: e.currentTarget.value as FileOpts['format'] })}>
                <option value="auto">{t('auto')}</option>
                <option value="text">Text</option>
                <option value="xml">XML</option>
                <option value="json">JSON</option>
                <option value="csv">CSV</option>
              </select>
            </Field>
            <Field label={t('file_delimiter')}>
              <select value={fopts.delimiter} onChange={(e) => setFopts({ ...fopts, delimiter: e.currentTarget.value as FileOpts['delimiter'] })}>
                <option value="auto">{t('auto')}</option>
                <option value=",">,</option>
                <option value=";">;</option>
                <option value="tab">Tab</option>
                <option value="|">|</option>
              </select>
            </Field>
          </div>
          <label class="check">
            <input type="checkbox" checked={fopts.header} onChange={(e) => setFopts({ ...fopts, header: e.currentTarget.checked })} />
            {t('file_header')}
          </label>
        </fieldset>
      ) : null}
      {!isFile && fe.options ? <Notice kind="error" text={fe.options} /> : null}
      <Answer kind="error" text={placed.form} />
      <Answer kind="info" text={note} testId="node-form-note" />
      <div class="row-actions">
        <button type="submit" class="primary" disabled={busy || !type}>
          {editing ? t('save') : t('add')}
        </button>
        <button type="button" onClick={close}>
          {t('cancel')}
        </button>
      </div>
    </form>
  );
}

// The kinds do not change while the service runs.
let typesCache: NodeType[] = [];

export function NodesScreen() {
  const l = useLive(['nodes']);
  const nodes = l.nodes;
  const [types, setTypes] = useState<NodeType[]>(typesCache);
  const [err, setErr] = useState<string | null>(null);
  // What a form that closed had to say (a node created again).
  const [note, setNote] = useState<string | null>(null);
  const [form, setForm] = useState<{ node: NodeInfo | null } | null>(null);
  const [treeOf, setTreeOf] = useState<NodeInfo | null>(null);
  const [levelsOf, setLevelsOf] = useState<NodeInfo | null>(null);

  const load = async () => {
    try {
      await fetchNodes();
      setErr(null);
    } catch (e) {
      setErr(errorText(e));
    }
  };
  useEffect(() => {
    load();
    api<NodeType[]>('GET', '/api/node-types')
      .then((x) => {
        typesCache = Array.isArray(x) ? x : [];
        setTypes(typesCache);
      })
      .catch((e) => setErr(errorText(e)));
    live.onNodesChanged = () => void load();
    return () => {
      live.onNodesChanged = null;
    };
  }, []);
  // Another user's edit is pushed only as the node's new connection state, which a quick change of
  // state may pass by: the list is also read again while the screen is in view.
  useRereadWhileVisible(load);

  const remove = async (n: NodeInfo) => {
    const users = rulesUsingNode(live.points.list('rule'), n.id).map((r) => quotedName(r.name));
    const usedBy = users.length ? `\n\n${t('node_used_by_rules').replace('{rules}', () => namesInShort(users, 10, (more) => t('and_more').replace('{n}', String(more))))}` : '';
    if (!confirm(`${t('confirm_delete')}\n${n.name || n.id}${usedBy}`)) return;
    try {
      await api('DELETE', pathWithVersion(`/api/nodes/${encodeURIComponent(n.id)}`, n));
    } catch (e) {
      setErr(conflictCurrent(e) ? st('delete_changed_meanwhile') : errorText(e));
    }
    load();
  };

  return (
    <section class="screen">
      <div class="screen-head">
        <h1>{t('nav_nodes')}</h1>
        <span class="spacer" />
        <button class="primary" onClick={() => setForm({ node: null })} data-testid="node-add">
          {t('node_add')}
        </button>
      </div>
      <Answer kind="error" text={err} />
      <Answer kind="info" text={note} testId="nodes-note" />
      {nodes.length === 0 ? <p class="muted">{t('node_none')}</p> : null}
      {nodes.length > 0 ? (
        <div class="table-wrap">
        <table class="table stack" ref={labelColumns} data-testid="nodes-table">
          <thead>
            <tr>
              <th>{t('name')}</th>
              <th>{t('type')}</th>
              <th>{t('host')}</th>
              <th>{t('port')}</th>
              <th>{t('state')}</th>
              <th>
                <span class="sr-only">{t('actions')}</span>
              </th>
            </tr>
          </thead>
          <tbody>
            {nodes.map((n) => {
              const st = l.nodeStates.get(n.id) ?? n.state;
              return (
                <tr key={n.id} data-node-id={n.id}>
                  <td>{n.name}</td>
                  <td>
                    {n.displayName || n.type}
                    {n.hasPassword ? (
                      <>
                        {' '}
                        <span class="secret-mark" data-testid="node-has-secret">
                          {t('node_secret_badge')}
                        </span>
                      </>
                    ) : null}
                  </td>
                  <td class="mono">{n.ip}</td>
                  <td class="mono">{n.port}</td>
                  <td class="state-cell">
                    <StateBadge state={st} label={stateLabel(st)} />
                    <FailureReason node={n} state={st} />
                  </td>
                  <td class="actions">
                    <button class="btn-small" onClick={() => setTreeOf(n)} aria-label={`${t('node_tree')}: ${n.name || n.id}`}>
                      {t('node_tree')}
                    </button>
                    {n.type === 'dhd-api' ? (
                      <button class="btn-small" onClick={() => setLevelsOf(n)} data-testid="node-levels">
                        {t('node_levels')}
                      </button>
                    ) : null}
                    <button class="btn-small" onClick={() => setForm({ node: n })} aria-label={`${t('edit')} ${n.name || n.id}`}>
                      {t('edit')}
                    </button>
                    <button class="btn-small danger" onClick={() => remove(n)} aria-label={`${t('delete')} ${n.name || n.id}`}>
                      {t('delete')}
                    </button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
        </div>
      ) : null}
      {form ? (
        <Dialog title={form.node ? t('node_edit') : t('node_add')} onClose={() => setForm(null)}>
          <NodeForm
            types={types}
            node={form.node}
            gone={!!form.node && !nodes.some((n) => n.id === form.node!.id)}
            onCancel={() => setForm(null)}
            onDone={(text) => {
              setForm(null);
              setNote(text ?? null);
              load();
            }}
          />
        </Dialog>
      ) : null}
      {levelsOf ? (
        <Dialog title={`${t('node_levels')}: ${levelsOf.name || levelsOf.id}`} onClose={() => setLevelsOf(null)} wide>
          <LevelMeters nodeId={levelsOf.id} />
        </Dialog>
      ) : null}
      {treeOf ? (
        <Dialog title={`${t('node_tree')}: ${treeOf.name || treeOf.id}`} onClose={() => setTreeOf(null)} wide>
          <TreeBrowser
            nodeId={treeOf.id}
            onPick={(path, as) => {
              setPendingPick({ nodeId: treeOf.id, path, as });
              setTreeOf(null);
              navigate('/points');
            }}
          />
        </Dialog>
      ) : null}
    </section>
  );
}
