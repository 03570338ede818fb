// Addresses as people read them: a node's id is replaced by the node's name, so
// "node://<uuid>/UDP/lastMessage" reads "UDP studio › /UDP/lastMessage". The full address stays
// available for a tooltip.

import { t } from '../i18n';
import { isSourcelessRuleSource } from './datapoints';

export type NodeNames = ReadonlyMap<string, string>;

export interface AddressLabel {
  text: string; // what the cell shows
  full: string; // the address as stored
}

const NODE_SCHEME = 'node://';

function named(nodeId: string, path: string, full: string, names: NodeNames): AddressLabel {
  const name = names.get(nodeId);
  return name ? { text: `${name} › ${path || '/'}`, full } : { text: full, full };
}

// A destination, or any address written as text.
export function addressLabel(address: string, names: NodeNames): AddressLabel {
  if (!address || !address.startsWith(NODE_SCHEME)) return { text: address || '', full: address || '' };
  const rest = address.slice(NODE_SCHEME.length);
  const slash = rest.indexOf('/');
  const id = slash < 0 ? rest : rest.slice(0, slash);
  return named(id, slash < 0 ? '' : rest.slice(slash), address, names);
}

// The address the service gives a rule without a source of its own (manual:///rule/<id>), in a
// data point or inside a text of the service.
const SOURCELESS = /manual:\/\/\/rule\/[0-9A-Za-z-]*/g;

// A node's address inside a text: up to white space or a quote.
const NODE_IN_TEXT = /node:\/\/([^/\s"'`]+)(\/[^\s"'`]*)?/g;

// A text of the service with the addresses of rules without a source told in words and, given
// the node names, every node's address with the node's name.
export function withSourcesNamed(text: string, names?: NodeNames): string {
  const told = text.replace(SOURCELESS, () => t('source_by_hand'));
  if (!names) return told;
  return told.replace(NODE_IN_TEXT, (whole: string, id: string, path?: string) => named(id, path ?? '', whole, names).text);
}

// The source of a data point: protocol "node" with the node's id as ip. A rule without a source
// reads as what fires it, never as its internal address.
export function sourceLabel(p: { protocol: string; ip: string; path: string }, names: NodeNames): AddressLabel {
  if (!p.protocol) return { text: '', full: '' };
  if (isSourcelessRuleSource(p)) return { text: t('source_by_hand'), full: t('source_by_hand') };
  const full = `${p.protocol}://${p.ip}${p.path}`;
  return p.protocol === 'node' ? named(p.ip, p.path, full, names) : { text: full, full };
}

// A node address taken apart for a form that picks the node by its name and asks only for the path.
export function splitNodeAddress(address: string): { nodeId: string; path: string } | null {
  if (!address.startsWith(NODE_SCHEME)) return null;
  const rest = address.slice(NODE_SCHEME.length);
  const slash = rest.indexOf('/');
  const nodeId = slash < 0 ? rest : rest.slice(0, slash);
  return nodeId ? { nodeId, path: slash < 0 ? '' : rest.slice(slash) } : null;
}

export function nodeAddress(nodeId: string, path: string): string {
  return `${NODE_SCHEME}${nodeId}${path && !path.startsWith('/') ? '/' : ''}${path}`;
}

// The node a form field names by its name, or '' where the field holds a typed address (an
// unknown node, another scheme, or the user chose to type).
export function chosenNode(nodeId: string | undefined, names: NodeNames, typed: boolean): string {
  return !typed && nodeId && names.has(nodeId) ? nodeId : '';
}
