import { describe, expect, it } from 'vitest';
import { TopicListeners } from '../../src/logic/topicListeners';

type Topic = 'conn' | 'points';

describe('listeners of live topics', () => {
  it('tells each listener once per change of a topic it wants', () => {
    const l = new TopicListeners<Topic>();
    const heard: string[] = [];
    l.subscribe(() => heard.push('conn'), ['conn']);
    l.subscribe(() => heard.push('both'), ['conn', 'points']);
    l.tell(new Set<Topic>(['conn', 'points']));
    l.tell(new Set<Topic>(['points']));
    expect(heard).toEqual(['conn', 'both', 'both']);
  });

  // A view draws with the state of one moment and subscribes after the browser painted.
  it.each<[string, Topic[], Topic[], number]>([
    ['a change of its topic in between is told at once', ['conn'], ['conn'], 1],
    ['a change of another topic is not', ['conn'], ['points'], 0],
    ['nothing in between, nothing told', ['conn'], [], 0],
  ])('%s', (_what, wanted, changedBetween, calls) => {
    const l = new TopicListeners<Topic>();
    l.tell(new Set<Topic>(['conn'])); // before the view drew: it saw this one
    const seen = l.mark();
    l.tell(new Set<Topic>(changedBetween));
    let heard = 0;
    l.subscribe(() => heard++, wanted, seen);
    expect(heard).toBe(calls);
    l.tell(new Set<Topic>(['conn']));
    expect(heard).toBe(calls + (wanted.includes('conn') ? 1 : 0));
  });

  it('hears nothing after unsubscribing', () => {
    const l = new TopicListeners<Topic>();
    let heard = 0;
    const off = l.subscribe(() => heard++, ['conn']);
    off();
    l.tell(new Set<Topic>(['conn']));
    expect(heard).toBe(0);
  });
});
