// What a tree leaf gives a rule: the parameter path its node kind takes, and whether that path
// serves as a source (the kind reports values there to subscribers) or as a destination (the
// kind takes rule writes there). A tree shows the device as its nodes know it, so its paths are
// not always parameter paths: an MQTT tree's paths are bare topics, Ember+ and OBS take names
// with each run of white space folded to one "-", and many leaves (a node's state, a counter,
// a description of a command) are neither readable nor writable by a rule.

export interface TreeLeaf {
  name?: string;
  type?: string;
  path?: string;
  readonly?: boolean;
  value?: unknown;
  children?: unknown[];
}

// Whether an entry of a tree is offered as a leaf: every leaf, and a folder that holds a value of
// its own (an MQTT topic with subtopics, "studio/fader" = 7 beside "studio/fader/gain").
export function offeredAsLeaf(node: TreeLeaf): boolean {
  return !Array.isArray(node.children) || node.value !== undefined;
}

// Where a leaf sits: `names` is the path of names from the tree's root ("/UDP/lastMessage"),
// `path` the same with the tree's own paths where it gives them.
export interface LeafAt {
  names: string;
  path: string;
}

// Where a child of a branch at `parent` sits; the root's parent is { names: '', path: '' }.
export function childAt(parent: LeafAt, node: TreeLeaf): LeafAt {
  const name = node.name ?? '';
  return {
    names: `${parent.names}/${name}`,
    path: typeof node.path === 'string' && node.path ? node.path : `${parent.path}/${name}`,
  };
}

export interface LeafPick {
  source?: string;
  destination?: string;
}

interface KindPaths {
  // The parameter path of a leaf (the path of names when not given).
  pathOf?: (leaf: TreeLeaf, at: LeafAt) => string | undefined;
  source?: RegExp[];
  destination?: RegExp[];
  // Writes only where the tree does not mark the leaf read-only.
  writableOnly?: boolean;
  // The destination paths the kind takes, as a newcomer would type them.
  form?: string;
  // Takes no commands from scripts either.
  noActions?: boolean;
  // The tree shows only the node's last exchange: nothing in it is a rule's source or destination.
  statusOnly?: boolean;
}

const dashed = (names: string) => names.replace(/[ \t\r\n]+/g, '-');
const NAME = '[^/]+';
const re = (...parts: string[]) => new RegExp(`^${parts.join('')}$`);

// One entry per kind with a tree, read from each kind's own checks of the paths it is given.
const KINDS: Record<string, KindPaths> = {
  'udp-generic': { source: [re('/UDP/lastMessage')], destination: [re('/UDP/send')], form: '/UDP/send' },
  'ws-generic': { source: [re('/WebSocket/(lastMessage|count)'), re('/WebSocket/fields/.+')] },
  osc: { form: '/cart/3/play' },
  'http-rest': { form: '/HTTP-REST/POST/scene (GET, POST, PUT, DELETE)', statusOnly: true },
  'rest-json': { form: '/REST-JSON/POST/scene (GET, POST, PUT, DELETE)', statusOnly: true },
  mail: {},
  file: {
    source: [re('/File/(revision|modified|format|content)'), re('/File/fields/.+')],
    destination: [re('/File/(write|append|log)')],
    form: '/File/write, /File/append, /File/log',
  },
  mqtt: {
    // Topics are addressed below "/MQTT/" exactly as the broker sends them.
    pathOf: (leaf) => (typeof leaf.path === 'string' && leaf.path ? `/MQTT/${leaf.path}` : undefined),
    source: [re('/MQTT/.+')],
    noActions: true,
  },
  'ember-plus': {
    pathOf: (_leaf, at) => dashed(at.names),
    source: [re('/Ember\\+/.+')],
    destination: [re('/Ember\\+/.+')],
    writableOnly: true,
    form: '/Ember+/<names from the tree, spaces as ->',
  },
  'dhd-api': {
    // The console's own paths begin at its sections.
    pathOf: (_leaf, at) => at.names.replace(/^\/Control API(?=\/)/, ''),
    source: [re('/(audio|control|general|range)/.+')],
    destination: [re('/(audio|control|general|range)/.+')],
    writableOnly: true,
    form: '/audio/…, /control/…, /general/…, /range/…',
  },
  'dr-airence': {
    source: [re('/Airence/(controls|encoder)/', NAME)],
    destination: [re('/Airence/leds/', NAME, '/(color|blink)')],
    form: '/Airence/leds/1/color',
  },
  'dr-airlite': {
    source: [re('/Airlite/state/.+')],
    destination: [re('/Airlite/ctrl/.+')],
    writableOnly: true,
    form: '/Airlite/ctrl/on/1',
  },
  'dr-auron': { source: [re('/Auron/state/', NAME)], destination: [re('/Auron/set/', NAME)], form: '/Auron/set/<name>' },
  wheatstone: {
    source: [re('/Wheatstone/inputs/', NAME, '/(on|fader)')],
    destination: [re('/Wheatstone/inputs/', NAME, '/(on|fader)'), re('/Wheatstone/raw')],
    form: '/Wheatstone/inputs/1/fader',
  },
  'usb-midi': { source: [re('/USB-MIDI/In/', NAME)], destination: [re('/USB-MIDI/Send/.+')], form: '/USB-MIDI/Send/ch1/noteOn' },
  'obs-studio': {
    pathOf: (_leaf, at) => dashed(at.names),
    source: [re('/OBS/(currentScene|previewScene|studioModeEnabled|streaming|recording|recordingPaused)'), re('/OBS/inputs/', NAME, '/muted')],
    destination: [re('/OBS/(studioModeEnabled|recording)'), re('/OBS/inputs/', NAME, '/muted'), re('/OBS/scenes/', NAME, '/(active|preview)')],
    form: '/OBS/scenes/<scene>/active',
  },
  'vmix-api': {
    source: [re('/vMix/(active|preview|recording|streaming|fadeToBlack)'), re('/vMix/inputs/', NAME, '/(tally|active|preview)')],
    destination: [re('/vMix/inputs/', NAME, '/(active|preview)'), re('/vMix/functions/', NAME)],
    form: '/vMix/inputs/1/active, /vMix/functions/Cut',
  },
  'blackmagic-atem': { noActions: true },
  brightsign: {
    // Of the listed actions only the reboot is a path; the others describe path forms.
    pathOf: (_leaf, at) => (at.names === '/BrightSign/actions/control/reboot' ? '/BrightSign/control/reboot' : at.names),
    destination: [re('/BrightSign/(uservars|signage)/', NAME), re('/BrightSign/control/reboot')],
    form: '/BrightSign/uservars/<name>',
  },
  casparcg: {},
  nmos: {
    destination: [re('/NMOS/senders/', NAME, '/master_enable'), re('/NMOS/receivers/', NAME, '/(master_enable|sender_id)')],
    form: '/NMOS/receivers/<id>/sender_id',
  },
  snmp: {},
  'modbus-tcp': {},
  hue: {},
  dmx: {
    // The channel's folder is only for the eye: the node finds the channel by its name.
    pathOf: (_leaf, at) => at.names.replace(/^\/DMX\/[^/]+\/(Channel-\d+)$/, '/DMX/$1'),
    destination: [re('/DMX/Channel-\\d+')],
    form: '/DMX/Channel-001',
  },
};

const matches = (list: RegExp[] | undefined, path: string) => !!list && list.some((r) => r.test(path));

// What a leaf can be picked as, with the path for each. Info and error leaves ("(not
// connected)", "Connection error: …") only tell something and serve as neither. A kind not in
// the table keeps the tree's path: any leaf as source, a writable one as destination.
export function leafPick(kind: string, leaf: TreeLeaf, at: LeafAt): LeafPick {
  if (leaf.type === 'info' || leaf.type === 'error') return {};
  const k = KINDS[kind];
  if (!k) return { source: at.path, ...(leaf.readonly ? {} : { destination: at.path }) };
  const path = k.pathOf ? k.pathOf(leaf, at) : at.names;
  if (!path) return {};
  const pick: LeafPick = {};
  if (matches(k.source, path)) pick.source = path;
  if (matches(k.destination, path) && !(k.writableOnly && leaf.readonly)) pick.destination = path;
  return pick;
}

// Whether a rule may write to the kind at all (MQTT, SNMP, Modbus … take no rule writes).
export function takesRuleWrites(kind: string): boolean {
  const k = KINDS[kind];
  return !k || !!k.destination?.length || !!k.form;
}

// The destination paths a kind takes, to tell a newcomer; empty when unknown or when it takes none.
// Whether scripts can send the kind commands (tvq.node.send).
export function takesCommands(kind: string): boolean {
  return !KINDS[kind]?.noActions;
}

// Whether the kind's tree shows only its last exchange, so that nothing in it can be picked.
export function statusOnly(kind: string): boolean {
  return !!KINDS[kind]?.statusOnly;
}

export function destinationForm(kind: string): string {
  return KINDS[kind]?.form ?? '';
}

export function kindsWithTrees(): string[] {
  return Object.keys(KINDS);
}
