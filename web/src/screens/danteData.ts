// The Dante and RAVENNA device lists as the service reports them, kept current by the live
// connection ("tolvareen.dante.*", "tolvareen.ravenna.devices") and fetched once on opening.
import { useEffect, useState } from 'preact/hooks';
import { api } from '../api';
import { live } from '../live';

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

export interface DanteResult {
  rxDevice: string;
  rxChannel: string;
  txDevice: string;
  txChannel: string;
  ok: boolean;
  rcCode: number;
  status: string;
}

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
