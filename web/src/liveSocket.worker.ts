/// <reference lib="webworker" />
// The live WebSocket, read off the page's main thread. A busy service sends thousands of store
// updates a second, and every message costs the thread that receives it; here they are
// merged (the latest per entry, with how many there were) and handed to the page in one
// message about every frame, the next one only after the page applied the last. Every other
// message passes at once, after the updates before it, so the order of snapshots and updates
// stays as the service sent it. The store snapshot is parsed here and handed over in parts.
import { storeUpdateId } from './logic/updateBatch';
import { oneAtATime } from './logic/oneAtATime';
import { storeParts, storeSnapshotParts } from './logic/snapshotParts';
import { loginEndedWhy, probeRefusedSocket } from './logic/socketRefusal';

declare const self: DedicatedWorkerGlobalScope;

const FLUSH_MS = 16;
let ws: WebSocket | null = null;
let socketId = 0;
let texts = new Map<string, string>();
let counts = new Map<string, number>();
let timer: ReturnType<typeof setTimeout> | undefined;
// A batch the page has not applied yet: the next one waits (and keeps merging) until the page
// says it drew the last, so a page short of CPU gets fewer, larger batches instead of a queue.
let unapplied = false;

function flush(): void {
  if (timer !== undefined) clearTimeout(timer);
  timer = undefined;
  if (texts.size === 0) return;
  self.postMessage({ t: 'updates', id: socketId, texts: [...texts.values()], counts: [...counts] });
  texts = new Map();
  counts = new Map();
  unapplied = true;
}

function scheduleFlush(): void {
  if (timer === undefined && !unapplied) timer = setTimeout(flush, FLUSH_MS);
}

function applied(): void {
  unapplied = false;
  if (texts.size > 0) scheduleFlush();
}

// Parts of SNAPSHOT_PART entries: each is its own short task on the page.
const SNAPSHOT_PART = 250;

function open(url: string, id: number): void {
  close();
  socketId = id;
  const s = new WebSocket(url);
  ws = s;
  let opened = false;
  s.onopen = () => {
    opened = true;
    self.postMessage({ t: 'open', id });
  };
  s.onclose = (ev) => {
    if (ws === s) {
      flush();
      ws = null;
    }
    // loginEnded: why the login ended (a text, maybe empty), or null when it did not.
    if (opened) self.postMessage({ t: 'close', id, reason: '', loginEnded: loginEndedWhy(ev.code, ev.reason) });
    else
      void probeRefusedSocket(url).then((p) =>
        self.postMessage({ t: 'close', id, reason: p.reason, loginEnded: p.loginRequired ? (p.why ?? '') : null }),
      );
  };
  s.onmessage = (ev) => {
    if (ws !== s || typeof ev.data !== 'string') return;
    const entry = storeUpdateId(ev.data);
    if (entry !== null) {
      texts.delete(entry);
      texts.set(entry, ev.data);
      counts.set(entry, (counts.get(entry) ?? 0) + 1);
      scheduleFlush();
      return;
    }
    flush();
    const parts = storeSnapshotParts(ev.data, SNAPSHOT_PART);
    if (parts) for (const part of parts) self.postMessage({ ...part, id });
    else self.postMessage({ t: 'text', id, text: ev.data });
  };
}

// GET /api/store (the page asks when entries came or went), parsed here and handed over in parts
// as the snapshot is. A failed fetch changes nothing; the next snapshot brings the store anyway.
// One fetch at a time: a slow service asked again while it still answers gets one more fetch
// after it, never a pile of the same megabytes.
let storeUrl = '';
const fetchStore = oneAtATime(async () => {
  const id = socketId;
  const res = await fetch(storeUrl, { credentials: 'same-origin' });
  if (!res.ok) return;
  const store = await res.json();
  if (!store || typeof store !== 'object' || id !== socketId) return;
  for (const part of storeParts(store, SNAPSHOT_PART, true)) self.postMessage({ ...part, id });
});

function close(): void {
  unapplied = false;
  texts = new Map();
  counts = new Map();
  if (timer !== undefined) clearTimeout(timer);
  timer = undefined;
  const s = ws;
  ws = null;
  s?.close();
}

self.onmessage = (e: MessageEvent) => {
  const m = e.data;
  if (!m || typeof m !== 'object') return;
  if (m.t === 'open' && typeof m.url === 'string') open(m.url, Number(m.id));
  else if (m.t === 'send' && typeof m.text === 'string' && ws?.readyState === WebSocket.OPEN) ws.send(m.text);
  else if (m.t === 'close') close();
  else if (m.t === 'applied') applied();
  else if (m.t === 'fetch-store' && typeof m.url === 'string') {
    storeUrl = m.url;
    void fetchStore();
  }
};
