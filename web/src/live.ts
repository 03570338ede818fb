// Live connection to /ws: reconnects on its own, takes the snapshots as the full state after
// every (re)connect and patches that state with the broadcasts in between.
//
// A busy service pushes thousands of store updates a second. They are collected as they come
// (the latest per entry) and applied once per animation frame; screens subscribe to the topics
// they show, so a screen without data points does no work for them at all.
import { PointTable, type DataPoint } from './logic/datapoints';
import { UpdateBatch } from './logic/updateBatch';
import { openSocket, type SocketLink } from './liveSocket';
import { FiringClock, LogFeedState } from './logic/outcomes';
import { NodeStateBook } from './logic/nodeStates';
import { TopicListeners } from './logic/topicListeners';
import { RetryPause } from './logic/socketRefusal';
import { oneAtATime } from './logic/oneAtATime';

// 'ended': the service closed the connection because this browser's login ended.
export type ConnState = 'connecting' | 'open' | 'closed' | 'ended';
export type Topic = 'conn' | 'points' | 'nodes' | 'syslog' | 'log';
const ALL_TOPICS: Topic[] = ['conn', 'points', 'nodes', 'syslog', 'log'];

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
  hasPassword?: boolean; // a password or token is stored (the service never sends which)
  version?: string; // changes with every save of the node, its stored credential included
}

type Listener = () => void;

class LiveState {
  conn: ConnState = 'closed';
  // Why the service refused the live connection, when it said so; empty otherwise.
  connReason = '';
  points = new PointTable();
  private stateBook = new NodeStateBook();
  nodeStates: ReadonlyMap<string, string> = this.stateBook.states;
  nodeStateVersion = 0;
  // The node list as last fetched from /api/nodes, shared by every screen that names nodes.
  nodes: NodeInfo[] = [];
  nodeNames = new Map<string, string>();
  syslog: unknown[] = [];
  // Rule and node failures and other warnings of the service log, as its live feed tells them.
  log = new LogFeedState();
  // When each rule's latest firing arrived, while its failure may still be on its way.
  private firings = new FiringClock();
  private firingTimer: number | undefined;
  private listeners = new TopicListeners<Topic>();
  private typeHandlers = new Map<string, Set<(msg: any) => void>>();
  private openHandlers = new Set<() => void>();
  private changed = new Set<Topic>();
  private frame: number | undefined;
  private frameTimer: number | undefined;
  private batch = new UpdateBatch();
  private batchUnapplied = false;
  private ws: SocketLink | null = null;
  private retry = new RetryPause();
  private retryTimer: number | undefined;
  private pingTimer: number | undefined;
  private reloadTimer: number | undefined;
  private nodesLoading: Promise<NodeInfo[]> | null = null;
  private nodesQueued: Promise<NodeInfo[]> | null = null;
  private stopped = true;
  private lastStoreUpdate = 0;
  get started(): boolean {
    return !this.stopped;
  }
  // Called when the service ends the live connection because the login ended (logged out
  // elsewhere, the password changed or cleared, the service restarted), with why.
  onLoginEnded: ((why: string) => void) | null = null;
  // Called when something arrived that the snapshot cannot explain (a new node or entry).
  onNodesChanged: (() => void) | null = null;

  // Messages of one type for a view that handles them itself; returns the unsubscribe.
  onType(type: string, f: (msg: any) => void): () => void {
    let set = this.typeHandlers.get(type);
    if (!set) this.typeHandlers.set(type, (set = new Set()));
    set.add(f);
    return () => set!.delete(f);
  }

  // Called after every (re)connect, for subscriptions the service must hear again.
  onOpen(f: () => void): () => void {
    this.openHandlers.add(f);
    return () => this.openHandlers.delete(f);
  }

  // `seen`: the changeMark() the caller drew with; a change of its topics since is told at once.
  subscribe(f: Listener, topics: Topic[] = ALL_TOPICS, seen?: number): () => void {
    return this.listeners.subscribe(f, topics, seen);
  }

  changeMark(): number {
    return this.listeners.mark();
  }

  // Marks a topic changed; listeners hear of it once, with the next frame.
  private touch(topic: Topic): void {
    this.changed.add(topic);
    this.scheduleFrame();
  }

  private scheduleFrame(): void {
    if (this.frame !== undefined || this.frameTimer !== undefined) return;
    // A hidden tab gets no animation frames; it still keeps its state current, just slower.
    if (typeof document !== 'undefined' && document.hidden) this.frameTimer = window.setTimeout(() => this.flush(), 250);
    else this.frame = requestAnimationFrame(() => this.flush());
  }

  // Applies the collected updates and tells each listener once about the topics it wants.
  flush(): void {
    if (this.frame !== undefined) cancelAnimationFrame(this.frame);
    window.clearTimeout(this.frameTimer);
    this.frame = undefined;
    this.frameTimer = undefined;
    const updates = this.batch.take();
    if (updates.length) {
      let unknown = false;
      const now = Date.now();
      for (const p of updates) {
        const before = this.points.get('rule', p.id);
        if (!this.points.update(p)) unknown = true;
        else if (before && before.url === p.url && before.lastFired !== p.lastFired) this.firings.note(p.id, p.lastFired, now);
      }
      this.settleFirings();
      if (unknown) this.reloadPointsSoon();
      this.changed.add('points');
    }
    this.tellApplied();
    if (this.changed.size === 0) return;
    const changed = this.changed;
    this.changed = new Set();
    this.listeners.tell(changed);
  }

  // Redraws the rules once their latest firings have settled.
  private settleFirings(): void {
    if (this.firingTimer !== undefined || this.firings.size === 0) return;
    const wait = this.firings.sweep(Date.now());
    if (wait === 0) return;
    this.firingTimer = window.setTimeout(() => {
      this.firingTimer = undefined;
      this.touch('points');
      this.settleFirings();
    }, wait + 20);
  }

  // Whether the firing of a rule stamped `lastFired` is so recent that its failure may still come.
  // Whether this window has seen the node connected (a failed node it has not is not connected yet).
  nodeSeenConnected(id: string): boolean {
    return this.stateBook.seenConnected(id);
  }

  firingPending(id: string, lastFired: unknown): boolean {
    return this.firings.pending(id, lastFired, Date.now());
  }

  // The worker hands over its next batch of merged updates only once the last one is applied,
  // so a page short of CPU gets fewer, larger batches instead of a growing queue.
  private tellApplied(): void {
    if (!this.batchUnapplied) return;
    this.batchUnapplied = false;
    this.ws?.applied();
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
    const link = this.ws;
    this.ws = null;
    link?.close();
    this.setConn('closed');
  }

  private setConn(c: ConnState): void {
    if (this.conn !== c) {
      this.conn = c;
      this.touch('conn');
    }
  }

  private open(): void {
    const proto = location.protocol === 'https:' ? 'wss:' : 'ws:';
    let link: SocketLink;
    // Marks of the socket's life, for the browser tests to tell why it is not open.
    performance.mark('tvq-ws-connect');
    // A refused browser keeps saying so while it tries again, instead of flashing "Connecting".
    if (!this.connReason) this.setConn('connecting');
    let opened = false;
    try {
      link = openSocket(`${proto}//${location.host}/ws`, {
        onOpen: () => {
          performance.mark('tvq-ws-open');
          opened = true;
          this.retry.opened(Date.now());
          this.connReason = '';
          this.setConn('open');
          window.clearInterval(this.pingTimer);
          this.pingTimer = window.setInterval(() => this.send({ type: 'tolvareen.ping' }), 25000);
          this.openHandlers.forEach((f) => f());
        },
        onClose: (reason, loginEnded) => {
          performance.mark('tvq-ws-close');
          if (this.ws === link) this.ws = null;
          else if (this.ws) return;
          window.clearInterval(this.pingTimer);
          if (loginEnded !== undefined && !this.stopped) {
            // No use trying again without a login: the app asks for one.
            this.stop();
            this.setConn('ended');
            this.onLoginEnded?.(loginEnded);
            return;
          }
          // A try that never opened and got no reason (the service had room again when asked
          // why) keeps the refusal it had: it is still refused until a connection opens.
          const now = reason || (opened ? '' : this.connReason);
          if (this.connReason !== now) {
            this.connReason = now;
            this.touch('conn');
          }
          this.setConn('closed');
          this.scheduleRetry(!!now);
        },
        onText: (text) => this.receive(text),
        onStorePart: (part) => {
          if (part.t === 'store-begin') this.points.beginLoad();
          else if (part.t === 'store-part') this.points.loadPart(part.kind, part.entries);
          else if (!this.points.endLoad()) return;
          // A fetched store: updates queued meanwhile may be newer, they stay for the frame.
          else if (part.fetched) this.touch('points');
          else this.storeLoaded();
        },
        onUpdates: (texts, counts) => {
          this.batch.offerMerged(texts, counts);
          this.batchUnapplied = true;
          this.lastStoreUpdate = Date.now();
          this.scheduleFrame();
        },
      });
    } catch {
      this.scheduleRetry(false);
      return;
    }
    this.ws = link;
  }

  private receive(text: string): void {
    // Store updates are only queued here; most of them are replaced by a newer one of the
    // same entry before the next frame and never parsed.
    if (this.batch.offer(text)) {
      this.lastStoreUpdate = Date.now();
      this.scheduleFrame();
      return;
    }
    let msg: any;
    try {
      msg = JSON.parse(text);
    } catch {
      return;
    }
    if (msg && typeof msg === 'object') this.handle(msg);
  }

  private scheduleRetry(refused: boolean): void {
    if (this.stopped) return;
    window.clearTimeout(this.retryTimer);
    const pauseMs = this.retry.closed(Date.now(), refused);
    // The pause chosen, for the browser tests to read instead of timing the tries.
    performance.mark('tvq-ws-retry', { detail: { pauseMs, refused } });
    this.retryTimer = window.setTimeout(() => this.open(), pauseMs);
  }

  // The user's "Try now" while the connection is closed: the next try starts at once; the
  // pause after it keeps growing if the service still refuses.
  retryNow(): void {
    if (this.stopped || this.ws || this.conn === 'open') return;
    window.clearTimeout(this.retryTimer);
    this.open();
  }

  send(obj: unknown): void {
    this.ws?.send(JSON.stringify(obj));
  }

  handle(msg: { type?: string; payload?: any }): void {
    switch (msg.type) {
      case 'tolvareen.store.snapshot':
        this.points.load(msg.payload);
        this.storeLoaded();
        break;
      case 'tolvareen.store.update':
        this.lastStoreUpdate = Date.now();
        if (msg.payload && typeof msg.payload === 'object') this.batch.put(msg.payload as DataPoint);
        this.scheduleFrame();
        break;
      case 'tolvareen.node.state': {
        const p = msg.payload || {};
        if (typeof p.id === 'string') {
          const known = this.stateBook.fromMessage(p.id, String(p.state));
          this.nodeStateVersion++;
          // A node that starts connecting may be one edited elsewhere (an edit replaces the node,
          // which then connects anew): its name and address are read again with the list.
          if (!known || p.state === 'connecting') {
            this.onNodesChanged?.();
            void this.loadNodes().catch(() => undefined);
          }
          this.touch('nodes');
        }
        break;
      }
      case 'tolvareen.log.snapshot':
        this.log.load(msg.payload?.entries);
        this.touch('log');
        break;
      case 'tolvareen.log.entries':
        this.log.add(msg.payload?.entries);
        this.touch('log');
        break;
      case 'tolvareen.syslog.snapshot':
        this.syslog = Array.isArray(msg.payload?.entries) ? msg.payload.entries : [];
        this.touch('syslog');
        break;
      case 'tolvareen.syslog.entry':
        this.syslog = [msg.payload, ...this.syslog].slice(0, 2000);
        this.touch('syslog');
        break;
      default:
        if (typeof msg.type === 'string') this.typeHandlers.get(msg.type)?.forEach((f) => f(msg));
        break;
    }
  }

  private storeLoaded(): void {
    performance.mark('tvq-snapshot');
    // Updates queued before the snapshot are older than it.
    this.batch.take();
    // A reconnect may have missed node changes as well.
    this.onNodesChanged?.();
    // The first screen waits for this; draw it in the same frame.
    this.touch('points');
    this.flush();
  }

  // How many live updates of an entry arrived so far (also those merged into one frame).
  updateCount(id: string): number {
    return this.batch.count(id);
  }

  // `mark`: the state book's mark when the list was asked for.
  setNodes(nodes: NodeInfo[], mark?: number): void {
    this.nodes = nodes;
    this.nodeNames = new Map(nodes.map((n) => [n.id, n.name || n.displayName || n.type]));
    this.stateBook.fromList(nodes, mark);
    this.nodeStateVersion++;
    this.touch('nodes');
  }

  // Fetches the node list; calls that overlap share one request. A call while one is on its way
  // (a node added after it left) gets one more fetch after it, shared by every such call.
  loadNodes(): Promise<NodeInfo[]> {
    if (this.nodesLoading) {
      if (!this.nodesQueued)
        this.nodesQueued = this.nodesLoading
          .catch(() => undefined)
          .then(() => {
            this.nodesQueued = null;
            return this.loadNodes();
          });
      return this.nodesQueued;
    }
    this.nodesLoading = (async () => {
      try {
        const mark = this.stateBook.mark();
        const res = await fetch('/api/nodes', { credentials: 'same-origin' });
        if (!res.ok) throw new Error(`HTTP ${res.status}`);
        const list = await res.json();
        this.setNodes(Array.isArray(list) ? list : [], mark);
        return this.nodes;
      } finally {
        this.nodesLoading = null;
      }
    })();
    return this.nodesLoading;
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
      // Some MB with 10,000 entries: parsed in the socket's worker where there is one.
      if (this.ws?.fetchStore(new URL('/api/store', location.href).href)) return;
      void this.fetchStoreHere();
    }, 300);
  }

  // The store fetched on the page itself, one fetch at a time (see oneAtATime).
  private fetchStoreHere = oneAtATime(async () => {
    try {
      const res = await fetch('/api/store', { credentials: 'same-origin' });
      if (res.ok) {
        const snap = await res.json();
        // Updates queued while the store was fetched may be newer; keep them for the frame.
        this.points.load(snap);
        this.touch('points');
      }
    } catch {
      /* the next snapshot resyncs */
    }
  });
}

export const live = new LiveState();
