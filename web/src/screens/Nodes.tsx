import { useEffect, useState } from 'preact/hooks';
import { api, errorText } from '../api';
import { t, type Key } from '../i18n';
import { live, type NodeInfo } from '../live';
import { navigate, useLive } from '../hooks';
import { Field, Modal, Notice, StateBadge } from '../components/ui';
import { TreeBrowser } from '../components/TreeBrowser';
import { CONSOLE_KINDS, ConsoleDevicePicker } from '../components/ConsoleDevicePicker';
import { DEFAULT_FILE_OPTS, fileOptsFrom, fileOptsToJson, type FileOpts } from '../logic/fileOptions';
import { setPendingPick } from '../pick';

interface NodeType {
  type: string;
  displayName: string;
  description: string;
  defaultPort: number;
  transport: string;
  direction: string;
}

export function stateLabel(s: string): string {
  const k = `st_${s}` as Key;
  return ['connected', 'connecting', 'failed', 'disconnected'].includes(s) ? t(k) : s;
}

let nodesCache: NodeInfo[] = [];
export async function fetchNodes(): Promise<NodeInfo[]> {
  const list = await api<NodeInfo[]>('GET', '/api/nodes');
  nodesCache = Array.isArray(list) ? list : [];
  live.setNodes(nodesCache);
  return nodesCache;
}
export function cachedNodes(): NodeInfo[] {
  return nodesCache;
}

function NodeForm(props: { types: NodeType[]; node: NodeInfo | null; onDone: () => void; onCancel: () => void }) {
  const editing = props.node !== null;
  const [type, setType] = useState(props.node?.type ?? props.types[0]?.type ?? '');
  const [name, setName] = useState(props.node?.name ?? '');
  const [ip, setIp] = useState(props.node?.ip ?? '');
  const [port, setPort] = useState<string>(String(props.node?.port ?? props.types[0]?.defaultPort ?? 0));
  const [password, setPassword] = useState('');
  const [fopts, setFopts] = useState<FileOpts>(props.node ? fileOptsFrom(props.node.options) : { ...DEFAULT_FILE_OPTS });
  const [err, setErr] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const info = props.types.find((x) => x.type === type);
  const isFile = type === 'file';
  const usbConsole = CONSOLE_KINDS[type];

  const changeType = (v: string) => {
    setType(v);
    const ti = props.types.find((x) => x.type === v);
    if (ti) setPort(String(ti.defaultPort));
  };

  const submit = async (e: Event) => {
    e.preventDefault();
    setBusy(true);
    setErr(null);
    const body: Record<string, unknown> = { name, ip, port: Number(port) || 0, password };
    if (isFile) body.options = fileOptsToJson(fopts);
    try {
      if (editing) await api('PUT', `/api/nodes/${encodeURIComponent(props.node!.id)}`, body);
      else await api('POST', '/api/nodes', { ...body, type });
      props.onDone();
    } catch (ex) {
      setErr(errorText(ex));
    } finally {
      setBusy(false);
    }
  };

  return (
    <form class="form" onSubmit={submit} data-testid="node-form">
      <Field label={t('node_kind')}>
        <select name="type" value={type} disabled={editing} onChange={(e) => changeType(e.currentTarget.value)}>
          {props.types.map((x) => (
            <option value={x.type} key={x.type}>
              {x.displayName} ({x.type})
            </option>
          ))}
          {editing && !props.types.some((x) => x.type === type) ? <option value={type}>{type}</option> : null}
        </select>
      </Field>
      {info ? <p class="muted small">{info.description}</p> : null}
      <Field label={t('name')}>
        <input name="name" value={name} onInput={(e) => setName(e.currentTarget.value)} />
      </Field>
      <div class="grid2">
        <Field label={isFile ? t('file_name') : usbConsole ? t('usb_device') : t('host')} hint={usbConsole ? t('usb_device_hint') : undefined}>
          <input name="ip" value={ip} onInput={(e) => setIp(e.currentTarget.value)} />
        </Field>
        <Field label={t('port')}>
          <input name="port" type="number" min={0} max={65535} value={port} onInput={(e) => setPort(e.currentTarget.value)} />
        </Field>
      </div>
      {usbConsole ? <ConsoleDevicePicker console={usbConsole} value={ip} onPick={setIp} /> : null}
      <Field label={t('password')} hint={t('node_password_hint')}>
        <input name="password" type="password" autocomplete="new-password" value={password} onInput={(e) => setPassword(e.currentTarget.value)} />
      </Field>
      {isFile ? (
        <fieldset class="fieldset">
          <legend>{t('file_options')}</legend>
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
      <Notice kind="error" text={err} />
      <div class="row-actions">
        <button type="submit" class="primary" disabled={busy || !type}>
          {editing ? t('save') : t('add')}
        </button>
        <button type="button" onClick={props.onCancel}>
          {t('cancel')}
        </button>
      </div>
    </form>
  );
}

export function NodesScreen() {
  const l = useLive();
  const [nodes, setNodes] = useState<NodeInfo[]>(cachedNodes());
  const [types, setTypes] = useState<NodeType[]>([]);
  const [err, setErr] = useState<string | null>(null);
  const [form, setForm] = useState<{ node: NodeInfo | null } | null>(null);
  const [treeOf, setTreeOf] = useState<NodeInfo | null>(null);

  const load = async () => {
    try {
      setNodes(await fetchNodes());
      setErr(null);
    } catch (e) {
      setErr(errorText(e));
    }
  };
  useEffect(() => {
    load();
    api<NodeType[]>('GET', '/api/node-types')
      .then((x) => setTypes(Array.isArray(x) ? x : []))
      .catch((e) => setErr(errorText(e)));
    live.onNodesChanged = () => void load();
    return () => {
      live.onNodesChanged = null;
    };
  }, []);

  const remove = async (n: NodeInfo) => {
    if (!confirm(`${t('confirm_delete')}\n${n.name || n.id}`)) return;
    try {
      await api('DELETE', `/api/nodes/${encodeURIComponent(n.id)}`);
    } catch (e) {
      setErr(errorText(e));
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
      <Notice kind="error" text={err} />
      {nodes.length === 0 ? <p class="muted">{t('node_none')}</p> : null}
      {nodes.length > 0 ? (
        <table class="table" data-testid="nodes-table">
          <thead>
            <tr>
              <th>{t('name')}</th>
              <th>{t('type')}</th>
              <th>{t('host')}</th>
              <th>{t('port')}</th>
              <th>{t('state')}</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {nodes.map((n) => {
              const st = l.nodeStates.get(n.id) ?? n.state;
              return (
                <tr key={n.id} data-node-id={n.id}>
                  <td>{n.name}</td>
                  <td>{n.displayName || n.type}</td>
                  <td class="mono">{n.ip}</td>
                  <td class="mono">{n.port}</td>
                  <td>
                    <StateBadge state={st} label={stateLabel(st)} />
                  </td>
                  <td class="actions">
                    <button class="btn-small" onClick={() => setTreeOf(n)}>
                      {t('node_tree')}
                    </button>
                    <button class="btn-small" onClick={() => setForm({ node: n })}>
                      {t('edit')}
                    </button>
                    <button class="btn-small danger" onClick={() => remove(n)}>
                      {t('delete')}
                    </button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      ) : null}
      {form ? (
        <Modal title={form.node ? t('node_edit') : t('node_add')} onClose={() => setForm(null)}>
          <NodeForm
            types={types}
            node={form.node}
            onCancel={() => setForm(null)}
            onDone={() => {
              setForm(null);
              load();
            }}
          />
        </Modal>
      ) : null}
      {treeOf ? (
        <Modal title={`${t('node_tree')}: ${treeOf.name || treeOf.id}`} onClose={() => setTreeOf(null)} wide>
          <TreeBrowser
            nodeId={treeOf.id}
            onPick={(path, as) => {
              setPendingPick({ nodeId: treeOf.id, path, as });
              setTreeOf(null);
              navigate('/points');
            }}
          />
        </Modal>
      ) : null}
    </section>
  );
}
