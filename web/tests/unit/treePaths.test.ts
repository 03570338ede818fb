import { describe, expect, it } from 'vitest';
import { childAt, destinationForm, kindsWithTrees, leafPick, offeredAsLeaf, takesRuleWrites, type LeafAt, type LeafPick, type TreeLeaf } from '../../src/logic/treePaths';

// Trees as each node kind builds them (a few leaves of each folder), and what every leaf gives a
// rule: the path the kind's own checks take (named beside each kind), put where the kind takes
// it. A leaf not listed gives nothing.
interface Node extends TreeLeaf {
  value?: unknown;
  children?: Node[];
}
const leaf = (name: string, readonly = true, extra: Partial<Node> = {}): Node => ({ name, type: 'string', ...(readonly ? { readonly } : {}), ...extra });
const folder = (name: string, children: Node[], extra: Partial<Node> = {}): Node => ({ name, type: 'folder', children, ...extra });
const device = (name: string, children: Node[]): Node[] => [{ name, type: 'device', children }];
const fn = (name: string, path: string): Node => ({ name, type: 'function', path, description: '' } as Node);
const described = (name: string): Node => ({ name, type: 'string', description: '' } as Node);
const info = (name: string): Node => ({ name, type: 'info' });
const error = (name: string): Node => ({ name, type: 'error' });
const S = (source: string): LeafPick => ({ source });
const D = (destination: string): LeafPick => ({ destination });
const SD = (path: string): LeafPick => ({ source: path, destination: path });

const TABLE: [kind: string, tree: Node[], picks: Record<string, LeafPick>][] = [
  // UdpGenericImpl: reports only /UDP/lastMessage; set takes /send below /UDP.
  ['udp-generic', device('UDP', [leaf('state'), leaf('target'), leaf('count'), leaf('lastMessage'), leaf('lastSender'), leaf('send', false)]), {
    '/UDP/lastMessage': S('/UDP/lastMessage'),
    '/UDP/send': D('/UDP/send'),
  }],
  // GenericWebsocketImpl: reports lastMessage, count and fields; no set (frames go through its action).
  ['ws-generic', device('WebSocket', [leaf('state'), leaf('count'), leaf('lastMessage'), folder('fields', [leaf('level')]), folder('messages', [leaf('0')]), described('send')]), {
    '/WebSocket/count': S('/WebSocket/count'),
    '/WebSocket/lastMessage': S('/WebSocket/lastMessage'),
    '/WebSocket/fields/level': S('/WebSocket/fields/level'),
  }],
  // OscImpl: no subscribe; set takes any OSC address, which no tree leaf names.
  ['osc', device('OSC', [leaf('state'), leaf('target'), leaf('sent'), leaf('lastAddress'), leaf('lastArgs')]), {}],
  // HttpRestImpl / RestJsonImpl: no subscribe; set takes /HTTP-REST[/METHOD]/path, no leaf names one.
  ['http-rest', device('HTTP-REST', [leaf('url'), leaf('lastStatus'), leaf('lastResponse')]), {}],
  ['rest-json', device('REST-JSON', [leaf('url'), leaf('lastStatus'), folder('fields', [leaf('level')])]), {}],
  // MailImpl: its one command is for scripts.
  ['mail', device('Mail', [fn('send', '/send'), leaf('smtp_host'), leaf('from')]), {}],
  // FileImpl: publishes revision, modified, format, content and fields/…; set takes write, append, log.
  ['file', device('File', [leaf('state'), leaf('path'), leaf('size'), leaf('modified'), leaf('format'), leaf('revision'), leaf('readStatus'), leaf('content'),
    folder('fields', [folder('show', [leaf('title')])]), leaf('_truncated'), leaf('write', false), leaf('append', false), leaf('log', false)]), {
    '/File/modified': S('/File/modified'),
    '/File/format': S('/File/format'),
    '/File/revision': S('/File/revision'),
    '/File/content': S('/File/content'),
    '/File/fields/show/title': S('/File/fields/show/title'),
    '/File/write': D('/File/write'),
    '/File/append': D('/File/append'),
    '/File/log': D('/File/log'),
  }],
  // MqttImpl: paths are /MQTT/ + the topic; it publishes nothing.
  ['mqtt', device('MQTT', [folder('studio', [{ name: 'light', type: 'topic', path: 'studio/light', value: 'on' }, { name: 'a b', type: 'topic', path: 'studio/a b' }], { path: 'studio' })]), {
    '/MQTT/studio/light': S('/MQTT/studio/light'),
    '/MQTT/studio/a b': S('/MQTT/studio/a b'),
  }],
  // A topic with a value and subtopics is a source as well as a folder.
  ['mqtt', device('MQTT', [folder('studio', [folder('fader', [{ name: 'gain', type: 'topic', path: 'studio/fader/gain', value: '3' }], { path: 'studio/fader', value: '7' })], { path: 'studio' })]), {
    '/MQTT/studio/fader': S('/MQTT/studio/fader'),
    '/MQTT/studio/fader/gain': S('/MQTT/studio/fader/gain'),
  }],
  ['mqtt', device('MQTT', [info('(not connected)')]), {}],
  // EmberPlusImpl: addressed by names from the Ember+ root, white space runs as "-"; writes where the tree allows.
  ['ember-plus', device('Ember+', [folder('Console', [{ name: 'Fader 1', type: 'integer', path: '/0/0/1' }, { name: 'Name  Tag', type: 'string', path: '/0/0/2', readonly: true }], { path: '/0/0' })]), {
    '/Ember+/Console/Fader 1': SD('/Ember+/Console/Fader-1'),
    '/Ember+/Console/Name  Tag': S('/Ember+/Console/Name-Tag'),
  }],
  // DhdControlImpl: toDevicePath takes the path from its section on (/audio/, /control/, /general/, /range/).
  ['dhd-api', device('Control API', [folder('audio', [folder('mixers', [folder('0', [{ name: 'fader', type: 'number' }, { name: '_id', type: 'string', readonly: true }])])]), error('range: timeout')]), {
    '/Control API/audio/mixers/0/fader': SD('/audio/mixers/0/fader'),
    '/Control API/audio/mixers/0/_id': S('/audio/mixers/0/_id'),
  }],
  // DrAirenceImpl: subscribe takes /Airence/controls/ and /Airence/encoder/; set takes /Airence/leds/<n>/color|blink.
  ['dr-airence', device('Airence', [leaf('state'), leaf('firmware'), folder('controls', [leaf('PFL1')]), folder('encoder', [leaf('direction'), leaf('value')]),
    folder('leds', [folder('1', [leaf('color', false), leaf('blink', false)]), folder('all', [leaf('color', false)])])]), {
    '/Airence/controls/PFL1': S('/Airence/controls/PFL1'),
    '/Airence/encoder/direction': S('/Airence/encoder/direction'),
    '/Airence/encoder/value': S('/Airence/encoder/value'),
    '/Airence/leds/1/color': D('/Airence/leds/1/color'),
    '/Airence/leds/1/blink': D('/Airence/leds/1/blink'),
    '/Airence/leds/all/color': D('/Airence/leds/all/color'),
  }],
  // DrAirliteImpl: subscribe takes /Airlite/state/; set takes /Airlite/ctrl/.
  ['dr-airlite', device('Airlite', [leaf('state'), leaf('events'), folder('state', [leaf('on1'), folder('metering', [leaf('l')])]), folder('ctrl', [folder('on', [leaf('1', false)]), leaf('cue_reset', false)])]), {
    '/Airlite/state/on1': S('/Airlite/state/on1'),
    '/Airlite/state/metering/l': S('/Airlite/state/metering/l'),
    '/Airlite/ctrl/on/1': D('/Airlite/ctrl/on/1'),
    '/Airlite/ctrl/cue_reset': D('/Airlite/ctrl/cue_reset'),
  }],
  // DrAuronImpl: subscribe takes /Auron/state/; set takes /Auron/set/.
  ['dr-auron', device('Auron', [leaf('state'), leaf('apiVersion'), folder('state', [leaf('fader_1')]), folder('set', [leaf('raw', false), leaf('set_fader_1', false)])]), {
    '/Auron/state/fader_1': S('/Auron/state/fader_1'),
    '/Auron/set/raw': D('/Auron/set/raw'),
    '/Auron/set/set_fader_1': D('/Auron/set/set_fader_1'),
  }],
  // WheatstoneImpl: inputs/<n>/on|fader both ways, and raw as a destination.
  ['wheatstone', device('Wheatstone', [leaf('state'), leaf('lastMessage'), folder('inputs', [folder('1', [leaf('fader', false), leaf('on', false)])]), leaf('raw', false)]), {
    '/Wheatstone/inputs/1/fader': SD('/Wheatstone/inputs/1/fader'),
    '/Wheatstone/inputs/1/on': SD('/Wheatstone/inputs/1/on'),
    '/Wheatstone/raw': D('/Wheatstone/raw'),
  }],
  // UsbMidiImpl: what comes in below In (other paths would hear raw bytes); writes below Send.
  ['usb-midi', device('USB-MIDI', [leaf('state'), leaf('lastIn'), folder('Available ports', [leaf('in/0')]), folder('In', [leaf('raw'), leaf('noteOn')]),
    folder('Send', [leaf('noteOn', false), leaf('raw', false), folder('ch1', [leaf('cc', false)])])]), {
    '/USB-MIDI/In/raw': S('/USB-MIDI/In/raw'),
    '/USB-MIDI/In/noteOn': S('/USB-MIDI/In/noteOn'),
    '/USB-MIDI/Send/noteOn': D('/USB-MIDI/Send/noteOn'),
    '/USB-MIDI/Send/raw': D('/USB-MIDI/Send/raw'),
    '/USB-MIDI/Send/ch1/cc': D('/USB-MIDI/Send/ch1/cc'),
  }],
  // ObsStudioImpl: readPath and set name their forms; scene and input names with spaces as "-".
  ['obs-studio', device('OBS', [leaf('state'), leaf('url'), leaf('currentScene'), leaf('previewScene'), leaf('studioModeEnabled', false), leaf('streaming'), leaf('recording', false), leaf('recordingPaused'),
    folder('scenes', [folder('Big Shot', [leaf('active', false), leaf('preview', false)])]), folder('inputs', [folder('Mic 1', [leaf('kind'), leaf('muted', false)])])]), {
    '/OBS/currentScene': S('/OBS/currentScene'),
    '/OBS/previewScene': S('/OBS/previewScene'),
    '/OBS/studioModeEnabled': SD('/OBS/studioModeEnabled'),
    '/OBS/streaming': S('/OBS/streaming'),
    '/OBS/recording': SD('/OBS/recording'),
    '/OBS/recordingPaused': S('/OBS/recordingPaused'),
    '/OBS/scenes/Big Shot/active': D('/OBS/scenes/Big-Shot/active'),
    '/OBS/scenes/Big Shot/preview': D('/OBS/scenes/Big-Shot/preview'),
    '/OBS/inputs/Mic 1/muted': SD('/OBS/inputs/Mic-1/muted'),
  }],
  // VmixApiImpl: reports active, preview, recording, streaming, fadeToBlack and each input's
  // tally, active and preview; set takes inputs/<n>/active|preview and functions.
  ['vmix-api', device('vMix', [leaf('state'), leaf('version'), leaf('active'), leaf('preview'), leaf('fadeToBlack'), leaf('recording'), leaf('streaming'),
    folder('inputs', [folder('1', [leaf('title'), leaf('tally'), { name: 'active', type: 'boolean' }, { name: 'preview', type: 'boolean' }])]), folder('functions', [described('Cut')])]), {
    '/vMix/active': S('/vMix/active'),
    '/vMix/preview': S('/vMix/preview'),
    '/vMix/fadeToBlack': S('/vMix/fadeToBlack'),
    '/vMix/recording': S('/vMix/recording'),
    '/vMix/streaming': S('/vMix/streaming'),
    '/vMix/inputs/1/tally': S('/vMix/inputs/1/tally'),
    '/vMix/inputs/1/active': SD('/vMix/inputs/1/active'),
    '/vMix/inputs/1/preview': SD('/vMix/inputs/1/preview'),
    '/vMix/functions/Cut': D('/vMix/functions/Cut'),
  }],
  // BlackmagicAtemImpl: neither subscribe nor set.
  ['blackmagic-atem', device('ATEM', [leaf('connected'), folder('ME-1', [{ name: 'program', type: 'integer' }])]), {}],
  // BrightSignImpl: set takes uservars/, signage/, control/reboot (the actions folder describes forms).
  ['brightsign', device('BrightSign', [leaf('url'), folder('fields', [leaf('model')]), folder('uservars', [leaf('show', false)]), folder('signage', [leaf('ticker', false)]),
    folder('actions', [described('control/reboot'), described('registry/<section>/<key>'), described('uservars/<name>')])]), {
    '/BrightSign/uservars/show': D('/BrightSign/uservars/show'),
    '/BrightSign/signage/ticker': D('/BrightSign/signage/ticker'),
    '/BrightSign/actions/control/reboot': D('/BrightSign/control/reboot'),
  }],
  // CasparCgImpl: commands for scripts only.
  ['casparcg', device('CasparCG', [leaf('state'), folder('channels', [fn('play', '/play')])]), {}],
  // NmosImpl: set takes senders/<id>/master_enable and receivers/<id>/master_enable|sender_id.
  ['nmos', device('NMOS', [leaf('mode'), folder('senders', [folder('s1', [leaf('label'), { name: 'master_enable', type: 'boolean' }])]),
    folder('receivers', [folder('r1', [leaf('label'), { name: 'master_enable', type: 'boolean' }, { name: 'sender_id', type: 'string' }])])]), {
    '/NMOS/senders/s1/master_enable': D('/NMOS/senders/s1/master_enable'),
    '/NMOS/receivers/r1/master_enable': D('/NMOS/receivers/r1/master_enable'),
    '/NMOS/receivers/r1/sender_id': D('/NMOS/receivers/r1/sender_id'),
  }],
  // SnmpImpl, ModbusTcpImpl, HueImpl: read by their trees and actions, neither subscribe nor set.
  ['snmp', device('SNMP', [leaf('sysName'), { name: '1.3.6.1.2.1.1.3.0', type: 'integer' }]), {}],
  ['modbus-tcp', device('Modbus TCP', [folder('holding', [{ name: '0', type: 'integer' }])]), {}],
  ['hue', device('Hue Bridge', [folder('lights', [folder('1', [{ name: 'on', type: 'boolean' }])])]), {}],
  // DmxArtNetImpl: set takes /DMX… with "Channel-<n>" in it; no values reported.
  ['dmx', device('DMX', [{ name: 'net', type: 'integer', readonly: true }, folder('Channels 1-32', [{ name: 'Channel-001', type: 'integer' }])]), {
    '/DMX/Channels 1-32/Channel-001': D('/DMX/Channel-001'),
  }],
];

function leaves(nodes: Node[], at: LeafAt, out: [Node, LeafAt][] = []): [Node, LeafAt][] {
  for (const n of nodes) {
    const here = childAt(at, n);
    if (offeredAsLeaf(n)) out.push([n, here]);
    if (Array.isArray(n.children)) leaves(n.children, here, out);
  }
  return out;
}

describe('every tree pick gives the path its kind takes, offered only where it takes it', () => {
  it.each(TABLE)('%s', (kind, tree, picks) => {
    const got: Record<string, LeafPick> = {};
    for (const [n, at] of leaves(tree, { names: '', path: '' })) {
      const pick = leafPick(kind, n, at);
      if (pick.source || pick.destination) got[at.names] = pick;
    }
    expect(got).toEqual(picks);
  });

  it('covers every kind with a tree', () => {
    expect(new Set(TABLE.map(([k]) => k))).toEqual(new Set(kindsWithTrees()));
  });

  it.each([
    ['mqtt', false],
    ['snmp', false],
    ['blackmagic-atem', false],
    ['ws-generic', false],
    ['udp-generic', true],
    ['http-rest', true],
    ['osc', true],
  ])('%s takes rule writes: %s', (kind, takes) => {
    expect(takesRuleWrites(kind)).toBe(takes);
    expect(destinationForm(kind) !== '').toBe(takes);
  });

  it('a kind it does not know keeps the tree path, a read-only leaf as source only', () => {
    expect(leafPick('future-kind', { name: 'x' }, { names: '/D/x', path: '/0/1' })).toEqual(SD('/0/1'));
    expect(leafPick('future-kind', { name: 'x', readonly: true }, { names: '/D/x', path: '/0/1' })).toEqual(S('/0/1'));
    expect(leafPick('future-kind', info('(not connected)'), { names: '/D/x', path: '/D/x' })).toEqual({});
  });
});
