import { useEffect, useMemo, useState } from 'preact/hooks';
import { api, errorText } from '../api';
import { t } from '../i18n';
import { live } from '../live';
import { labelColumns } from '../components/ui';
import { Answer } from '../components/Answer';
import { useDanteDevices, type DanteDevice } from './danteData';
import { DanteResults } from './DanteResults';
import { dt, subStatusText } from './danteTexts';

function stateOf(d: DanteDevice): { cls: string; text: string } {
  if (!d.resolved) return { cls: 'badge-failed', text: dt('unreachable') };
  if (!d.channelsLoaded) return { cls: 'badge-connecting', text: dt('incomplete') };
  return { cls: 'badge-connected', text: dt('loaded') };
}

function DeviceTable(props: { devices: DanteDevice[] }) {
  return (
    <div class="table-wrap">
      <table class="table stack" ref={labelColumns} data-testid="dante-devices">
        <thead>
          <tr>
            <th>{dt('name')}</th>
            <th>{dt('maker')}</th>
            <th>{dt('model')}</th>
            <th>{dt('address')}</th>
            <th>{dt('channels')}</th>
            <th>{dt('state')}</th>
          </tr>
        </thead>
        <tbody>
          {props.devices.map((d) => {
            const s = stateOf(d);
            return (
              <tr key={d.name} data-device={d.name}>
                <td>
                  <strong>{d.name}</strong>
                  <div class="small muted mono">{d.fqdn}</div>
                </td>
                <td data-field="manufacturer">{d.manufacturer || '—'}</td>
                <td data-field="model">{d.model || '—'}</td>
                <td class="mono">{d.ip}</td>
                <td data-field="channels">
                  {dt('tx')} {d.numTxChannels} · {dt('rx')} {d.numRxChannels}
                </td>
                <td>
                  <span class={`badge ${s.cls}`}>{s.text}</span>
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}

// Receive channels of one device against transmit channels of another; a cell shows and
// toggles the subscription.
function Matrix(props: { devices: DanteDevice[]; onResultPending: (text: string) => void }) {
  const { devices } = props;
  const [rxName, setRxName] = useState('');
  const [txName, setTxName] = useState('');
  const [err, setErr] = useState<string | null>(null);
  const receivers = devices.filter((d) => d.rxChannels.length > 0);
  const transmitters = devices.filter((d) => d.txChannels.length > 0);
  const rx = receivers.find((d) => d.name === rxName) ?? receivers[0];
  const tx = transmitters.find((d) => d.name === txName) ?? transmitters[0];
  if (!rx || !tx) return null;

  const toggle = async (rxChannel: string, txChannel: string, subscribed: boolean) => {
    setErr(null);
    try {
      const r = subscribed
        ? await api<{ ok: boolean }>('POST', '/api/dante/unsubscribe', { rxDevice: rx.name, rxChannel })
        : await api<{ ok: boolean }>('POST', '/api/dante/subscribe', {
            rxDevice: rx.name,
            rxChannel,
            txDevice: tx.name,
            txChannel,
          });
      props.onResultPending(r.ok ? dt('queued') : dt('not_queued'));
    } catch (e) {
      setErr(errorText(e));
    }
  };

  return (
    <div class="card" style="max-width: none">
      <h2>{dt('matrix')}</h2>
      <p class="small muted">{dt('matrix_hint')}</p>
      <div class="row-actions">
        <label>
          {dt('rx_device')}{' '}
          <select data-testid="matrix-rx" value={rx.name} onChange={(e) => setRxName((e.target as HTMLSelectElement).value)}>
            {receivers.map((d) => (
              <option key={d.name} value={d.name}>
                {d.name}
              </option>
            ))}
          </select>
        </label>
        <label>
          {dt('tx_device')}{' '}
          <select data-testid="matrix-tx" value={tx.name} onChange={(e) => setTxName((e.target as HTMLSelectElement).value)}>
            {transmitters.map((d) => (
              <option key={d.name} value={d.name}>
                {d.name}
              </option>
            ))}
          </select>
        </label>
      </div>
      <Answer kind="error" text={err} />
      <div class="table-wrap">
        <table class="table dante-matrix" data-testid="dante-matrix">
          <thead>
            <tr>
              <th>
                {rx.name} \ {tx.name}
              </th>
              {tx.txChannels.map((c) => (
                <th key={c.id} class="mono" data-tx={c.name}>
                  {c.name}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rx.rxChannels.map((r) => (
              <tr key={r.id} data-rx={r.name}>
                <th class="mono">
                  {r.name}
                  {r.subDevice ? (
                    <div class="small muted">
                      ← {r.subDevice}:{r.subChannel}
                      {r.subStatus ? ` (${subStatusText(r.subStatus)})` : ''}
                    </div>
                  ) : null}
                </th>
                {tx.txChannels.map((c) => {
                  const on = r.subDevice === tx.name && r.subChannel === c.name;
                  return (
                    <td key={c.id}>
                      <button
                        class={on ? 'primary' : ''}
                        data-cell={`${r.name}|${c.name}`}
                        data-on={on ? '1' : '0'}
                        aria-pressed={on}
                        title={on ? dt('unsubscribe') : `${tx.name}:${c.name} → ${rx.name}:${r.name}`}
                        onClick={() => toggle(r.name, c.name, on)}
                      >
                        {on ? '●' : '○'}
                      </button>
                    </td>
                  );
                })}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}

export function DanteScreen() {
  const [devices, err] = useDanteDevices();
  const [pending, setPending] = useState<string | null>(null);
  // The next outcome answers the command just queued.
  useEffect(() => live.onType('tolvareen.dante.result', () => setPending(null)), []);
  const sorted = useMemo(() => [...devices].sort((a, b) => a.name.localeCompare(b.name)), [devices]);
  return (
    <section class="screen">
      <div class="screen-head">
        <h1>{t('nav_dante')}</h1>
      </div>
      <Answer kind="error" text={err} />
      <div class="card" style="max-width: none">
        <h2>{dt('devices')}</h2>
        {sorted.length === 0 ? <p class="muted" data-testid="dante-empty">{dt('no_devices')}</p> : <DeviceTable devices={sorted} />}
      </div>
      <Matrix devices={sorted} onResultPending={setPending} />
      <DanteResults pending={pending} />
    </section>
  );
}
