// Node states from two sources: the live feed's state messages and the node list fetched over
// REST. A list tells the states of the moment the service answered; a state message that came
// in after the list was asked for may be newer than that, and the service sends no second one
// while the state stays. So such a message outranks the list; an older one gives way to it.
export class NodeStateBook {
  readonly states = new Map<string, string>();
  // Nodes this window has seen connected: a failed node not among them has not connected yet
  // as far as the window knows.
  private connectedOnce = new Set<string>();
  private received = 0;
  // The number of the latest state message per node, while a list asked for before it may come.
  private lastMessage = new Map<string, number>();

  // A state message of the live feed; true when the node was known already.
  fromMessage(id: string, state: string): boolean {
    const known = this.states.has(id);
    this.set(id, state);
    this.lastMessage.set(id, ++this.received);
    return known;
  }

  // Taken when a list is asked for; handed to fromList with its answer.
  mark(): number {
    return this.received;
  }

  fromList(nodes: { id: string; state: string }[], mark: number = this.received): void {
    for (const n of nodes) if ((this.lastMessage.get(n.id) ?? 0) <= mark) this.set(n.id, n.state);
    // Lists come one after another, so a later one is asked for after this mark.
    for (const [id, seen] of this.lastMessage) if (seen <= mark) this.lastMessage.delete(id);
  }

  seenConnected(id: string): boolean {
    return this.connectedOnce.has(id);
  }

  private set(id: string, state: string): void {
    this.states.set(id, state);
    if (state === 'connected') this.connectedOnce.add(id);
  }
}
