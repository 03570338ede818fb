// What a store entry's rename sends: the entry it names (so one deleted meanwhile is refused,
// never made again), its source, the new name and "keepValue", never a value: the entry keeps
// the value its device or a rule wrote last, whatever this page showed of it.
import type { DataPoint } from './datapoints';

export interface RenameBody {
  id: string;
  name: string;
  protocol: string;
  ip: string;
  path: string;
  keepValue: true;
}

export function renameBody(p: Pick<DataPoint, 'id' | 'protocol' | 'ip' | 'path'>, name: string): RenameBody {
  return { id: p.id, name, protocol: p.protocol, ip: p.ip, path: p.path, keepValue: true };
}

// A store entry written again from the create form under the source of one that exists: the
// value only when typed; otherwise the entry keeps its live value.
export function valueMembers(typed: string, updatesExisting: boolean): { value?: string; keepValue?: true } {
  if (typed !== '') return { value: typed };
  return updatesExisting ? { keepValue: true } : {};
}
