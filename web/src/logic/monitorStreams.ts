// Streams the audio monitor can offer from the discovery data: each SAP announcement carries an
// SDP text with the group ("c=IN IP4 group/ttl"), the port ("m=audio port RTP/AVP pt") and the
// format ("a=rtpmap:pt L24/48000/8").

export interface MonitorStream {
  key: string; // group:port
  name: string;
  group: string;
  port: number;
  codec: 'L24' | 'L16';
  sampleRate: number;
  channels: number;
}

export interface DiscoveryPacket {
  kind?: string;
  sender?: string;
  body?: string;
  channels?: number;
}

const IPV4 = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/;

// A dotted IPv4 multicast group (224.0.0.0 – 239.255.255.255).
export function isMulticastGroup(text: string): boolean {
  const m = IPV4.exec(text.trim());
  if (!m) return false;
  const parts = m.slice(1).map(Number);
  return parts.every((p) => p <= 255) && parts[0] >= 224 && parts[0] <= 239;
}

export function streamFromSdp(sdp: string, fallbackName = ''): MonitorStream | null {
  let name = fallbackName;
  let group = '';
  let port = 0;
  let payload = '';
  const rtpmaps = new Map<string, string>();
  for (const raw of sdp.split(/\r?\n/)) {
    const line = raw.trim();
    if (line.startsWith('s=')) name = line.slice(2).trim() || name;
    else if (line.startsWith('c=IN IP4 ') && !group) group = line.slice(9).split('/')[0].trim();
    else if (line.startsWith('m=audio ') && !port) {
      const f = line.split(/\s+/);
      port = Number(f[1]);
      payload = f[3] ?? '';
    } else if (line.startsWith('a=rtpmap:')) {
      const [pt, format] = line.slice(9).split(/\s+/, 2);
      if (pt && format) rtpmaps.set(pt, format);
    }
  }
  const format = rtpmaps.get(payload) ?? '';
  const [enc, rate, ch] = format.split('/');
  const codec = enc?.toUpperCase() === 'L24' ? 'L24' : enc?.toUpperCase() === 'L16' ? 'L16' : null;
  if (!codec || !isMulticastGroup(group) || !(port > 0 && port < 65536)) return null;
  return {
    key: `${group}:${port}`,
    name: name || `${group}:${port}`,
    group,
    port,
    codec,
    sampleRate: Number(rate) || 0,
    channels: Number(ch) || 1,
  };
}

// The distinct streams of a list of discovery packets, the newest announcement of each kept.
export function streamsFromPackets(packets: DiscoveryPacket[]): MonitorStream[] {
  const byKey = new Map<string, MonitorStream>();
  for (const p of packets) {
    if (p?.kind !== 'sap' || typeof p.body !== 'string') continue;
    const s = streamFromSdp(p.body, p.sender ?? '');
    if (s && !byKey.has(s.key)) byKey.set(s.key, s);
  }
  return [...byKey.values()].sort((a, b) => a.name.localeCompare(b.name) || a.key.localeCompare(b.key));
}

// The start request, checked as the service will: the error text for the form, or the request.
// Empty group or port fields go to the service as they are, which answers with its own text.
export function startRequest(f: {
  group: string;
  port: string;
  codec: string;
  sampleRate: number;
  channels: string;
  left: number;
  right: number;
}): { error: 'group' | 'port' | 'channels' } | { request: Record<string, unknown> } {
  const group = f.group.trim();
  if (group && !isMulticastGroup(group)) return { error: 'group' };
  const port = f.port.trim() ? Number(f.port) : 0;
  if (port !== 0 && (!Number.isInteger(port) || port < 1024 || port > 65535)) return { error: 'port' };
  const channels = Number(f.channels);
  if (!Number.isInteger(channels) || channels < 1 || channels > 64) return { error: 'channels' };
  return {
    request: {
      type: 'tolvareen.monitor.start',
      multicastIp: group,
      port,
      codec: f.codec,
      sampleRate: f.sampleRate,
      channels,
      left: Math.min(f.left, channels - 1),
      right: Math.min(f.right, channels - 1),
    },
  };
}
