import { useEffect, useState } from 'preact/hooks';
import { PHONE_ROW, usePhoneWidth } from '../hooks';
import { api, errorText } from '../api';
import { getLang, t } from '../i18n';
import { live } from '../live';
import { VirtualList } from '../components/ui';
import { Answer } from '../components/Answer';

// Announcements come from anyone on the network: names, SDP texts and previews are shown as
// text only, never as markup.
interface Packet {
  ts: number;
  kind: string;
  peer: string;
  length: number;
  sender: string;
  summary: string;
  preview: string;
  body: string;
  channels?: number;
}
interface Flags {
  sap: boolean;
  livewire: boolean;
  mdns: boolean;
  dante: boolean;
}
interface Nic {
  ip: string;
  name: string;
}

const RING = 512;
const SWITCHES: (keyof Flags)[] = ['sap', 'livewire', 'mdns', 'dante'];
// The service listens for SAP and Livewire announcements only: these two switches never show
// anything here (Dante devices are on the Dante screen, mDNS services on the RAVENNA screen).
const SILENT: (keyof Flags)[] = ['mdns', 'dante'];
const OTHER = '\u0000other';

export function DiscoveryScreen() {
  const phone = usePhoneWidth();
  const [packets, setPackets] = useState<Packet[]>([]);
  const [flags, setFlags] = useState<Flags>({ sap: false, livewire: false, mdns: false, dante: false });
  const [nics, setNics] = useState<Nic[]>([]);
  const [iface, setIface] = useState('');
  // The list leaves out link-local addresses; one of them can still be typed in.
  const [typing, setTyping] = useState(false);
  const [typed, setTyped] = useState('');
  const [picked, setPicked] = useState<Packet | null>(null);
  const [err, setErr] = useState<string | null>(null);
  const [warn, setWarn] = useState<string | null>(null);
  const load = async () => {
    try {
      const r = await api<Flags & { packets: Packet[] }>('GET', '/api/discovery');
      setFlags({ sap: !!r.sap, livewire: !!r.livewire, mdns: !!r.mdns, dante: !!r.dante });
      setPackets(Array.isArray(r.packets) ? r.packets : []);
      const n = await api<{ current: string; nics: Nic[] }>('GET', '/api/nics');
      setNics(Array.isArray(n.nics) ? n.nics : []);
      setIface(typeof n.current === 'string' ? n.current : '');
      setErr(null);
    } catch (e) {
      setErr(errorText(e));
    }
  };
  useEffect(() => {
    load();
    const offPacket = live.onType('tolvareen.discovery.packet', (msg) => {
      if (msg.payload && typeof msg.payload === 'object') setPackets((list) => [msg.payload as Packet, ...list].slice(0, RING));
    });
    // After a reconnect the list is read again in full.
    const offSnapshot = live.onType('tolvareen.discovery.snapshot', () => void load());
    return () => {
      offPacket();
      offSnapshot();
    };
  }, []);
  const toggle = async (name: keyof Flags, on: boolean) => {
    try {
      const r = await api<Flags>('POST', `/api/discovery/${name}`, { enabled: on });
      setFlags({ sap: !!r.sap, livewire: !!r.livewire, mdns: !!r.mdns, dante: !!r.dante });
    } catch (e) {
      setErr(errorText(e));
    }
  };
  // The picker shows what the service holds: the chosen address once the service took it; after
  // a refusal, the address the service still uses (read again), with the reason.
  const chooseInterface = async (ip: string) => {
    if (ip === OTHER) {
      setTyping(true);
      return;
    }
    setTyping(false);
    const before = iface;
    setIface(ip);
    try {
      const r = await api<{ ip: string; warnings?: string[] }>('POST', '/api/discovery/interface', { ip });
      setIface(typeof r.ip === 'string' ? r.ip : ip);
      setWarn(r.warnings && r.warnings.length ? r.warnings.join('; ') : null);
      setErr(null);
    } catch (e) {
      setIface(before);
      setErr(errorText(e));
      try {
        const n = await api<{ current: string; nics: Nic[] }>('GET', '/api/nics');
        setNics(Array.isArray(n.nics) ? n.nics : []);
        setIface(typeof n.current === 'string' ? n.current : before);
      } catch {
        // The refusal is shown; the picker keeps the address it showed before.
      }
    }
  };
  const clear = async () => {
    try {
      await api('POST', '/api/discovery/clear');
      setPackets([]);
      setPicked(null);
    } catch (e) {
      setErr(errorText(e));
    }
  };
  const lang = getLang() === 'de' ? 'de-DE' : 'en-GB';
  return (
    <section class="screen screen-fill">
      <div class="screen-head">
        <h1>{t('nav_discovery')}</h1>
        <span class="spacer" />
        {SWITCHES.map((name) => (
          <label class="switch">
            <input
              type="checkbox"
              role="switch"
              data-testid={`discovery-${name}`}
              checked={flags[name]}
              disabled={SILENT.includes(name)}
              aria-describedby={SILENT.includes(name) ? 'discovery-silent' : undefined}
              onChange={(e) => toggle(name, e.currentTarget.checked)}
            />
            <span class="switch-track" />
            {name.toUpperCase()}
          </label>
        ))}
        <button onClick={clear} data-testid="discovery-clear">
          {t('fac_clear')}
        </button>
      </div>
      <p class="muted small" id="discovery-silent" data-testid="discovery-silent">
        {t('disc_silent_switches')}
      </p>
      <Answer kind="error" text={err} testId="discovery-error" />
      <Answer kind="warn" text={warn} testId="discovery-warning" />
      <div class="row-actions">
        <label>
          {t('fac_interface')}{' '}
          <select data-testid="discovery-interface" value={typing ? OTHER : iface} onChange={(e) => chooseInterface(e.currentTarget.value)}>
            <option value="">{t('fac_all_interfaces')}</option>
            {/* A configured interface that lists no address now is still shown as the choice. */}
            {iface && !nics.some((n) => n.ip === iface) ? <option value={iface}>{iface}</option> : null}
            {nics.map((n) => (
              <option value={n.ip}>
                {n.name} ({n.ip})
              </option>
            ))}
            <option value={OTHER}>{t('fac_other_address')}</option>
          </select>
        </label>{' '}
        {typing ? (
          <form
            style={{ display: "inline" }}
            onSubmit={(e) => {
              e.preventDefault();
              if (typed.trim()) void chooseInterface(typed.trim());
            }}
          >
            <input
              data-testid="discovery-interface-other"
              aria-label={t('fac_other_address_hint')}
              title={t('fac_other_address_hint')}
              placeholder="169.254.0.0"
              value={typed}
              onInput={(e) => setTyped(e.currentTarget.value)}
            />{' '}
            <button type="submit" data-testid="discovery-interface-use">
              {t('fac_use_address')}
            </button>
          </form>
        ) : null}{' '}
        <span class="muted" data-testid="discovery-count">
          {packets.length} / {RING}
        </span>
      </div>
      {packets.length === 0 ? <p class="muted">{t('fac_packets_empty')}</p> : null}
      {packets.length > 0 ? (
        <VirtualList
          label={t('nav_discovery')}
          testId="discovery-list"
          items={packets}
          rowHeight={phone ? PHONE_ROW : 30}
          height={picked ? '40vh' : 'calc(100vh - 260px)'}
          keyOf={(p) => `${p.ts}|${p.peer}|${packets.indexOf(p)}`}
          head={
            <div class="vhead vcols-discovery" role="row" aria-rowindex={1}>
              <span role="columnheader">{t('time')}</span>
              <span role="columnheader">{t('fac_kind')}</span>
              <span role="columnheader">{t('fac_peer')}</span>
              <span role="columnheader">{t('fac_summary')}</span>
              <span role="columnheader">{t('fac_channels')}</span>
            </div>
          }
          render={(p, i) => (
            <div
              class="vcells vcols-discovery"
              role="row"
              tabIndex={0}
              aria-rowindex={i + 2}
              style={{ cursor: 'pointer' }}
              data-testid="discovery-row"
              onClick={() => setPicked(p)}
              onKeyDown={(e) => e.key === 'Enter' && setPicked(p)}
            >
              <span role="gridcell" class="small">{new Date(p.ts).toLocaleString(lang)}</span>
              <span role="gridcell">{p.kind}</span>
              <span role="gridcell" class="ellipsis mono">{p.peer}</span>
              <span role="gridcell" class="ellipsis" title={p.summary} data-testid="discovery-summary">
                {p.summary}
              </span>
              <span role="gridcell" data-testid="discovery-channels">{p.channels ?? ''}</span>
            </div>
          )}
        />
      ) : null}
      {picked ? (
        <div class="card" data-testid="discovery-details">
          <h2>
            {t('fac_details')}: {picked.sender}
          </h2>
          <pre class="mono small">{picked.preview}</pre>
          {picked.body ? <pre class="mono small">{picked.body}</pre> : null}
        </div>
      ) : null}
    </section>
  );
}
