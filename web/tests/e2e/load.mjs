// Live traffic for the browser tests: a UDP node fed by a bounded local sender, with a
// subscription, a store entry and an active rule on its input, and the main-thread busy share
// read from the DevTools Performance domain.
import crypto from 'node:crypto';
import dgram from 'node:dgram';
import { HANG_MS } from './support.mjs';

// One REST call to the service; a refusal throws with its status and text.
export async function rest(base, method, path, body) {
  const r = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await r.text();
  let data = null;
  try {
    data = text ? JSON.parse(text) : null;
  } catch {
    data = text;
  }
  if (!r.ok) throw new Error(`${method} ${path}: ${r.status} ${text}`);
  return data;
}

// Imports n store entries (names p0…, sources bulk://h/p/…, variables var00001…) in one go.
export async function importStoreEntries(base, n) {
  const variables = Array.from({ length: n }, (_, i) => ({
    id: crypto.randomUUID(), name: `p${i}`, protocol: 'bulk', ip: 'h', path: `/p/${i}`, value: String(i),
    variable: `var${String(i + 1).padStart(5, '0')}`,
  }));
  const config = { format: 'norvelcom-tolvareen-config', formatVersion: 1, nodes: [], rules: [], variables, scheduledTasks: [], routingGroups: [], globalVars: [], settings: {} };
  return rest(base, 'POST', '/api/config/import', { config, mode: 'append' });
}

// The value of the first leaf of that name in a node's parameter tree.
export async function treeLeaf(base, nodeId, name) {
  const tree = await rest(base, 'GET', `/api/nodes/${nodeId}/tree`);
  const walk = (items) => {
    for (const it of items || []) {
      if (it.name === name && !Array.isArray(it.children)) return it.value;
      const found = walk(it.children);
      if (found !== undefined) return found;
    }
    return undefined;
  };
  return walk(tree);
}

// A UDP Generic node named `name` that sends to a local sink: its source address, what reached
// the sink, and a sender for datagrams to the node.
export async function udpSourceNode(base, waitFor, name) {
  const sink = dgram.createSocket('udp4');
  await new Promise((r) => sink.bind(0, '127.0.0.1', r));
  const received = [];
  sink.on('message', (m) => received.push(String(m)));
  const sender = dgram.createSocket('udp4');
  const close = () => {
    sink.close();
    sender.close();
  };
  try {
    const { id } = await rest(base, 'POST', '/api/nodes', { type: 'udp-generic', name, ip: '127.0.0.1', port: sink.address().port });
    let localPort = 0;
    await waitFor(async () => (localPort = Number(await treeLeaf(base, id, 'localPort'))) > 0, HANG_MS, 'the UDP node to bind');
    const send = (text) => new Promise((r) => sender.send(text, localPort, '127.0.0.1', r));
    return { nodeId: id, source: { protocol: 'node', ip: id, path: '/UDP/lastMessage' }, received, send, close };
  } catch (e) {
    close();
    throw e;
  }
}

// Adds the node "UDP studio" (sending to a local sink) and the entries that make every received
// datagram reach the browsers as several store updates. Returns what the sender needs.
export async function setupUdpTraffic(base, waitFor) {
  const sink = dgram.createSocket('udp4');
  await new Promise((r) => sink.bind(0, '127.0.0.1', r));
  sink.on('message', () => undefined);
  const { id } = await rest(base, 'POST', '/api/nodes', { type: 'udp-generic', name: 'UDP studio', ip: '127.0.0.1', port: sink.address().port });
  let localPort = 0;
  await waitFor(async () => {
    localPort = Number(await treeLeaf(base, id, 'localPort'));
    return localPort > 0;
  }, HANG_MS, 'the UDP node to bind');
  const source = { protocol: 'node', ip: id, path: '/UDP/lastMessage' };
  await rest(base, 'POST', '/api/store/subscribe', { name: 'udp in', ...source });
  await rest(base, 'POST', '/api/store/store', { name: 'udp last', ...source });
  const rule = await rest(base, 'POST', '/api/store/rule', { name: 'udp echo', ...source, destination: `node://${id}/UDP/send` });
  await rest(base, 'POST', '/api/store/active', { kind: 'rule', id: rule.id, active: true });
  return { nodeId: id, localPort, ruleId: rule.id, close: () => sink.close() };
}

// Sends `rate` datagrams a second to the node for `seconds`, in 10 ms slices. Bounded in count.
export function sendDatagrams(port, rate, seconds) {
  const sock = dgram.createSocket('udp4');
  const perSlice = Math.max(1, Math.round(rate / 100));
  const slices = Math.round(seconds * 100);
  let sent = 0;
  return new Promise((resolve) => {
    const start = Date.now();
    let slice = 0;
    const tick = () => {
      // Catch up on slices the timer was late for, so the rate holds on a busy machine.
      const due = Math.min(slices, Math.floor((Date.now() - start) / 10) + 1);
      for (; slice < due; slice++) for (let i = 0; i < perSlice; i++) sock.send(`v${sent++}`, port, '127.0.0.1');
      if (slice >= slices) {
        clearInterval(timer);
        sock.close(() => resolve(sent));
      }
    };
    const timer = setInterval(tick, 10);
  });
}

// Share of wall time the page's main thread spent in tasks during `ms`, with the number of
// WebSocket messages the page received meanwhile.
export async function mainThreadBusy(cdp, page, ms) {
  const read = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const msgs0 = await page.evaluate(() => window.__tvqWsMessages ?? 0);
  const a = await read();
  await new Promise((r) => setTimeout(r, ms));
  const b = await read();
  const msgs1 = await page.evaluate(() => window.__tvqWsMessages ?? 0);
  const wall = b.Timestamp - a.Timestamp;
  return {
    busy: wall > 0 ? (b.TaskDuration - a.TaskDuration) / wall : 0,
    script: wall > 0 ? (b.ScriptDuration - a.ScriptDuration) / wall : 0,
    cpu: wall > 0 ? (b.ThreadTime - a.ThreadTime) / wall : 0,
    style: wall > 0 ? (b.RecalcStyleDuration + b.LayoutDuration - a.RecalcStyleDuration - a.LayoutDuration) / wall : 0,
    messages: msgs1 - msgs0,
    seconds: wall,
  };
}

// Counts the WebSocket messages a page receives (installed before the app's own code runs):
// those of a socket on the page, and those that the app's socket worker reports having merged.
export const countWsMessages = () => {
  window.__tvqWsMessages = 0;
  const NativeSocket = window.WebSocket;
  window.WebSocket = class extends NativeSocket {
    constructor(...a) {
      super(...a);
      this.addEventListener('message', () => window.__tvqWsMessages++);
    }
  };
  const NativeWorker = window.Worker;
  window.Worker = class extends NativeWorker {
    constructor(...a) {
      super(...a);
      this.addEventListener('message', (e) => {
        const m = e.data;
        if (m?.t === 'text') window.__tvqWsMessages++;
        else if (m?.t === 'updates') for (const [, n] of m.counts) window.__tvqWsMessages += n;
      });
    }
  };
};
