// Audio monitor benchmark, inside a private network namespace (veth pair, nothing leaves it):
// a sender (sender.py) streams stereo L24 in 1 ms packets with a 20 ms tone burst every 500 ms; headless
// Chromium hears the monitor over WebRTC and timestamps each burst's onset in an AudioWorklet.
// Delay = onset seen in the browser - send time of the burst's first packet (same clock).
// CPU: the service's CPU time over 10 s with 0, 1 and 4 sessions.
//
// usage: node run.mjs --service <exe> --chromium <exe> --web <web dir> [--markdown RESULTS.md] [--bursts 60]
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromiumArgs, freePort, parseArgs, reenterInNamespace, vethPair, WEBRTC_LOOPBACK } from '../../../web/tests/e2e/support.mjs';
import { closeBrowser, launchChromium } from '../../../web/tests/e2e/browser.mjs';

const args = parseArgs();
reenterInNamespace('TVQ_BENCH_NS', vethPair('tvq-mon-c', 'tvq-mon-d', '10.79.0'));

const { chromium } = createRequire(path.join(path.resolve(args.web), 'package.json'))('playwright-core');
const GROUP = '239.255.81.1';
const RTP_PORT = 5004;
const BURSTS = Number(args.bursts || 60);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const nowMs = () => performance.timeOrigin + performance.now();

// --- sender (its own process, so the page's work cannot disturb its pacing) -------------------
const burstStarts = [];
const sender = spawn('python3', [path.join(path.dirname(new URL(import.meta.url).pathname), 'sender.py'), GROUP, String(RTP_PORT), '10.79.0.2'], {
  stdio: ['ignore', 'pipe', 'inherit'],
});
let pendingText = '';
sender.stdout.on('data', (d) => {
  pendingText += d;
  const lines = pendingText.split('\n');
  pendingText = lines.pop();
  for (const l of lines) if (l) burstStarts.push(Number(l));
});

// --- service -----------------------------------------------------------------------------------
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tvq-bench-monitor-'));
const root = path.join(tmp, 'Kestrabond', 'Norvelcom', 'Tolvareen');
fs.mkdirSync(path.join(root, 'config'), { recursive: true });
const port = await freePort();
fs.writeFileSync(path.join(root, 'config', 'tolvareen.cfg'), ['[http]', 'host = 127.0.0.1', `port = ${port}`, '[audio]', 'interface = 127.0.0.1', ''].join('\n'));
const svc = spawn(args.service, [], { env: { ...process.env, PROGRAMDATA: tmp }, stdio: 'ignore' });
const base = `http://127.0.0.1:${port}`;
for (let i = 0; i < 200; i++) {
  try {
    if ((await fetch(`${base}/health`)).ok) break;
  } catch {
    /* starting */
  }
  await sleep(100);
}
const cpuSeconds = () => {
  const f = fs.readFileSync(`/proc/${svc.pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(f[11]) + Number(f[12])) / 100; // utime + stime, in clock ticks of 1/100 s
};
async function cpuPercent(seconds) {
  const c0 = cpuSeconds();
  const w0 = nowMs();
  await sleep(seconds * 1000);
  return ((cpuSeconds() - c0) / ((nowMs() - w0) / 1000)) * 100;
}

// --- browser: own signalling, an onset detector on the received track ---------------------------
const worklet = `
class Onset extends AudioWorkletProcessor {
  constructor() { super(); this.quiet = 0; }
  process(inputs) {
    const ch = inputs[0] && inputs[0][0];
    if (!ch) return true;
    for (let i = 0; i < ch.length; i++) {
      if (Math.abs(ch[i]) > 0.1) {
        if (this.quiet > 4800) this.port.postMessage(0);
        this.quiet = 0;
      } else this.quiet++;
    }
    return true;
  }
}
registerProcessor('onset', Onset);`;
async function listen(page) {
  await page.goto(base + '/');
  await page.evaluate(
    async ({ group, rtpPort, worklet }) => {
      window.__onsets = [];
      window.__state = 'new';
      const ws = new WebSocket(`ws://${location.host}/ws`);
      await new Promise((r) => (ws.onopen = r));
      const pc = new RTCPeerConnection();
      window.__pc = pc;
      const pending = [];
      pc.onicecandidate = (e) => e.candidate && ws.send(JSON.stringify({ type: 'tolvareen.monitor.ice', candidate: e.candidate.candidate, mid: e.candidate.sdpMid }));
      pc.ontrack = async (e) => {
        const stream = e.streams[0] || new MediaStream([e.track]);
        const el = new Audio();
        el.srcObject = stream;
        el.play().catch(() => {});
        const ctx = new AudioContext({ latencyHint: 'interactive' });
        await ctx.audioWorklet.addModule(URL.createObjectURL(new Blob([worklet], { type: 'text/javascript' })));
        const node = new AudioWorkletNode(ctx, 'onset');
        node.port.onmessage = () => window.__onsets.push(performance.timeOrigin + performance.now());
        ctx.createMediaStreamSource(stream).connect(node);
      };
      ws.onmessage = async (ev) => {
        const m = JSON.parse(ev.data);
        if (m.type === 'tolvareen.monitor.offer') {
          await pc.setRemoteDescription({ type: 'offer', sdp: m.sdp });
          const a = await pc.createAnswer();
          a.sdp = a.sdp.replace(/^(a=fmtp:111 .*)$/m, '$1;stereo=1');
          await pc.setLocalDescription(a);
          ws.send(JSON.stringify({ type: 'tolvareen.monitor.answer', sdp: a.sdp }));
          for (const c of pending.splice(0)) await pc.addIceCandidate(c);
        } else if (m.type === 'tolvareen.monitor.ice') {
          const c = { candidate: m.candidate, sdpMid: m.mid };
          if (pc.remoteDescription) await pc.addIceCandidate(c);
          else pending.push(c);
        } else if (m.type === 'tolvareen.monitor.state') window.__state = m.state;
      };
      ws.send(JSON.stringify({ type: 'tolvareen.monitor.start', multicastIp: group, port: rtpPort, codec: 'L24', channels: 2, left: 0, right: 1 }));
    },
    { group: GROUP, rtpPort: RTP_PORT, worklet },
  );
  for (let i = 0; i < 100 && (await page.evaluate(() => window.__state)) !== 'connected'; i++) await sleep(100);
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

const browser = await launchChromium(chromium, {
  executablePath: args.chromium,
  args: chromiumArgs(WEBRTC_LOOPBACK),
}, null);
const rows = [];
try {
  const idle = await cpuPercent(10);
  const pages = [await browser.newPage()];
  await listen(pages[0]);
  await sleep(2000); // settle the jitter buffer
  const fromBurst = burstStarts.length;
  const mark = nowMs();
  await sleep(BURSTS * 500 + 1000);
  const onsets = (await pages[0].evaluate(() => window.__onsets)).filter((t) => t > mark);
  const rx = await pages[0].evaluate(async () => {
    let out = {};
    (await window.__pc.getStats()).forEach((s) => {
      if (s.type === 'inbound-rtp' && s.kind === 'audio') out = s;
    });
    return out;
  });
  const starts = burstStarts.slice(fromBurst);
  const delays = [];
  for (const o of onsets) {
    const s = starts.filter((b) => b <= o).pop();
    if (s !== undefined && o - s < 400) delays.push(o - s);
  }
  delays.sort((a, b) => a - b);
  const one = await cpuPercent(10);
  for (let i = 1; i < 4; i++) {
    pages.push(await browser.newPage());
    await listen(pages[i]);
  }
  await sleep(2000);
  const four = await cpuPercent(10);
  rows.push(['bursts heard', `${delays.length} of ${starts.length} (onsets seen: ${onsets.length})`]);
  rows.push(['packets received / lost', `${rx.packetsReceived} / ${rx.packetsLost}`]);
  rows.push(['concealed samples %', ((100 * (rx.concealedSamples ?? 0)) / Math.max(1, rx.totalSamplesReceived ?? 1)).toFixed(2)]);
  rows.push(['RTP interarrival jitter ms (browser)', ((rx.jitter ?? 0) * 1000).toFixed(1)]);
  rows.push(['browser jitter buffer ms (mean)', ((1000 * (rx.jitterBufferDelay ?? 0)) / Math.max(1, rx.jitterBufferEmittedCount ?? 1)).toFixed(1)]);
  rows.push(['delay p50 ms', percentile(delays, 50)?.toFixed(1)]);
  rows.push(['delay p99 ms', percentile(delays, 99)?.toFixed(1)]);
  rows.push(['delay max ms', delays.at(-1)?.toFixed(1)]);
  rows.push(['service CPU %, no session', idle.toFixed(1)]);
  rows.push(['service CPU %, 1 session', one.toFixed(1)]);
  rows.push(['service CPU %, 4 sessions', four.toFixed(1)]);
  rows.push(['CPU % per session (1)', (one - idle).toFixed(1)]);
  rows.push(['CPU % per session (4, averaged)', ((four - idle) / 4).toFixed(1)]);
} finally {
  await closeBrowser(browser);
  sender.kill('SIGTERM');
  svc.kill('SIGTERM');
  await new Promise((r) => svc.once('exit', r));
  fs.rmSync(tmp, { recursive: true, force: true });
}
const table = ['| measure | value |', '|---|---|', ...rows.map(([k, v]) => `| ${k} | ${v} |`)].join('\n');
console.log(table);
if (args.markdown) {
  const head = `# Audio monitor benchmark\n\nDate: ${new Date().toISOString().slice(0, 10)}; machine: ${os.cpus().length} cores, load average ${os.loadavg()[0].toFixed(1)} at the end.\nCommand: \`bench/facility/monitor/run\`\n\nStereo L24 in 1 ms packets (1000 datagrams/s) to a multicast group on a veth pair; one 20 ms tone burst every 500 ms.\nDelay: from sending the burst's first datagram to the burst's onset in the browser's decoded audio (AudioWorklet on the\nreceived track, same clock), so it includes Opus framing (20 ms), packetizing, loopback ICE, Chromium's jitter buffer and\ndecoder. CPU: the service process's user+system time over 10 s.\n\n`;
  fs.writeFileSync(args.markdown, head + table + '\n');
}
process.exit(0);
