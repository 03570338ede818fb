// Store updates waiting for the next frame: the latest per entry, the rest dropped unread.
//
// The service writes JSON members in ascending order of their names, so a store update reads
// {"payload":{"active":..,"code":"..","destination":"..","id":"<uuid>",...},"type":"tolvareen.store.update"}
// and the entry's id can be found without parsing: the texts before it are JSON strings, in
// which a quote is always escaped. A message of any other shape is left to the caller.
import type { DataPoint } from './datapoints';

const HEAD = '{"payload":{';
const TAIL = '},"type":"tolvareen.store.update"}';
const ID_KEY = '"id":"';

// The entry id of a store update text, or null when the text does not have that shape.
export function storeUpdateId(text: string): string | null {
  if (!text.startsWith(HEAD) || !text.endsWith(TAIL)) return null;
  const at = text.indexOf(ID_KEY, HEAD.length - 1);
  if (at < 0) return null;
  const before = text.charCodeAt(at - 1);
  if (before !== 0x2c /* , */ && before !== 0x7b /* { */) return null;
  const start = at + ID_KEY.length;
  const end = text.indexOf('"', start);
  if (end <= start || end - start > 64) return null;
  const id = text.slice(start, end);
  return id.includes('\\') ? null : id;
}

export class UpdateBatch {
  private raw = new Map<string, string>();
  private parsed = new Map<string, DataPoint>();
  // Updates received per entry since the page loaded, merged ones included.
  private counts = new Map<string, number>();

  count(id: string): number {
    return this.counts.get(id) ?? 0;
  }

  // Takes a message text if it is a store update; false leaves it to the caller.
  offer(text: string): boolean {
    const id = storeUpdateId(text);
    if (id === null) return false;
    this.parsed.delete(id);
    this.raw.set(id, text);
    this.counts.set(id, this.count(id) + 1);
    return true;
  }

  // Updates merged elsewhere (the live socket's worker): the latest text per entry and how
  // many updates each stands for.
  offerMerged(texts: string[], counts: [string, number][]): void {
    for (const text of texts) {
      const id = storeUpdateId(text);
      if (id === null) continue;
      this.parsed.delete(id);
      this.raw.set(id, text);
    }
    for (const [id, n] of counts) this.counts.set(id, this.count(id) + n);
  }

  put(p: DataPoint): void {
    if (!p || typeof p.id !== 'string') return;
    this.raw.delete(p.id);
    this.parsed.set(p.id, p);
    this.counts.set(p.id, this.count(p.id) + 1);
  }

  get size(): number {
    return this.raw.size + this.parsed.size;
  }

  // The queued entries, parsed; the batch is empty afterwards. Unparsable texts are dropped.
  take(): DataPoint[] {
    const out: DataPoint[] = [...this.parsed.values()];
    for (const text of this.raw.values()) {
      try {
        const msg = JSON.parse(text);
        const p = msg?.payload;
        if (p && typeof p === 'object' && typeof p.id === 'string') out.push(p as DataPoint);
      } catch {
        /* a broken message changes nothing */
      }
    }
    this.raw.clear();
    this.parsed.clear();
    return out;
  }
}
