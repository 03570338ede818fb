import { addressLabel, sourceLabel } from '../logic/addresses';
import { live } from '../live';

// An address cell: the node's name and the path, the full address in the tooltip.
export function AddressText(props: { address?: string; source?: { protocol: string; ip: string; path: string }; class?: string }) {
  const l = props.source ? sourceLabel(props.source, live.nodeNames) : addressLabel(props.address ?? '', live.nodeNames);
  return (
    <span class={props.class ?? 'ellipsis mono'} title={l.full || undefined}>
      {l.text}
    </span>
  );
}
