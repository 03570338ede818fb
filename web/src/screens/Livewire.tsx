import { useEffect, useState } from 'preact/hooks';
import { api, errorText } from '../api';
import { t } from '../i18n';
import { live } from '../live';
import { labelColumns } from '../components/ui';
import { Answer } from '../components/Answer';

// Device and source names come from the devices themselves: shown as text only.
interface Source {
  psid: number;
  name: string;
  streamIp: string;
  channel: number;
  channels: number;
}
interface Destination {
  port: number;
  name: string;
  sourceUrl: string;
  sourceIp: string;
  channel: number;
}
interface Device {
  name: string;
  ip: string;
  hwid: number;
  numSources: number;
  devName: string;
  product: string;
  model: string;
  numDest: number;
  lwrpOk: boolean;
  sources: Source[];
  destinations: Destination[];
}

function RouteForm(props: { devices: Device[] }) {
  const [rxDevice, setRxDevice] = useState('');
  const [rxPort, setRxPort] = useState('1');
  const [streamIp, setStreamIp] = useState('');
  const [result, setResult] = useState<{ kind: 'ok' | 'error'; text: string } | null>(null);
  const device = rxDevice || props.devices[0]?.name || '';
  const send = async (unroute: boolean) => {
    try {
      const r = await api<{ ok: boolean }>('POST', '/api/livewire/route', {
        rxDevice: device,
        rxPort: Number(rxPort),
        streamIp: unroute ? '' : streamIp,
      });
      setResult(r.ok ? { kind: 'ok', text: t('fac_route_ok') } : { kind: 'error', text: t('fac_route_failed') });
    } catch (e) {
      setResult({ kind: 'error', text: errorText(e) });
    }
  };
  const streams = props.devices.flatMap((d) => d.sources.filter((s) => s.streamIp).map((s) => ({ d, s })));
  return (
    <div class="card" data-testid="livewire-route">
      <h2>{t('fac_route_title')}</h2>
      <div class="row-actions">
        <label>
          {t('fac_device')}{' '}
          <select data-testid="route-device" value={device} onChange={(e) => setRxDevice(e.currentTarget.value)}>
            {props.devices.map((d) => (
              <option value={d.name}>{d.name}</option>
            ))}
          </select>
        </label>{' '}
        <label>
          {t('fac_rx_port')}{' '}
          <input data-testid="route-port" type="number" min={1} max={65535} value={rxPort} onInput={(e) => setRxPort(e.currentTarget.value)} style={{ width: '6em' }} />
        </label>{' '}
        <label>
          {t('fac_stream')}{' '}
          <input data-testid="route-stream" list="livewire-streams" value={streamIp} onInput={(e) => setStreamIp(e.currentTarget.value)} placeholder="239.192.x.y" />
          <datalist id="livewire-streams">
            {streams.map(({ d, s }) => (
              <option value={s.streamIp}>
                {d.name} / {s.name}
              </option>
            ))}
          </datalist>
        </label>{' '}
        <button data-testid="route-send" disabled={!device || !streamIp} onClick={() => send(false)}>
          {t('fac_route')}
        </button>
        <button data-testid="route-clear" disabled={!device} onClick={() => send(true)}>
          {t('fac_unroute')}
        </button>
      </div>
      {result ? <Answer kind={result.kind} text={result.text} testId="route-result" /> : null}
    </div>
  );
}

export function LivewireScreen() {
  const [devices, setDevices] = useState<Device[]>([]);
  const [err, setErr] = useState<string | null>(null);
  const load = async () => {
    try {
      const r = await api<Device[]>('GET', '/api/livewire/devices');
      setDevices(Array.isArray(r) ? r : []);
      setErr(null);
    } catch (e) {
      setErr(errorText(e));
    }
  };
  useEffect(() => {
    load();
    const take = (msg: { payload?: { devices?: Device[] } }) => {
      if (Array.isArray(msg.payload?.devices)) setDevices(msg.payload!.devices!);
    };
    const offList = live.onType('tolvareen.livewire.devices', take);
    const offSnapshot = live.onType('tolvareen.livewire.snapshot', take);
    return () => {
      offList();
      offSnapshot();
    };
  }, []);
  return (
    <section class="screen">
      <div class="screen-head">
        <h1>{t('nav_livewire')}</h1>
        <span class="spacer" />
        <button onClick={load}>{t('refresh')}</button>
      </div>
      <Answer kind="error" text={err} />
      {devices.length === 0 ? <p class="muted" data-testid="livewire-empty">{t('fac_lw_empty')}</p> : null}
      <h2>{t('fac_devices')}</h2>
      <div class="table-wrap">
        <table class="table stack" ref={labelColumns} data-testid="livewire-devices">
          <thead>
            <tr>
              <th>{t('name')}</th>
              <th>{t('fac_address')}</th>
              <th>{t('fac_device')}</th>
              <th>{t('fac_product')}</th>
              <th>{t('fac_lwrp')}</th>
              <th>{t('fac_sources')}</th>
              <th>{t('fac_destinations')}</th>
            </tr>
          </thead>
          <tbody>
            {devices.map((d) => (
              <tr key={d.ip}>
                <td>{d.name}</td>
                <td class="mono">{d.ip}</td>
                <td>{d.devName}</td>
                <td>
                  {d.product} {d.model}
                </td>
                <td>{d.lwrpOk ? '✓' : '–'}</td>
                <td>{d.numSources}</td>
                <td>{d.numDest}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <h2>{t('fac_sources')}</h2>
      <div class="table-wrap">
        <table class="table stack" ref={labelColumns} data-testid="livewire-sources">
          <thead>
            <tr>
              <th>{t('fac_device')}</th>
              <th>{t('name')}</th>
              <th>{t('fac_stream')}</th>
              <th>{t('fac_channels')}</th>
            </tr>
          </thead>
          <tbody>
            {devices.flatMap((d) =>
              d.sources.map((s) => (
                <tr key={`${d.ip}/${s.psid}/${s.name}`}>
                  <td>{d.name}</td>
                  <td>{s.name}</td>
                  <td class="mono">{s.streamIp}</td>
                  <td>{s.channels}</td>
                </tr>
              )),
            )}
          </tbody>
        </table>
      </div>
      <h2>{t('fac_destinations')}</h2>
      <div class="table-wrap">
        <table class="table stack" ref={labelColumns} data-testid="livewire-destinations">
          <thead>
            <tr>
              <th>{t('fac_device')}</th>
              <th>{t('fac_rx_port')}</th>
              <th>{t('name')}</th>
              <th>{t('fac_stream')}</th>
            </tr>
          </thead>
          <tbody>
            {devices.flatMap((d) =>
              d.destinations.map((x) => (
                <tr key={`${d.ip}/${x.port}`}>
                  <td>{d.name}</td>
                  <td>{x.port}</td>
                  <td>{x.name}</td>
                  <td class="mono">{x.sourceUrl}</td>
                </tr>
              )),
            )}
          </tbody>
        </table>
      </div>
      {devices.length > 0 ? <RouteForm devices={devices} /> : null}
    </section>
  );
}
