// Live connection to /ws: reconnects on its own, takes the snapshots as the full state after
// every (re)connect and patches that state with the broadcasts in between.
import { PointTable, type DataPoint } from './logic/datapoints';

export type ConnState = 'connecting' | 'open' | 'closed';

export interface NodeInfo {
  id: string;
  name: string;
  type: string;
  displayName: string;
  ip: string;
  port: number;
  state: string;
  transport: string;
  direction: string;
  options?: unknown;
}

type Listener = () => void;

class LiveState {
  conn: ConnState = 'closed';
  points = new PointTable();
  nodeStates = new Map<string, string>();
  nodeStateVersion = 0;
  syslog: unknown[] = [];
  private listeners = new Set<Listener>();
  private ws: WebSocket | null = null;
  private retryMs = 500;
  private retryTimer: number | undefined;
  private pingTimer: number | undefined;
  private reloadTimer: number | undefined;
  private stopped = true;
  private lastStoreUpdate = 0;
  get started(): boolean {
    return !this.stopped;
  }
  // Called when something arrived that the snapshot cannot explain (a new node or entry).
  onNodesChanged: (() => void) | null = null;

  subscribe(f: Listener): () => void {
    this.listeners.add(f);
    return () => this.listeners.delete(f);
  }

  private emit(): void {
    this.listeners.forEach((f) => f());
  }

  start(): void {
    if (!this.stopped) return;
    this.stopped = false;
    this.open();
  }

  stop(): void {
    this.stopped = true;
    window.clearTimeout(this.retryTimer);
    window.clearInterval(this.pingTimer);
    this.ws?.close();
    this.ws = null;
    this.setConn('closed');
  }

  private setConn(c: ConnState): void {
    if (this.conn !== c) {
      this.conn = c;
      this.emit();
    }
  }

  private open(): void {
    const proto = location.protocol === 'https:' ? 'wss:' : 'ws:';
    let ws: WebSocket;
    try {
      ws = new WebSocket(`${proto}//${location.host}/ws`);
    } catch {
      this.scheduleRetry();
      return;
    }
    this.ws = ws;
    this.setConn('connecting');
    ws.onopen = () => {
      performance.mark('tvq-ws-open');
      this.retryMs = 500;
      this.setConn('open');
      window.clearInterval(this.pingTimer);
      this.pingTimer = window.setInterval(() => this.send({ type: 'tolvareen.ping' }), 25000);
    };
    ws.onmessage = (ev) => {
      if (typeof ev.data !== 'string') return;
      let msg: any;
      try {
        msg = JSON.parse(ev.data);
      } catch {
        return;
      }
      if (msg && typeof msg === 'object') this.handle(msg);
    };
    ws.onclose = () => {
      if (this.ws === ws) this.ws = null;
      window.clearInterval(this.pingTimer);
      this.setConn('closed');
      this.scheduleRetry();
    };
    ws.onerror = () => {
      /* onclose follows */
    };
  }

  private scheduleRetry(): void {
    if (this.stopped) return;
    window.clearTimeout(this.retryTimer);
    this.retryTimer = window.setTimeout(() => this.open(), this.retryMs);
    this.retryMs = Math.min(this.retryMs * 2, 10000);
  }

  send(obj: unknown): void {
    if (this.ws && this.ws.readyState === WebSocket.OPEN) this.ws.send(JSON.stringify(obj));
  }

  handle(msg: { type?: string; payload?: any }): void {
    switch (msg.type) {
      case 'tolvareen.store.snapshot':
        performance.mark('tvq-snapshot');
        this.points.load(msg.payload);
        // A reconnect may have missed node changes as well.
        this.onNodesChanged?.();
        this.emit();
        break;
      case 'tolvareen.store.update':
        this.lastStoreUpdate = Date.now();
        if (!this.points.update(msg.payload as DataPoint)) this.reloadPointsSoon();
        this.emit();
        break;
      case 'tolvareen.node.state': {
        const p = msg.payload || {};
        if (typeof p.id === 'string') {
          const known = this.nodeStates.has(p.id);
          this.nodeStates.set(p.id, String(p.state));
          this.nodeStateVersion++;
          if (!known) this.onNodesChanged?.();
          this.emit();
        }
        break;
      }
      case 'tolvareen.syslog.snapshot':
        this.syslog = Array.isArray(msg.payload?.entries) ? msg.payload.entries : [];
        this.emit();
        break;
      case 'tolvareen.syslog.entry':
        this.syslog = [msg.payload, ...this.syslog].slice(0, 2000);
        this.emit();
        break;
      default:
        break;
    }
  }

  setNodes(nodes: NodeInfo[]): void {
    for (const n of nodes) this.nodeStates.set(n.id, n.state);
    this.nodeStateVersion++;
    this.emit();
  }

  // After a change made from this browser: if the service has not pushed the changed entry
  // shortly after, fetch the store, so the screen never shows a stale value.
  expectStoreUpdate(): void {
    const since = Date.now();
    window.setTimeout(() => {
      if (this.lastStoreUpdate < since) this.reloadPointsSoon();
    }, 700);
  }

  // New entries are not announced with their kind: fetch the whole store, at most every 300 ms.
  reloadPointsSoon(): void {
    if (this.reloadTimer !== undefined) return;
    this.reloadTimer = window.setTimeout(async () => {
      this.reloadTimer = undefined;
      try {
        const res = await fetch('/api/store', { credentials: 'same-origin' });
        if (res.ok) {
          this.points.load(await res.json());
          this.emit();
        }
      } catch {
        /* the next snapshot resyncs */
      }
    }, 300);
  }
}

export const live = new LiveState();
