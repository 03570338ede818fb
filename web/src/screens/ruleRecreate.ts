// A rule deleted by another user while its editor was open, created again from the editor: the
// same name and source (a rule without a source gets a new one, as any new such rule does) and
// every field as on screen.
import { api } from '../api';
import type { DataPoint } from '../logic/datapoints';

export interface RuleFields {
  mode: string;
  code: string;
  dest: string;
  active: boolean;
  logOn: boolean;
}

// The new rule's id.
export async function recreateRule(p: DataPoint, f: RuleFields): Promise<string> {
  const source = p.protocol === 'manual' ? {} : { protocol: p.protocol, ip: p.ip, path: p.path };
  const { id } = await api<{ id: string }>('POST', '/api/store/rule', { name: p.name, ...source, destination: f.dest });
  const base = { kind: 'rule', id };
  // A rule in Lua always holds code that compiles: the code goes first.
  if (f.code) await api('POST', '/api/store/code', { ...base, code: f.code });
  if (f.mode !== '1:1') await api('POST', '/api/store/mode', { ...base, mode: f.mode });
  if (f.active) await api('POST', '/api/store/active', { ...base, active: true });
  if (f.logOn) await api('POST', '/api/store/log', { ...base, enabled: true });
  return id;
}
