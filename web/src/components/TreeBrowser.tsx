import { useEffect, useState } from 'preact/hooks';
import { api, errorText } from '../api';
import { t } from '../i18n';
import { valueText } from '../logic/datapoints';
import { live } from '../live';
import { leafUse, pickPath, takesRuleWrites } from '../logic/treePaths';
import { Notice } from './ui';

interface TreeNode {
  name?: string;
  type?: string;
  value?: unknown;
  readonly?: boolean;
  path?: string;
  children?: TreeNode[];
}

interface BranchProps {
  node: TreeNode;
  parent: string;
  // The readable path of the parent, for kinds whose leaves are addressed by names.
  parentNames: string;
  kind: string;
  onPick: (path: string, as: 'source' | 'destination') => void;
}

function Branch(props: BranchProps) {
  const { node } = props;
  const name = node.name ?? '';
  const path = typeof node.path === 'string' && node.path ? node.path : `${props.parent}/${name}`;
  const names = `${props.parentNames}/${name}`;
  const picked = pickPath(props.kind, path, names);
  const [open, setOpen] = useState(props.parent === '');
  if (Array.isArray(node.children)) {
    return (
      <li class="tree-folder">
        <button type="button" class="tree-toggle" onClick={() => setOpen(!open)} aria-expanded={open}>
          {open ? '▾' : '▸'} {name} <span class="muted">{node.type}</span>
        </button>
        {open ? (
          <ul>
            {node.children.map((c, i) => (
              <Branch key={i} node={c} parent={path} parentNames={names} kind={props.kind} onPick={props.onPick} />
            ))}
          </ul>
        ) : null}
      </li>
    );
  }
  const use = leafUse(props.kind, node);
  if (!use.source && !use.destination && (node.type === 'info' || node.type === 'error'))
    return (
      <li class={`tree-leaf tree-note ${node.type === 'error' ? 'level-error' : 'muted'}`} data-testid="tree-note">
        {name}
      </li>
    );
  return (
    <li class="tree-leaf">
      <span class="tree-name" title={picked}>
        {name}
      </span>
      <span class="tree-value">{valueText(node.value)}</span>
      {node.readonly ? <span class="badge">{t('readonly')}</span> : null}
      <span class="tree-actions">
        {use.source ? (
          <button type="button" class="btn-small" onClick={() => props.onPick(picked, 'source')} aria-label={`${name}: ${t('tree_pick_source')}`}>
            {t('tree_pick_source')}
          </button>
        ) : null}
        {use.destination ? (
          <button type="button" class="btn-small" onClick={() => props.onPick(picked, 'destination')} aria-label={`${name}: ${t('tree_pick_dest')}`}>
            {t('tree_pick_dest')}
          </button>
        ) : null}
      </span>
    </li>
  );
}

// Shows one node's parameter tree; each leaf can be taken as a rule source or destination.
export function TreeBrowser(props: { nodeId: string; onPick: (path: string, as: 'source' | 'destination') => void }) {
  const [tree, setTree] = useState<TreeNode[] | null>(null);
  const [err, setErr] = useState<string | null>(null);
  const kind = live.nodes.find((n) => n.id === props.nodeId)?.type ?? '';
  const load = async () => {
    setErr(null);
    try {
      const data = await api<TreeNode[]>('GET', `/api/nodes/${encodeURIComponent(props.nodeId)}/tree`);
      setTree(Array.isArray(data) ? data : []);
    } catch (e) {
      setErr(errorText(e));
    }
  };
  useEffect(() => {
    setTree(null);
    load();
  }, [props.nodeId]);
  return (
    <div class="tree" data-testid="tree">
      <div class="row-actions">
        <button type="button" class="btn-small" onClick={load}>
          {t('refresh')}
        </button>
      </div>
      <Notice kind="error" text={err} />
      {kind && !takesRuleWrites(kind) ? <p class="muted small" data-testid="tree-no-writes">{t('tree_no_rule_writes')}</p> : null}
      {tree === null && !err ? <p class="muted">{t('loading')}</p> : null}
      {tree && tree.length === 0 ? <p class="muted">{t('tree_empty')}</p> : null}
      {tree ? (
        <ul class="tree-root">
          {tree.map((n, i) => (
            <Branch key={i} node={n} parent="" parentNames="" kind={kind} onPick={props.onPick} />
          ))}
        </ul>
      ) : null}
    </div>
  );
}
