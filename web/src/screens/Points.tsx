import { useEffect, useMemo, useState } from 'preact/hooks';
import { api, errorText } from '../api';
import { getLang, t, type Key } from '../i18n';
import { live, type NodeInfo } from '../live';
import { useLive } from '../hooks';
import { Field, Modal, Notice, VirtualList } from '../components/ui';
import { TreeBrowser } from '../components/TreeBrowser';
import { filterPoints, formatTime, sourceText, valueText, type DataPoint, type Kind } from '../logic/datapoints';
import { takePendingPick } from '../pick';
import { cachedNodes, fetchNodes } from './Nodes';

const MODES = ['1:1', 'string', 'lua', 'js'];
let firstRenderMarked = false;
const ROW = 34;

function NodePicker(props: { onPick: (nodeId: string, path: string, as: 'source' | 'destination') => void }) {
  const [nodes, setNodes] = useState<NodeInfo[]>(cachedNodes());
  const [nodeId, setNodeId] = useState('');
  useEffect(() => {
    fetchNodes().then(setNodes).catch(() => undefined);
  }, []);
  return (
    <details class="picker">
      <summary>{t('pick_from_tree')}</summary>
      <select value={nodeId} onChange={(e) => setNodeId(e.currentTarget.value)}>
        <option value="">—</option>
        {nodes.map((n) => (
          <option value={n.id} key={n.id}>
            {n.name || n.id} ({n.type})
          </option>
        ))}
      </select>
      {nodeId ? <TreeBrowser nodeId={nodeId} onPick={(path, as) => props.onPick(nodeId, path, as)} /> : null}
    </details>
  );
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

function CreateForm(props: { initial: Partial<Draft>; onDone: () => void; onCancel: () => void }) {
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
  const [err, setErr] = useState<string | null>(null);
  const up = (p: Partial<Draft>) => setD({ ...d, ...p });
  const submit = async (e: Event) => {
    e.preventDefault();
    setErr(null);
    const body: Record<string, unknown> = { name: d.name };
    if (!(d.kind === 'rule' && d.sourceless)) Object.assign(body, { protocol: d.protocol, ip: d.ip, path: d.path });
    if (d.kind === 'rule') body.destination = d.destination;
    if (d.value !== '') body.value = d.value;
    try {
      await api('POST', `/api/store/${d.kind}`, body);
      live.reloadPointsSoon();
      props.onDone();
    } catch (ex) {
      setErr(errorText(ex));
    }
  };
  return (
    <form class="form" onSubmit={submit} data-testid="point-form">
      <Field label={t('point_kind')}>
        <select name="kind" value={d.kind} onChange={(e) => up({ kind: e.currentTarget.value as Draft['kind'] })}>
          <option value="rule">{t('kind_rule')}</option>
          <option value="store">{t('kind_store')}</option>
          <option value="subscribe">{t('kind_subscribe')}</option>
        </select>
      </Field>
      <Field label={t('name')}>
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
          <Field label={t('protocol')}>
            <input name="protocol" value={d.protocol} placeholder="node" onInput={(e) => up({ protocol: e.currentTarget.value })} />
          </Field>
          <Field label={t('ip')}>
            <input name="ip" value={d.ip} onInput={(e) => up({ ip: e.currentTarget.value })} />
          </Field>
          <Field label={t('path')}>
            <input name="path" value={d.path} onInput={(e) => up({ path: e.currentTarget.value })} />
          </Field>
        </div>
      ) : null}
      {d.kind === 'rule' ? (
        <Field label={t('destination')}>
          <input name="destination" value={d.destination} placeholder="node://<id>/path" onInput={(e) => up({ destination: e.currentTarget.value })} />
        </Field>
      ) : null}
      <Field label={t('value')}>
        <input name="value" value={d.value} onInput={(e) => up({ value: e.currentTarget.value })} />
      </Field>
      <NodePicker
        onPick={(nodeId, path, as) =>
          as === 'source' ? up({ protocol: 'node', ip: nodeId, path, sourceless: false }) : up({ destination: `node://${nodeId}${path}` })
        }
      />
      <Notice kind="error" text={err} />
      <div class="row-actions">
        <button type="submit" class="primary">
          {t('create')}
        </button>
        <button type="button" onClick={props.onCancel}>
          {t('cancel')}
        </button>
      </div>
    </form>
  );
}

function Editor(props: { kind: Kind; id: string; onClose: () => void }) {
  const l = useLive();
  const p = l.points.get(props.kind, props.id);
  const [mode, setMode] = useState(p?.mode || '1:1');
  const [code, setCode] = useState(p?.code ?? '');
  const [dest, setDest] = useState(p?.destination ?? '');
  const [active, setActive] = useState(!!p?.active);
  const [logOn, setLogOn] = useState(!!p?.logEnabled);
  const [byName, setByName] = useState(false);
  const [inject, setInject] = useState('');
  const [fireVal, setFireVal] = useState('');
  const [msg, setMsg] = useState<{ kind: 'ok' | 'error'; text: string } | null>(null);
  if (!p)
    return (
      <Modal title={t('edit')} onClose={props.onClose}>
        <p class="muted">—</p>
      </Modal>
    );
  const isRule = props.kind === 'rule';
  const run = async (f: () => Promise<string | void>) => {
    setMsg(null);
    try {
      const text = await f();
      live.expectStoreUpdate();
      if (text) setMsg({ kind: 'ok', text });
    } catch (e) {
      setMsg({ kind: 'error', text: errorText(e) });
    }
  };
  const save = () =>
    run(async () => {
      const base = { kind: props.kind, id: p.id };
      if (mode !== (p.mode || '1:1')) await api('POST', '/api/store/mode', { ...base, mode });
      if (code !== p.code) await api('POST', '/api/store/code', { ...base, code });
      if (dest !== p.destination) await api('POST', '/api/store/destination', { ...base, destination: dest });
      if (active !== !!p.active) await api('POST', '/api/store/active', { ...base, active });
      if (logOn !== !!p.logEnabled || byName) await api('POST', '/api/store/log', { ...base, enabled: logOn, ...(byName ? { byName: true } : {}) });
      return t('saved');
    });
  const del = () =>
    run(async () => {
      if (!confirm(`${t('confirm_delete')}\n${p.name || sourceText(p)}`)) return;
      // A refused removal (409) carries the store's reason, shown as the error text.
      const r = await api<{ ok: boolean }>('DELETE', `/api/store/${props.kind}/${encodeURIComponent(p.id)}`);
      if (r && r.ok === false) throw new Error(t('not_changed'));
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
      const r = await api<{ fired: number }>('POST', '/api/store/rule/run', fireVal !== '' ? { name: p.name, value: fireVal } : { name: p.name });
      return `${t('fired_n')}${r?.fired ?? 0}`;
    });
  return (
    <Modal title={p.name || sourceText(p)} onClose={props.onClose} wide>
      <div class="editor" data-testid="point-editor">
        <dl class="facts">
          <dt>{t('source')}</dt>
          <dd class="mono">{sourceText(p)}</dd>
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
              <dd class="mono" data-testid="editor-sent">
                {valueText(p.sentValue)}
              </dd>
              <dt>{t('fired')}</dt>
              <dd>{formatTime(p.lastFired, getLang())}</dd>
            </>
          ) : null}
        </dl>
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
              <Field label={t('destination')}>
                <input name="destination" value={dest} onInput={(e) => setDest(e.currentTarget.value)} />
              </Field>
            </div>
            {mode !== '1:1' ? (
              <Field label={t('code')}>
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
            <NodePicker onPick={(nodeId, path) => setDest(`node://${nodeId}${path}`)} />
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
          </div>
        ) : null}
        {p.protocol && p.protocol !== 'manual' ? (
          <div class="row-actions">
            <input aria-label={t('inject')} placeholder={t('value')} value={inject} onInput={(e) => setInject(e.currentTarget.value)} />
            <button onClick={doInject}>{t('inject')}</button>
          </div>
        ) : null}
        {msg ? <Notice kind={msg.kind} text={msg.text} /> : null}
        <div class="row-actions">
          <button class="danger" onClick={del}>
            {t('delete')}
          </button>
        </div>
      </div>
    </Modal>
  );
}

export function PointsScreen() {
  const l = useLive();
  const [kind, setKind] = useState<Kind>('rule');
  const [q, setQ] = useState('');
  const [creating, setCreating] = useState<Partial<Draft> | null>(null);
  const [editing, setEditing] = useState<string | null>(null);
  useEffect(() => {
    const pick = takePendingPick();
    if (pick)
      setCreating(
        pick.as === 'source'
          ? { kind: 'rule', protocol: 'node', ip: pick.nodeId, path: pick.path }
          : { kind: 'rule', destination: `node://${pick.nodeId}${pick.path}` },
      );
    if (!live.started) live.reloadPointsSoon();
  }, []);
  const version = l.points.version;
  const items = useMemo(() => filterPoints(l.points.list(kind), q), [version, kind, q]);
  useEffect(() => {
    // Lets tests read when the first filled list reached the screen.
    if (!firstRenderMarked && version > 0) {
      firstRenderMarked = true;
      performance.mark('tvq-points-rendered');
    }
  }, [version]);
  const lang = getLang();
  const tabs: [Kind, Key][] = [
    ['rule', 'kind_rule'],
    ['store', 'kind_store'],
    ['subscribe', 'kind_subscribe'],
  ];
  return (
    <section class="screen screen-fill">
      <div class="screen-head">
        <h1>{t('nav_points')}</h1>
        <span class="spacer" />
        <button class="primary" onClick={() => setCreating({ kind: kind === 'subscribe' ? 'rule' : kind })} data-testid="point-add">
          {t('point_new')}
        </button>
      </div>
      <div class="tabs" role="tablist">
        {tabs.map(([k, key]) => (
          <button role="tab" aria-selected={kind === k} class={`tab ${kind === k ? 'active' : ''}`} key={k} onClick={() => setKind(k)}>
            {t(key)} <span class="count">{l.points.count(k)}</span>
          </button>
        ))}
        <span class="spacer" />
        <input class="filter" type="search" placeholder={t('filter')} value={q} onInput={(e) => setQ(e.currentTarget.value)} />
      </div>
      <div class={`vhead vcols-${kind}`}>
        <span>{t('name')}</span>
        <span>{t('source')}</span>
        <span>{t('value')}</span>
        <span>{kind === 'rule' ? t('destination') : kind === 'store' ? t('variable') : ''}</span>
        <span>{kind === 'rule' ? t('mode') : ''}</span>
        <span>{t('updated')}</span>
      </div>
      <VirtualList
        testId="points-list"
        items={items}
        rowHeight={ROW}
        height="calc(100vh - 220px)"
        keyOf={(p) => p.id}
        render={(p: DataPoint) => (
          <div class={`vcells vcols-${kind} ${kind === 'rule' && !p.active ? 'inactive' : ''}`} data-point-id={p.id} onClick={() => setEditing(p.id)}>
            <span class="ellipsis">{p.name}</span>
            <span class="ellipsis mono">{sourceText(p)}</span>
            <span class="ellipsis mono" data-testid="point-value">
              {valueText(p.value)}
            </span>
            <span class="ellipsis mono">{kind === 'rule' ? p.destination : kind === 'store' ? p.variable : ''}</span>
            <span class="ellipsis">{kind === 'rule' ? p.mode || '1:1' : ''}</span>
            <span class="ellipsis small muted">{formatTime(p.updatedAt, lang)}</span>
          </div>
        )}
      />
      <p class="muted small">
        {items.length} {t('entries')}
      </p>
      {creating ? (
        <Modal title={t('point_new')} onClose={() => setCreating(null)} wide>
          <CreateForm initial={creating} onCancel={() => setCreating(null)} onDone={() => setCreating(null)} />
        </Modal>
      ) : null}
      {editing ? <Editor kind={kind} id={editing} onClose={() => setEditing(null)} /> : null}
    </section>
  );
}
