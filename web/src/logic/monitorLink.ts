// The browser's side of one audio monitor session: asks the service for a stream over the live
// WebSocket, answers its WebRTC offer, trades ICE candidates and reports what happens.
import { live } from '../live';
import { serviceReason } from '../i18n';

export type MonitorState = 'idle' | 'starting' | 'connected' | 'failed';

export interface MonitorStats {
  packets: number;
  energy: number; // total audio energy so far (RTCInboundRtpStreamStats.totalAudioEnergy)
}

export interface MonitorEvents {
  state(s: MonitorState): void;
  error(text: string): void;
  stream(s: MediaStream): void;
  // The browser's own connection failed and the session was asked for again (`count` times in a
  // row without the browser's connection coming up in between).
  restarted?(count: number): void;
}

// A session whose connection fails in the browser (a consent check not answered in time on a
// starved machine, say) is asked for again after this long, at most MONITOR_RESTARTS times in a
// row without the browser's connection coming up; then it stays failed.
export const MONITOR_RESTART_MS = 1000;
export const MONITOR_RESTARTS = 5;

// Chrome decodes Opus as mono unless its own description asks for stereo.
export function withStereo(sdp: string): string {
  return sdp.replace(/^(a=fmtp:111 .*?)(\r?)$/m, (line, head: string, cr: string) =>
    /(^|;)\s*stereo=1/.test(head.slice(head.indexOf(' ') + 1)) ? line : `${head};stereo=1;sprop-stereo=1${cr}`,
  );
}

export class MonitorLink {
  private pc: RTCPeerConnection | null = null;
  private pending: RTCIceCandidateInit[] = [];
  private offs: (() => void)[] = [];
  private active = false;
  private request: Record<string, unknown> | null = null;
  private restarts = 0;
  private restartTimer: ReturnType<typeof setTimeout> | undefined;

  constructor(private ev: MonitorEvents) {}

  start(request: Record<string, unknown>): void {
    this.restarts = 0;
    this.open(request);
  }

  private open(request: Record<string, unknown>): void {
    this.close(false);
    this.active = true;
    this.request = request;
    this.offs = [
      live.onType('tolvareen.monitor.offer', (m) => void this.onOffer(String(m.sdp ?? ''))),
      live.onType('tolvareen.monitor.ice', (m) => this.onRemoteCandidate({ candidate: String(m.candidate ?? ''), sdpMid: m.mid || 'audio' })),
      live.onType('tolvareen.monitor.state', (m) => {
        if (m.state === 'connected' || m.state === 'failed') this.ev.state(m.state);
      }),
      // The service's own words (English): framed as its words on a German screen.
      live.onType('tolvareen.monitor.error', (m) => this.ev.error(serviceReason(String(m.message ?? '')))),
    ];
    this.ev.state('starting');
    live.send(request);
  }

  stop(): void {
    this.close(true);
  }

  get playing(): boolean {
    return this.active;
  }

  async stats(): Promise<MonitorStats | null> {
    if (!this.pc) return null;
    const report = await this.pc.getStats();
    let out: MonitorStats | null = null;
    report.forEach((s: any) => {
      if (s.type === 'inbound-rtp' && s.kind === 'audio') out = { packets: s.packetsReceived ?? 0, energy: s.totalAudioEnergy ?? 0 };
    });
    return out;
  }

  private async onOffer(sdp: string): Promise<void> {
    if (!this.active) return;
    this.pc?.close();
    const pc = new RTCPeerConnection();
    this.pc = pc;
    pc.ontrack = (e) => this.ev.stream(e.streams[0] ?? new MediaStream([e.track]));
    pc.onicecandidate = (e) => {
      if (e.candidate && e.candidate.candidate) live.send({ type: 'tolvareen.monitor.ice', candidate: e.candidate.candidate, mid: e.candidate.sdpMid ?? '' });
    };
    pc.onconnectionstatechange = () => {
      if (this.pc !== pc) return;
      if (pc.connectionState === 'connected') this.restarts = 0;
      if (pc.connectionState === 'failed') this.onBrowserFailure(pc);
    };
    try {
      await pc.setRemoteDescription({ type: 'offer', sdp });
      const answer = await pc.createAnswer();
      const local = { type: 'answer' as const, sdp: withStereo(answer.sdp ?? '') };
      await pc.setLocalDescription(local);
      if (this.pc !== pc) return;
      live.send({ type: 'tolvareen.monitor.answer', sdp: local.sdp });
      for (const c of this.pending.splice(0)) await pc.addIceCandidate(c).catch(() => undefined);
    } catch (e) {
      if (this.pc === pc) this.ev.error(e instanceof Error ? e.message : String(e));
    }
  }

  private onBrowserFailure(pc: RTCPeerConnection): void {
    if (!this.active || !this.request || this.restarts >= MONITOR_RESTARTS) {
      this.ev.state('failed');
      return;
    }
    this.restarts++;
    this.ev.restarted?.(this.restarts);
    this.ev.state('starting');
    const request = this.request;
    this.restartTimer = setTimeout(() => {
      this.restartTimer = undefined;
      if (this.active && this.pc === pc) this.open(request);
    }, MONITOR_RESTART_MS);
  }

  private onRemoteCandidate(c: RTCIceCandidateInit): void {
    if (!this.active || !c.candidate) return;
    if (this.pc?.remoteDescription) void this.pc.addIceCandidate(c).catch(() => undefined);
    else this.pending.push(c);
  }

  private close(tellService: boolean): void {
    if (tellService && this.active) live.send({ type: 'tolvareen.monitor.stop' });
    clearTimeout(this.restartTimer);
    this.restartTimer = undefined;
    this.active = false;
    this.offs.forEach((f) => f());
    this.offs = [];
    this.pending = [];
    this.pc?.close();
    this.pc = null;
  }
}
