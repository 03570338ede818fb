import { describe, expect, it } from 'vitest';
import { NodeStateBook } from '../../src/logic/nodeStates';

describe('node states from the live feed and the fetched list', () => {
  it.each([
    // A node added and failed while the list was on its way: the list still says what it was
    // before the connect, and no second message comes while the node stays failed.
    ['a message after the list was asked for outranks it', true, 'failed'],
    ['a message before the list was asked for gives way to it', false, 'disconnected'],
  ])('%s', (_what, messageAfterAsking, shown) => {
    const book = new NodeStateBook();
    let mark = book.mark();
    if (messageAfterAsking) book.fromMessage('n1', 'failed');
    else {
      book.fromMessage('n1', 'failed');
      mark = book.mark();
    }
    book.fromList([{ id: 'n1', state: 'disconnected' }], mark);
    expect(book.states.get('n1')).toBe(shown);
  });

  it('the next list, asked for after the message, sets the state again', () => {
    const book = new NodeStateBook();
    const first = book.mark();
    book.fromMessage('n1', 'connecting');
    book.fromList([{ id: 'n1', state: 'disconnected' }], first);
    expect(book.states.get('n1')).toBe('connecting');
    book.fromList([{ id: 'n1', state: 'failed' }], book.mark());
    expect(book.states.get('n1')).toBe('failed');
  });

  it('tells whether a message is about a node it knew', () => {
    const book = new NodeStateBook();
    book.fromList([{ id: 'a', state: 'connected' }], book.mark());
    expect(book.fromMessage('a', 'failed')).toBe(true);
    expect(book.fromMessage('b', 'connecting')).toBe(false);
    expect(book.fromMessage('b', 'failed')).toBe(true);
  });

  it('a list without a mark counts as asked for now', () => {
    const book = new NodeStateBook();
    book.fromMessage('n1', 'failed');
    book.fromList([{ id: 'n1', state: 'connected' }]);
    expect(book.states.get('n1')).toBe('connected');
  });

  it('remembers which nodes it saw connected, from either source', () => {
    const book = new NodeStateBook();
    book.fromMessage('a', 'failed');
    book.fromList([{ id: 'b', state: 'connected' }]);
    expect(book.seenConnected('a')).toBe(false);
    expect(book.seenConnected('b')).toBe(true);
    book.fromMessage('a', 'connected');
    book.fromMessage('a', 'failed');
    expect(book.seenConnected('a')).toBe(true);
  });
});
