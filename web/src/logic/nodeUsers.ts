// The rules that use a node, named in the question before the node is deleted: a rule whose
// source or destination is on the node is left without it.
import { splitNodeAddress } from './addresses';

export interface RuleLike {
  name: string;
  protocol: string;
  ip: string;
  destination: string;
}

export function rulesUsingNode<T extends RuleLike>(rules: T[], nodeId: string): T[] {
  return rules.filter((r) => (r.protocol === 'node' && r.ip === nodeId) || splitNodeAddress(r.destination ?? '')?.nodeId === nodeId);
}

// "a", "b" and 3 more: a question stays readable however many rules a node feeds.
export function namesInShort(names: string[], shown: number, more: (n: number) => string): string {
  const listed = names.slice(0, shown).join(', ');
  return names.length > shown ? `${listed} ${more(names.length - shown)}` : listed;
}
