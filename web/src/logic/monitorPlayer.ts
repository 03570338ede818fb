// Plays a received monitor stream in an audio element and keeps it playing. A play() the browser
// refuses is reported with its reason and asked again; an element whose playing time stands still
// after it began (an audio output that did not open in time on a busy machine) is attached afresh,
// which opens a new output. A play() still under way is never interrupted: on a busy machine it
// may take many seconds, and attaching again would only start the wait over.

export interface PlayerElement {
  srcObject: MediaProvider | null;
  readonly paused: boolean;
  readonly currentTime: number;
  play(): Promise<void>;
}

export type PlayerState = 'starting' | 'playing' | 'refused';

export interface PlayerReport {
  state: PlayerState;
  reason: string | null; // the browser's words when it refused
  attached: number; // how often the stream was attached, 1 for a session that played at once
}

export interface PlayerClock {
  every(ms: number, fn: () => void): () => void; // gives the function that stops it
}

export const PLAYER_CHECK_MS = 3000;

const browserClock: PlayerClock = {
  every(ms, fn) {
    const t = setInterval(fn, ms);
    return () => clearInterval(t);
  },
};

function reasonOf(e: unknown): string {
  if (e instanceof Error) return e.name && e.name !== 'Error' ? `${e.name}: ${e.message}` : e.message;
  return String(e);
}

export class MonitorPlayer {
  private state: PlayerState = 'starting';
  private attached = 0;
  private pending = false;
  private lastTime = -1;
  private ended = false;
  private stopTimer: (() => void) | null = null;

  constructor(
    private el: PlayerElement,
    private stream: MediaStream,
    private report: (r: PlayerReport) => void,
    private clock: PlayerClock = browserClock,
  ) {}

  start(): void {
    this.attach();
    this.stopTimer = this.clock.every(PLAYER_CHECK_MS, () => this.check());
  }

  stop(): void {
    this.ended = true;
    this.stopTimer?.();
    this.stopTimer = null;
    this.el.srcObject = null;
  }

  private tell(state: PlayerState, reason: string | null): void {
    this.state = state;
    this.report({ state, reason, attached: this.attached });
  }

  private attach(): void {
    this.attached++;
    const round = this.attached;
    this.el.srcObject = null;
    this.el.srcObject = this.stream;
    this.lastTime = -1;
    this.pending = true;
    let answer: Promise<void>;
    try {
      answer = Promise.resolve(this.el.play());
    } catch (e) {
      answer = Promise.reject(e);
    }
    answer.then(
      () => {
        if (this.ended || round !== this.attached) return;
        this.pending = false;
        this.tell('playing', null);
      },
      (e) => {
        if (this.ended || round !== this.attached) return;
        this.pending = false;
        this.tell('refused', reasonOf(e));
      },
    );
  }

  private check(): void {
    if (this.ended || this.pending) return;
    if (this.state === 'refused') {
      this.attach();
      return;
    }
    const t = this.el.currentTime;
    const standing = this.el.paused || t === this.lastTime;
    this.lastTime = t;
    if (standing) this.attach();
  }
}
