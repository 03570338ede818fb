import { useEffect, useState } from 'preact/hooks';
import { t } from '../i18n';
import { live } from '../live';
import { useLive } from '../hooks';
import { Field } from './ui';
import { addressLabel, chosenNode, nodeAddress, splitNodeAddress, type NodeNames } from '../logic/addresses';
import { destinationHint } from '../logic/destinationHint';
import { takesRuleWrites } from '../logic/treePaths';

// Forms name a node by its name; the stored value stays the node's id. "Typed" keeps a free text
// field for anything else (a host, another scheme, an id not in the list).
const TYPED = ' typed';

const nodeLabel = (n: { id: string; name?: string; displayName?: string; type: string } | undefined): string | undefined =>
  n ? `${n.name || n.displayName || n.id} (${n.type})` : undefined;

// For a rule's destination (`writes`), nodes of kinds that take no rule writes are listed but
// cannot be chosen, and say why.
function NodeSelect(props: { name: string; value: string; onChange: (nodeId: string) => void; writes?: boolean }) {
  const l = useLive(['nodes']);
  useEffect(() => {
    void live.loadNodes().catch(() => undefined);
  }, []);
  return (
    <select name={props.name} value={props.value} onChange={(e) => props.onChange(e.currentTarget.value)}>
      <option value="">—</option>
      {l.nodes.map((n) => {
        const refused = !!props.writes && !takesRuleWrites(n.type);
        return (
          <option value={n.id} key={n.id} disabled={refused}>
            {nodeLabel(n)}
            {refused ? ` – ${t('node_takes_no_rule_writes')}` : ''}
          </option>
        );
      })}
      <option value={TYPED}>{t('node_typed')}</option>
    </select>
  );
}

function named(address: string, names: NodeNames): string | undefined {
  const text = addressLabel(address, names).text;
  return text !== address ? text : undefined;
}

// A rule's destination: a node chosen by name plus its path, or an address typed whole.
export function DestinationField(props: { value: string; onChange: (address: string) => void; error?: string | null }) {
  const l = useLive(['nodes']);
  const [typed, setTyped] = useState(false);
  const split = splitNodeAddress(props.value);
  const nodeId = chosenNode(split?.nodeId, l.nodeNames, typed);
  const pick = (id: string) => {
    setTyped(id === TYPED);
    if (id && id !== TYPED) props.onChange(nodeAddress(id, split?.path ?? ''));
  };
  return (
    <div class="node-field">
      <div class="node-pick">
        <Field label={t('destination')} error={nodeId ? props.error : undefined}>
          <NodeSelect name="destinationNode" value={nodeId || (typed ? TYPED : '')} onChange={pick} writes />
        </Field>
        {nodeId ? (
          <span class="small muted node-full-name" data-testid="destination-node-name">
            {nodeLabel(l.nodes.find((n) => n.id === nodeId))}
          </span>
        ) : null}
      </div>
      {nodeId ? (
        <Field label={t('destination_path')} hint={destinationHint(l.nodes.find((n) => n.id === nodeId)?.type)}>
          <input name="destinationPath" class="mono" value={split!.path} onInput={(e) => props.onChange(nodeAddress(nodeId, e.currentTarget.value))} />
        </Field>
      ) : (
        <Field label={t('destination_address')} error={props.error} hint={named(props.value, l.nodeNames)}>
          <input name="destination" class="mono" value={props.value} placeholder="node://<id>/path" onInput={(e) => props.onChange(e.currentTarget.value)} />
        </Field>
      )}
    </div>
  );
}

// A source's "Node / host": for protocol "node" a node chosen by name, else the host typed.
export function NodeHostField(props: { protocol: string; value: string; onChange: (ip: string) => void; error?: string | null }) {
  const l = useLive(['nodes']);
  const [typed, setTyped] = useState(false);
  const isNode = props.protocol === 'node';
  const nodeId = isNode ? chosenNode(props.value, l.nodeNames, typed) : '';
  if (isNode && (nodeId || !props.value) && !typed)
    return (
      <Field label={t('ip')} error={props.error}>
        <NodeSelect name="ip" value={nodeId} onChange={(id) => (id === TYPED ? setTyped(true) : props.onChange(id))} />
      </Field>
    );
  return (
    <Field label={t('ip')} error={props.error} hint={isNode ? l.nodeNames.get(props.value) : undefined}>
      <input name="ip" value={props.value} onInput={(e) => props.onChange(e.currentTarget.value)} />
    </Field>
  );
}
