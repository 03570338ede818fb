// The Dante and RAVENNA device lists as the service reports them, kept current by the live
// connection ("tolvareen.dante.*", "tolvareen.ravenna.devices") and fetched once on opening.
import { useEffect, useState } from 'preact/hooks';
import { api } from '../api';
import { live } from '../live';
import { DanteResultLog, parseDanteResult, type DanteResult } from '../logic/danteResults';

export interface DanteChannel {
  id: number;
  name: string;
  subDevice?: string;
  subChannel?: string;
  subStatus?: string;
}

export interface DanteDevice {
  name: string;
  fqdn: string;
  ip: string;
  manufacturer?: string;
  model?: string;
  numTxChannels: number;
  numRxChannels: number;
  resolved: boolean;
  channelsLoaded: boolean;
  txChannels: DanteChannel[];
  rxChannels: DanteChannel[];
}

export interface RavennaDevice {
  name: string;
  instance: string;
  ip: string;
  port: number;
  serviceType: string;
}

export type { DanteResult };

function listOf<T>(payload: any): T[] {
  return Array.isArray(payload?.devices) ? payload.devices : [];
}

// A list fetched from `path` and replaced by every live message of the given types.
export function useLiveList<T>(path: string, types: string[]): [T[], string | null] {
  const [list, setList] = useState<T[]>([]);
  const [err, setErr] = useState<string | null>(null);
  useEffect(() => {
    let alive = true;
    api<T[]>('GET', path)
      .then((r) => alive && setList(Array.isArray(r) ? r : []))
      .catch((e) => alive && setErr(String(e?.message ?? e)));
    const offs = types.map((type) =>
      live.onType(type, (msg) => {
        setList(listOf<T>(msg.payload));
        setErr(null);
      }),
    );
    return () => {
      alive = false;
      offs.forEach((off) => off());
    };
  }, [path]);
  return [list, err];
}

export function useDanteDevices(): [DanteDevice[], string | null] {
  return useLiveList<DanteDevice>('/api/dante/devices', ['tolvareen.dante.devices', 'tolvareen.dante.snapshot']);
}

// Command outcomes are collected from the start, so a result that arrives while another
// screen is open is still there when the Dante or routing-group screen is opened.
// Kept in the tab's session storage, so a reload keeps them too.
function sessionStore(): Storage | null {
  try {
    return typeof sessionStorage !== 'undefined' ? sessionStorage : null;
  } catch {
    return null;
  }
}
const results = new DanteResultLog(sessionStore());
live.onType('tolvareen.dante.result', (msg) => {
  const r = parseDanteResult(msg?.payload);
  if (r) results.add(r);
});

export function useDanteResults(): DanteResult[] {
  const [list, setList] = useState<DanteResult[]>(results.list());
  useEffect(() => {
    setList(results.list());
    return results.listen(setList);
  }, []);
  return list;
}
