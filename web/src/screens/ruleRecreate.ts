// A rule deleted by another user while its editor was open, created again from the editor: the
// same name and source (a rule without a source gets a new one, as any new such rule does) and
// every field as on screen. It is sent as a create only: one someone else made meanwhile in its
// place is refused (409 with that rule) and nothing is written over it.
import { api } from '../api';
import { postEntry } from '../logic/storedLater';
import type { DataPoint } from '../logic/datapoints';

export interface RuleFields {
  mode: string;
  code: string;
  dest: string;
  active: boolean;
  logOn: boolean;
}

// The new rule's id, and what of the form it does not hold: each setting is a request of its own,
// and one refused leaves the rule created with the settings stored before it (`failed`: why).
export async function recreateRule(p: DataPoint, f: RuleFields): Promise<{ id: string; stored: RuleFields; notStored: (keyof RuleFields)[]; failed?: unknown }> {
  const source = p.protocol === 'manual' ? {} : { protocol: p.protocol, ip: p.ip, path: p.path };
  // A source subscribed later is the service's to finish: the rule is made either way.
  const id = (await postEntry('rule', { create: true, name: p.name, ...source, destination: f.dest })).id ?? '';
  const base = { kind: 'rule', id };
  const stored: RuleFields = { mode: '1:1', code: '', dest: f.dest, active: false, logOn: false };
  // A rule in Lua always holds code that compiles: the code goes first.
  const steps: [keyof RuleFields, boolean, () => Promise<unknown>][] = [
    ['code', !!f.code, () => api('POST', '/api/store/code', { ...base, code: f.code })],
    ['mode', f.mode !== '1:1', () => api('POST', '/api/store/mode', { ...base, mode: f.mode })],
    ['active', f.active, () => api('POST', '/api/store/active', { ...base, active: true })],
    ['logOn', f.logOn, () => api('POST', '/api/store/log', { ...base, enabled: true })],
  ];
  const wanted = steps.filter(([, want]) => want);
  for (const [i, [field, , send]] of wanted.entries()) {
    try {
      await send();
    } catch (failed) {
      return { id, stored, notStored: wanted.slice(i).map(([f]) => f), failed };
    }
    Object.assign(stored, { [field]: f[field] });
  }
  return { id, stored, notStored: [] };
}
