// A parameter picked in the node tree browser, handed to the data point screen.
export interface Pick {
  nodeId: string;
  path: string;
  as: 'source' | 'destination';
}

let pending: Pick | null = null;

export function setPendingPick(p: Pick | null): void {
  pending = p;
}

export function takePendingPick(): Pick | null {
  const p = pending;
  pending = null;
  return p;
}
