import { useEffect, useRef, useState } from 'preact/hooks';
import { api } from '../api';
import { getLang } from '../i18n';
import { live } from '../live';
import { useLangRefresh, useLive } from '../hooks';
import { Field, Notice } from '../components/ui';
import { Answer } from '../components/Answer';
import { MonitorLink, type MonitorState } from '../logic/monitorLink';
import { MonitorPlayer, type PlayerReport } from '../logic/monitorPlayer';
import { startRequest, streamsFromPackets, type DiscoveryPacket, type MonitorStream } from '../logic/monitorStreams';

const TEXT = {
  title: ['Abhören', 'Audio monitor'],
  intro: [
    'Hört zwei Kanäle eines Multicast-Streams (L24 oder L16, 48 kHz) im Browser ab.',
    'Listen to two channels of a multicast stream (L24 or L16, 48 kHz) in this browser.',
  ],
  stream: ['Stream aus der Erkennung', 'Stream from discovery'],
  stream_typed: ['— Gruppe und Port eingeben —', '— type group and port —'],
  stream_none: ['Keine Streams erkannt: Gruppe und Port eingeben.', 'No streams discovered: type group and port.'],
  group: ['Multicast-Gruppe', 'Multicast group'],
  port: ['UDP-Port', 'UDP port'],
  codec: ['Format', 'Format'],
  rate: ['Abtastrate', 'Sample rate'],
  channels: ['Kanäle im Stream', 'Channels in the stream'],
  left: ['Links', 'Left'],
  right: ['Rechts', 'Right'],
  play: ['Abspielen', 'Play'],
  stop: ['Stopp', 'Stop'],
  state: ['Verbindung', 'Connection'],
  idle: ['gestoppt', 'stopped'],
  starting: ['verbinde …', 'connecting …'],
  connected: ['verbunden', 'connected'],
  failed: ['fehlgeschlagen', 'failed'],
  packets: ['Pakete', 'Packets'],
  level: ['Pegel', 'Level'],
  err_group: ['Eine Multicast-Gruppe von 224.0.0.0 bis 239.255.255.255 angeben.', 'Enter a multicast group from 224.0.0.0 to 239.255.255.255.'],
  err_port: ['Port von 1024 bis 65535.', 'Port from 1024 to 65535.'],
  err_channels: ['1 bis 64 Kanäle.', '1 to 64 channels.'],
  err_service: ['Der Dienst meldet: ', 'The service reports: '],
  err_lost: ['Die Verbindung zum Dienst ist abgerissen.', 'The connection to the service was lost.'],
  err_restarted: ['Die Verbindung ist im Browser abgerissen und wird neu aufgebaut (Versuch {n}).', 'The connection failed in the browser and is set up again (try {n}).'],
  err_browser_failed: ['Die Verbindung ist im Browser abgerissen.', 'The connection failed in the browser.'],
  err_play: ['Der Browser spielt den Ton nicht ab (neuer Versuch folgt): ', 'The browser does not play the audio (it is tried again): '],
} as const;
type TextKey = keyof typeof TEXT;
const tm = (k: TextKey) => TEXT[k][getLang() === 'de' ? 0 : 1];

const FLOOR_DB = -90;

// dBFS of one block of samples (RMS), FLOOR_DB for silence.
function rmsDb(buf: Float32Array): number {
  let sum = 0;
  for (let i = 0; i < buf.length; i++) sum += buf[i] * buf[i];
  const rms = Math.sqrt(sum / Math.max(buf.length, 1));
  return rms > 0 ? Math.max(FLOOR_DB, 20 * Math.log10(rms)) : FLOOR_DB;
}

// Plays the received stream and measures each side; ends with the component or the stream.
function useStereoMeter(stream: MediaStream | null): [[number, number], PlayerReport | null] {
  const [levels, setLevels] = useState<[number, number]>([FLOOR_DB, FLOOR_DB]);
  const [played, setPlayed] = useState<PlayerReport | null>(null);
  const audio = useRef<HTMLAudioElement | null>(null);
  useEffect(() => {
    if (!stream) {
      setLevels([FLOOR_DB, FLOOR_DB]);
      setPlayed(null);
      return;
    }
    // The element plays the audio; without it Chrome hands WebAudio no samples of a remote track.
    const el = audio.current ?? (audio.current = new Audio());
    const player = new MonitorPlayer(el, stream, setPlayed);
    player.start();
    const ctx = new AudioContext();
    void ctx.resume().catch(() => undefined);
    const source = ctx.createMediaStreamSource(stream);
    const split = ctx.createChannelSplitter(2);
    const sides = [ctx.createAnalyser(), ctx.createAnalyser()];
    source.connect(split);
    sides.forEach((a, i) => {
      a.fftSize = 2048;
      split.connect(a, i);
    });
    const buf = new Float32Array(2048);
    const timer = window.setInterval(() => {
      const db = sides.map((a) => {
        a.getFloatTimeDomainData(buf);
        return rmsDb(buf);
      });
      setLevels([db[0], db[1]]);
    }, 100);
    return () => {
      window.clearInterval(timer);
      void ctx.close().catch(() => undefined);
      player.stop();
    };
  }, [stream]);
  return [levels, played];
}

function Meter(props: { side: 'L' | 'R'; db: number }) {
  const pct = Math.max(0, Math.min(100, ((props.db - FLOOR_DB) / -FLOOR_DB) * 100));
  return (
    <div class="meter" data-side={props.side} data-db={props.db.toFixed(1)}>
      <span>{props.side}</span>
      <div class="meter-track" role="meter" aria-label={`${tm('level')} ${props.side}`} aria-valuemin={FLOOR_DB} aria-valuemax={0} aria-valuenow={Math.round(props.db)}>
        <div class="meter-bar" style={{ width: `${pct.toFixed(1)}%` }} />
      </div>
      <span class="meter-db mono">{props.db <= FLOOR_DB ? '−∞' : props.db.toFixed(1)}</span>
    </div>
  );
}

function channelOptions(count: number) {
  const n = Math.max(1, Math.min(64, Number(count) || 1));
  return Array.from({ length: n }, (_, i) => (
    <option key={i} value={i}>
      {i + 1}
    </option>
  ));
}

export function MonitorScreen() {
  useLangRefresh();
  const l = useLive(['conn']);
  const [streams, setStreams] = useState<MonitorStream[]>([]);
  const [picked, setPicked] = useState('');
  const [group, setGroup] = useState('');
  const [port, setPort] = useState('5004');
  const [codec, setCodec] = useState('L24');
  const [rate, setRate] = useState(48000);
  const [channels, setChannels] = useState('2');
  const [left, setLeft] = useState(0);
  const [right, setRight] = useState(1);
  const [state, setState] = useState<MonitorState>('idle');
  const [error, setError] = useState<string | null>(null);
  const [restarted, setRestarted] = useState(0);
  const [formError, setFormError] = useState<'group' | 'port' | 'channels' | null>(null);
  const [media, setMedia] = useState<MediaStream | null>(null);
  const [packets, setPackets] = useState(0);
  const [energy, setEnergy] = useState(0);
  const link = useRef<MonitorLink | null>(null);
  const [levels, played] = useStereoMeter(media);

  if (!link.current)
    link.current = new MonitorLink({
      state: (s) => setState(s),
      error: (text) => {
        // The service keeps a session whose stream failed until it is stopped.
        link.current?.stop();
        setError(text);
        setState('failed');
        setMedia(null);
      },
      stream: (s) => setMedia(s),
      restarted: (n) => setRestarted(n),
    });

  // The pick list: what discovery has heard so far, then each new announcement.
  useEffect(() => {
    let packetsSeen: DiscoveryPacket[] = [];
    const update = (more: DiscoveryPacket[]) => {
      packetsSeen = [...more, ...packetsSeen].slice(0, 512);
      setStreams(streamsFromPackets(packetsSeen));
    };
    api<any>('GET', '/api/discovery')
      .then((r) => update(Array.isArray(r) ? r : Array.isArray(r?.packets) ? r.packets : []))
      .catch(() => undefined); // discovery off: the typed form still works
    const off = live.onType('tolvareen.discovery.packet', (m) => update([m.payload]));
    return () => {
      off();
      link.current?.stop();
    };
  }, []);

  // A dropped live connection ends the session on the service as well.
  useEffect(() => {
    if (l.conn !== 'open' && link.current?.playing) {
      link.current.stop();
      setMedia(null);
      setState('failed');
      setError(tm('err_lost'));
    }
  }, [l.conn]);

  useEffect(() => {
    if (state === 'idle') return;
    const timer = window.setInterval(async () => {
      const s = await link.current?.stats().catch(() => null);
      if (s) {
        setPackets(s.packets);
        setEnergy(s.energy);
      }
    }, 500);
    return () => window.clearInterval(timer);
  }, [state]);

  const pick = (key: string) => {
    setPicked(key);
    const s = streams.find((x) => x.key === key);
    if (!s) return;
    setGroup(s.group);
    setPort(String(s.port));
    setCodec(s.codec);
    setRate(s.sampleRate || 48000);
    setChannels(String(s.channels));
    setLeft(0);
    setRight(Math.min(1, s.channels - 1));
  };

  const play = () => {
    const r = startRequest({ group, port, codec, sampleRate: rate, channels, left, right });
    setError(null);
    setRestarted(0);
    if ('error' in r) {
      setFormError(r.error);
      return;
    }
    setFormError(null);
    setMedia(null);
    setPackets(0);
    setEnergy(0);
    link.current!.start(r.request);
  };
  const stop = () => {
    link.current!.stop();
    setMedia(null);
    setState('idle');
  };
  const playing = state === 'starting' || state === 'connected';

  return (
    <section class="screen" data-testid="monitor-screen">
      <div class="screen-head">
        <h1>{tm('title')}</h1>
      </div>
      <p class="muted">{tm('intro')}</p>
      <div class="card">
        <div class="fieldset">
          {streams.length > 0 ? (
            <Field label={tm('stream')}>
              <select value={picked} onChange={(e) => pick((e.currentTarget as HTMLSelectElement).value)} data-testid="monitor-stream">
                <option value="">{tm('stream_typed')}</option>
                {streams.map((s) => (
                  <option key={s.key} value={s.key}>
                    {s.name} ({s.key}, {s.codec}, {s.channels} ch{s.sampleRate && s.sampleRate !== 48000 ? `, ${s.sampleRate / 1000} kHz` : ''})
                  </option>
                ))}
              </select>
            </Field>
          ) : (
            <p class="muted" data-testid="monitor-no-streams">{tm('stream_none')}</p>
          )}
          <Field label={tm('group')} error={formError === 'group' ? tm('err_group') : null}>
            <input value={group} placeholder="239.69.0.1" onInput={(e) => setGroup((e.currentTarget as HTMLInputElement).value)} data-testid="monitor-group" />
          </Field>
          <Field label={tm('port')} error={formError === 'port' ? tm('err_port') : null}>
            <input type="number" min={1024} max={65535} value={port} onInput={(e) => setPort((e.currentTarget as HTMLInputElement).value)} data-testid="monitor-port" />
          </Field>
          <Field label={tm('codec')}>
            <select value={codec} onChange={(e) => setCodec((e.currentTarget as HTMLSelectElement).value)} data-testid="monitor-codec">
              <option value="L24">L24</option>
              <option value="L16">L16</option>
            </select>
          </Field>
          <Field label={tm('rate')}>
            <select value={rate} onChange={(e) => setRate(Number((e.currentTarget as HTMLSelectElement).value))} data-testid="monitor-rate">
              {[44100, 48000, 96000].map((r) => (
                <option key={r} value={r}>
                  {r / 1000} kHz
                </option>
              ))}
            </select>
          </Field>
          <Field label={tm('channels')} error={formError === 'channels' ? tm('err_channels') : null}>
            <input type="number" min={1} max={64} value={channels} onInput={(e) => setChannels((e.currentTarget as HTMLInputElement).value)} data-testid="monitor-channels" />
          </Field>
          <Field label={tm('left')}>
            <select value={left} onChange={(e) => setLeft(Number((e.currentTarget as HTMLSelectElement).value))} data-testid="monitor-left">
              {channelOptions(Number(channels))}
            </select>
          </Field>
          <Field label={tm('right')}>
            <select value={right} onChange={(e) => setRight(Number((e.currentTarget as HTMLSelectElement).value))} data-testid="monitor-right">
              {channelOptions(Number(channels))}
            </select>
          </Field>
          <div class="row-actions">
            <button class="primary" onClick={play} disabled={l.conn !== 'open'} data-testid="monitor-play">
              {tm('play')}
            </button>
            <button onClick={stop} disabled={!playing} data-testid="monitor-stop">
              {tm('stop')}
            </button>
            <span>
              {tm('state')}:{' '}
              <span class={`badge badge-${state === 'starting' ? 'connecting' : state}`} data-testid="monitor-state" data-state={state}>
                {tm(state)}
              </span>
            </span>
            <span class="muted" data-testid="monitor-packets" data-packets={packets} data-energy={energy}>
              {tm('packets')}: {packets}
            </span>
          </div>
          <Answer kind="error" text={error ? tm('err_service') + error : null} testId="monitor-error" />
          <Notice kind="warn" text={restarted > 0 && state === 'starting' ? tm('err_restarted').replace('{n}', String(restarted)) : null} testId="monitor-restarted" />
          <Answer kind="error" text={state === 'failed' && !error ? tm('err_browser_failed') : null} testId="monitor-browser-failed" />
          <Answer kind="warn" text={played?.state === 'refused' ? tm('err_play') + played.reason : null} testId="monitor-play-refused" />
        </div>
      </div>
      <div class="card meters" data-testid="monitor-meter" data-audio={played?.state ?? 'none'} data-attached={played?.attached ?? 0}>
        <Meter side="L" db={levels[0]} />
        <Meter side="R" db={levels[1]} />
      </div>
    </section>
  );
}
