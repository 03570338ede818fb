// The path a rule should use for a tree leaf. Most kinds take the leaf's own "path"; Ember+ trees
// carry numeric paths there, while the node is addressed by names from its "Ember+" root folder
// down, each run of white space in a name folded to one "-".
export function pickPath(kind: string, path: string, names: string): string {
  if (kind !== 'ember-plus') return path;
  return names.replace(/[ \t\r\n]+/g, '-');
}

// Kinds whose leaves cannot serve a rule: those that report no values to subscribers are no
// source, those that take no rule writes (scripts reach them through actions) no destination.
const NO_VALUES = new Set(['casparcg', 'modbus-tcp', 'hue', 'brightsign', 'dmx']);
const NO_RULE_WRITES = new Set(['casparcg', 'modbus-tcp', 'hue']);

export interface LeafUse {
  source: boolean;
  destination: boolean;
}

// What a tree leaf can be picked as. Info and error leaves ("(not connected)", "Connection
// error: …") only tell something and serve as neither.
export function leafUse(kind: string, leaf: { type?: string; readonly?: boolean }): LeafUse {
  if (leaf.type === 'info' || leaf.type === 'error') return { source: false, destination: false };
  return { source: !NO_VALUES.has(kind), destination: !leaf.readonly && !NO_RULE_WRITES.has(kind) };
}

export function takesRuleWrites(kind: string): boolean {
  return !NO_RULE_WRITES.has(kind);
}
