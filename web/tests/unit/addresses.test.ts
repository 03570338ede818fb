import { describe, expect, it } from 'vitest';
import { addressLabel, chosenNode, nodeAddress, sourceLabel, splitNodeAddress, withSourcesNamed } from '../../src/logic/addresses';
import { getLang, setLang, t } from '../../src/i18n';
import { placeError, NODE_FORM_ERRORS, POINT_FORM_ERRORS } from '../../src/logic/fieldErrors';

const ID = '0b6c7a5e-1f2d-4c3b-9a8e-7d6f5e4c3b2a';
const names = new Map([[ID, 'UDP studio']]);

describe('addresses read with node names', () => {
  it.each([
    [`node://${ID}/UDP/lastMessage`, 'UDP studio › /UDP/lastMessage'],
    [`node://${ID}`, 'UDP studio › /'],
    ['node://unknown-id/x', 'node://unknown-id/x'],
    ['udp://10.0.0.1:5000/send', 'udp://10.0.0.1:5000/send'],
    ['tvq://dummy', 'tvq://dummy'],
    ['', ''],
  ])('%s', (address, text) => {
    const l = addressLabel(address, names);
    expect(l.text).toBe(text);
    expect(l.full).toBe(address);
  });
  it('names the node of a source; other protocols stay as they are', () => {
    expect(sourceLabel({ protocol: 'node', ip: ID, path: '/UDP/lastMessage' }, names)).toEqual({
      text: 'UDP studio › /UDP/lastMessage',
      full: `node://${ID}/UDP/lastMessage`,
    });
    expect(sourceLabel({ protocol: 'manual', ip: '', path: '/rule/x' }, names).text).toBe(t('source_by_hand'));
    expect(sourceLabel({ protocol: '', ip: '', path: '' }, names).text).toBe('');
  });
  it.each([
    [`Rule fired: node://${ID}/UDP/send = 5`, 'Rule fired: UDP studio › /UDP/send = 5'],
    [`Rule fired (set rejected): node://${ID}/light (FAIL: bad path)`, 'Rule fired (set rejected): UDP studio › /light (FAIL: bad path)'],
    [`no node 'node://${ID}'`, "no node 'UDP studio › /'"],
    ['Rule fired: node://unknown-id/x = 1', 'Rule fired: node://unknown-id/x = 1'],
  ])('names the nodes in a text of the service: %s', (text, named) => expect(withSourcesNamed(text, names)).toBe(named));
});

describe('a rule without a source reads as what fires it, in both languages', () => {
  const RULE = 'manual:///rule/7d6f5e4c-3b2a-4c3b-9a8e-0b6c7a5e1f2d';
  it.each([
    ['de', 'von Hand oder durch eine Aufgabe ausgelöst'],
    ['en', 'fired by hand or by a task'],
  ] as const)('%s', (lang, words) => {
    const before = getLang();
    // The language switch marks the page's language; a bare stand-in of the page here.
    (globalThis as { document?: unknown }).document ??= { documentElement: {} };
    setLang(lang);
    try {
      const { text, full } = sourceLabel({ protocol: 'manual', ip: '', path: '/rule/7d6f5e4c-3b2a-4c3b-9a8e-0b6c7a5e1f2d' }, names);
      expect([text, full]).toEqual([words, words]);
      expect(withSourcesNamed(`Rule lua: boom (src ${RULE} value=4)`)).toBe(`Rule lua: boom (src ${words} value=4)`);
      expect(withSourcesNamed(`rule 'a' fired: ${RULE} = '4'; ${RULE}`)).not.toContain('manual://');
    } finally {
      setLang(before);
    }
  });
});

describe('REST errors placed under their fields', () => {
  it.each([
    ['need protocol+ip+path', POINT_FORM_ERRORS, ['protocol', 'ip', 'path']],
    ["rule name 'x' already in use by another source", POINT_FORM_ERRORS, ['name']],
    ['sourceless rule needs a name', POINT_FORM_ERRORS, ['name']],
    ['ip required', NODE_FORM_ERRORS, ['ip']],
    ["node type 'osc' takes no options", NODE_FORM_ERRORS, ['options']],
    ["unknown format 'x' (expected auto, text, xml, json or csv)", NODE_FORM_ERRORS, ['options']],
  ])('%s', (msg, rules, fields) => {
    const p = placeError(msg, rules as any);
    expect(Object.keys(p.fields)).toEqual(fields);
    expect(p.form).toBeNull();
  });
  it('a text that names no field stays with the form', () => {
    expect(placeError('admin role required', POINT_FORM_ERRORS)).toEqual({ fields: {}, form: 'admin role required' });
    expect(placeError(null, POINT_FORM_ERRORS)).toEqual({ fields: {}, form: null });
  });
});

describe('a node address in a form: the node by name, the path typed', () => {
  it.each([
    [`node://${ID}/UDP/send`, { nodeId: ID, path: '/UDP/send' }],
    [`node://${ID}`, { nodeId: ID, path: '' }],
    ['node://', null],
    ['udp://10.0.0.1:5000/send', null],
    ['', null],
  ])('splits %s', (address, parts) => {
    expect(splitNodeAddress(address)).toEqual(parts);
    if (parts) expect(nodeAddress(parts.nodeId, parts.path)).toBe(address);
  });
  it('puts the path after a slash even where the user left it out', () => {
    expect(nodeAddress(ID, 'UDP/send')).toBe(`node://${ID}/UDP/send`);
  });
  it('names a known node unless the user chose to type; unknown ids stay typed text', () => {
    expect(chosenNode(ID, names, false)).toBe(ID);
    expect(chosenNode(ID, names, true)).toBe('');
    expect(chosenNode('unknown-id', names, false)).toBe('');
    expect(chosenNode(undefined, names, false)).toBe('');
  });
});
