// Saves made in this browser's other tabs and windows: the same login, so a record one of them
// saved is not "someone else's". Every write the service answers with a "version" is told to the
// other tabs; a version one of them made is known here by that.
const CHANNEL = 'tvq-own-saves';
// Versions are digests; a few hundred are plenty for any question still open.
const KEPT = 500;

const otherTabs = new Set<string>();
let channel: BroadcastChannel | null = null;

function open(): BroadcastChannel | null {
  if (channel || typeof BroadcastChannel === 'undefined') return channel;
  try {
    channel = new BroadcastChannel(CHANNEL);
    channel.onmessage = (e: MessageEvent) => {
      const v = (e.data as { version?: unknown } | null)?.version;
      if (typeof v !== 'string' || !v) return;
      otherTabs.add(v);
      if (otherTabs.size > KEPT) otherTabs.delete(otherTabs.values().next().value as string);
    };
  } catch {
    channel = null;
  }
  return channel;
}

// Called with the reply of every write this tab made.
export function toldOwnSave(reply: unknown): void {
  const v = reply && typeof reply === 'object' ? (reply as { version?: unknown }).version : undefined;
  if (typeof v === 'string' && v) open()?.postMessage({ version: v });
}

// Whether the record as stored now (its version) was saved in another tab of this browser.
export function savedInAnotherTab(version: string | undefined): boolean {
  open();
  return version !== undefined && otherTabs.has(version);
}

// Listens from the start, so a save another tab makes before a question opens is known.
export function listenForOwnSaves(): void {
  open();
}
