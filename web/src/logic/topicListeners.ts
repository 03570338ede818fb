// Who listens to which topics of the live state. A view reads the state while it draws and
// subscribes only after the browser painted; a change told in between would never reach it and
// the view would show the old state until the next change (a connection shown "connecting"
// although it is open). So a subscriber hands over the mark it saw while drawing and hears at
// once of a change of its topics it missed.
export class TopicListeners<T extends string> {
  private listeners = new Map<() => void, Set<T>>();
  // Per topic: the mark of the last change told.
  private toldAt = new Map<T, number>();
  private told = 0;

  // The mark of the changes told so far; take it while drawing.
  mark(): number {
    return this.told;
  }

  subscribe(f: () => void, topics: T[], seen = this.told): () => void {
    const wanted = new Set(topics);
    this.listeners.set(f, wanted);
    if (topics.some((t) => (this.toldAt.get(t) ?? 0) > seen)) f();
    return () => this.listeners.delete(f);
  }

  // Tells each listener once about the changed topics it wants.
  tell(changed: Set<T>): void {
    if (changed.size === 0) return;
    this.told++;
    for (const t of changed) this.toldAt.set(t, this.told);
    for (const [f, topics] of [...this.listeners]) {
      for (const t of changed) {
        if (topics.has(t)) {
          f();
          break;
        }
      }
    }
  }
}
