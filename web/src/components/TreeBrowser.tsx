import { useEffect, useRef, useState } from 'preact/hooks';
import { api, errorText } from '../api';
import { t } from '../i18n';
import { valueText } from '../logic/datapoints';
import { live } from '../live';
import { childAt, destinationForm, leafPick, offeredAsLeaf, statusOnly, takesCommands, takesRuleWrites } from '../logic/treePaths';
import { Answer } from './Answer';

interface TreeNode {
  name?: string;
  type?: string;
  value?: unknown;
  readonly?: boolean;
  path?: string;
  children?: TreeNode[];
}

export type PickUse = 'source' | 'destination';

interface BranchProps {
  node: TreeNode;
  parent: string;
  // The readable path of the parent, for kinds whose leaves are addressed by names.
  parentNames: string;
  kind: string;
  // What the place that opened the tree can take.
  uses: readonly PickUse[];
  onPick: (path: string, as: PickUse) => void;
}

// A leaf's value and the picks it offers; a leaf that offers none says why.
function LeafLine(props: BranchProps & { names: string; path: string }) {
  const { node } = props;
  const name = node.name ?? '';
  const pick = leafPick(props.kind, node, { names: props.names, path: props.path });
  const source = props.uses.includes('source') ? pick.source : undefined;
  const destination = props.uses.includes('destination') ? pick.destination : undefined;
  const stateOnly = !pick.source && !pick.destination && statusOnly(props.kind);
  return (
    <>
      <span class="tree-value">{valueText(node.value)}</span>
      {node.readonly ? <span class="badge">{t('readonly')}</span> : null}
      {stateOnly ? (
        <span class="small muted" data-testid="tree-state-only">
          {t('tree_state_only')}
        </span>
      ) : null}
      <span class="tree-actions">
        {source ? (
          <button type="button" class="btn-small" onClick={() => props.onPick(source, 'source')} aria-label={`${name}: ${t('tree_pick_source')}`}>
            {t('tree_pick_source')}
          </button>
        ) : null}
        {destination ? (
          <button type="button" class="btn-small" onClick={() => props.onPick(destination, 'destination')} aria-label={`${name}: ${t('tree_pick_dest')}`}>
            {t('tree_pick_dest')}
          </button>
        ) : null}
      </span>
    </>
  );
}

function Branch(props: BranchProps) {
  const { node } = props;
  const name = node.name ?? '';
  const { path, names } = childAt({ names: props.parentNames, path: props.parent }, node);
  const [open, setOpen] = useState(props.parent === '');
  if (Array.isArray(node.children)) {
    const valued = offeredAsLeaf(node);
    return (
      <li class={`tree-folder ${valued ? 'tree-valued' : ''}`}>
        <button type="button" class="tree-toggle" onClick={() => setOpen(!open)} aria-expanded={open}>
          {open ? '▾' : '▸'} {name} <span class="muted">{node.type}</span>
        </button>
        {valued ? <LeafLine {...props} names={names} path={path} /> : null}
        {open ? (
          <ul>
            {node.children.map((c, i) => (
              <Branch key={i} node={c} parent={path} parentNames={names} kind={props.kind} uses={props.uses} onPick={props.onPick} />
            ))}
          </ul>
        ) : null}
      </li>
    );
  }
  if (node.type === 'info' || node.type === 'error')
    return (
      <li class={`tree-leaf tree-note ${node.type === 'error' ? 'level-error' : 'muted'}`} data-testid="tree-note">
        {name}
      </li>
    );
  const pick = leafPick(props.kind, node, { names, path });
  return (
    <li class="tree-leaf">
      <span class="tree-name" title={pick.source ?? pick.destination}>
        {name}
      </span>
      <LeafLine {...props} names={names} path={path} />
    </li>
  );
}

const BOTH: readonly PickUse[] = ['source', 'destination'];

// Shows one node's parameter tree; a leaf is offered as a rule source where its kind reports
// values and as a destination where it takes writes, each with the path the kind takes, and
// only as what the place that opened the tree can take (`uses`).
export function TreeBrowser(props: { nodeId: string; uses?: readonly PickUse[]; onPick: (path: string, as: PickUse) => void }) {
  const uses = props.uses ?? BOTH;
  // A tree is kept with the node it was read from: right after another node is chosen, and when
  // an answer for a node chosen before comes late, no leaf of one node is offered under another.
  const [loaded, setLoaded] = useState<{ nodeId: string; tree: TreeNode[] } | null>(null);
  const [err, setErr] = useState<string | null>(null);
  const chosen = useRef(props.nodeId);
  chosen.current = props.nodeId;
  const kind = live.nodes.find((n) => n.id === props.nodeId)?.type ?? '';
  const load = async () => {
    const nodeId = props.nodeId;
    setErr(null);
    try {
      const data = await api<TreeNode[]>('GET', `/api/nodes/${encodeURIComponent(nodeId)}/tree`);
      if (chosen.current === nodeId) setLoaded({ nodeId, tree: Array.isArray(data) ? data : [] });
    } catch (e) {
      if (chosen.current === nodeId) setErr(errorText(e));
    }
  };
  useEffect(() => {
    load();
  }, [props.nodeId]);
  const tree = loaded && loaded.nodeId === props.nodeId ? loaded.tree : null;
  return (
    <div class="tree" data-testid="tree" data-tree-of={tree ? props.nodeId : undefined}>
      <div class="row-actions">
        <button type="button" class="btn-small" onClick={load}>
          {t('refresh')}
        </button>
      </div>
      <Answer kind="error" text={err} />
      {kind && !takesRuleWrites(kind) ? (
        <p class="muted small" data-testid="tree-no-writes">
          {t(takesCommands(kind) ? 'tree_no_rule_writes' : 'tree_no_writes_at_all')}
        </p>
      ) : null}
      {statusOnly(kind) ? (
        <p class="muted small" data-testid="tree-state-only-note">
          {t('tree_state_only_note').replace('{form}', () => destinationForm(kind))}
        </p>
      ) : null}
      {tree === null && !err ? <p class="muted">{t('loading')}</p> : null}
      {tree && tree.length === 0 ? <p class="muted">{t('tree_empty')}</p> : null}
      {tree ? (
        <ul class="tree-root">
          {tree.map((n, i) => (
            <Branch key={i} node={n} parent="" parentNames="" kind={kind} uses={uses} onPick={props.onPick} />
          ))}
        </ul>
      ) : null}
    </div>
  );
}
