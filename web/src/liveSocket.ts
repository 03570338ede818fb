// Opens the live WebSocket: inside a worker where the browser allows it (store updates then
// arrive merged, about once a frame), else on the page itself.
import LiveSocketWorker from './liveSocket.worker?worker&inline';
import type { StorePart } from './logic/snapshotParts';
import { loginEndedWhy, probeRefusedSocket } from './logic/socketRefusal';

export interface SocketHandlers {
  onOpen(): void;
  // `reason`: why the service refused a connection that never opened, when it said so.
  // `loginEnded`: set when the service closed or refused it because the login ended (why, maybe
  // empty): trying again is of no use until the user logs in.
  onClose(reason?: string, loginEnded?: string): void;
  onText(text: string): void; // one message as the service sent it
  onUpdates(texts: string[], counts: [string, number][]): void; // merged store updates
  // The store snapshot in parts (from the worker): begin, the entries of a kind, end.
  onStorePart(part: StorePart): void;
}


export interface SocketLink {
  send(text: string): void;
  close(): void;
  // The merged updates handed over so far are applied: the next batch may come.
  applied(): void;
  // Fetches the store off the page's thread, handed over like the snapshot (onStorePart);
  // false where that is not possible and the caller fetches it itself.
  fetchStore(url: string): boolean;
}

let worker: Worker | null | undefined;
let nextId = 0;
const handlersById = new Map<number, SocketHandlers>();

function sharedWorker(): Worker | null {
  if (worker !== undefined) return worker;
  try {
    worker = new LiveSocketWorker();
    worker.onmessage = (e: MessageEvent) => {
      const m = e.data;
      const h = handlersById.get(m?.id);
      if (!h) return;
      if (m.t === 'updates') h.onUpdates(m.texts, m.counts);
      else if (m.t === 'text') h.onText(m.text);
      else if (m.t === 'store-begin' || m.t === 'store-part' || m.t === 'store-end') h.onStorePart(m);
      else if (m.t === 'open') h.onOpen();
      else if (m.t === 'close') {
        handlersById.delete(m.id);
        h.onClose(typeof m.reason === 'string' ? m.reason : '', typeof m.loginEnded === 'string' ? m.loginEnded : undefined);
      }
    };
  } catch {
    worker = null;
  }
  return worker;
}

export function openSocket(url: string, h: SocketHandlers): SocketLink {
  const w = typeof Worker !== 'undefined' ? sharedWorker() : null;
  if (w) {
    const id = ++nextId;
    handlersById.clear();
    handlersById.set(id, h);
    w.postMessage({ t: 'open', url, id });
    return {
      send: (text) => w.postMessage({ t: 'send', text }),
      applied: () => handlersById.has(id) && w.postMessage({ t: 'applied' }),
      fetchStore: (storeUrl) => {
        if (!handlersById.has(id)) return false;
        w.postMessage({ t: 'fetch-store', url: storeUrl });
        return true;
      },
      close: () => {
        if (!handlersById.has(id)) return;
        w.postMessage({ t: 'close' });
        handlersById.delete(id);
        h.onClose();
      },
    };
  }
  const ws = new WebSocket(url);
  let opened = false;
  ws.onopen = () => {
    opened = true;
    h.onOpen();
  };
  ws.onclose = (ev) => {
    if (opened) h.onClose('', loginEndedWhy(ev.code, ev.reason) ?? undefined);
    else void probeRefusedSocket(url).then((p) => h.onClose(p.reason, p.loginRequired ? (p.why ?? '') : undefined));
  };
  ws.onerror = () => {
    /* onclose follows */
  };
  ws.onmessage = (ev) => {
    if (typeof ev.data === 'string') h.onText(ev.data);
  };
  return { send: (text) => ws.readyState === WebSocket.OPEN && ws.send(text), close: () => ws.close(), applied: () => undefined, fetchStore: () => false };
}
