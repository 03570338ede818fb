import { describe, expect, it } from 'vitest';
import { naturalOrder, orderLikeScreen, type GroupRow } from '../../src/logic/groupRows';

const row = (rxDevice: string, rxChannel: string): GroupRow => ({ rxDevice, rxChannel, txDevice: 'Desk', txChannel: 'out' });
const names = (rows: GroupRow[]) => rows.map((r) => `${r.rxDevice}:${r.rxChannel}`).join(' ');

describe('routing group rows in the table', () => {
  it('come in natural order: numbers by value, device first', () => {
    const stored = ['in1', 'in10', 'in11', 'in2', 'in3'].map((c) => row('Box', c));
    expect(names(naturalOrder([row('box2', 'in1'), ...stored, row('Box10', 'in1'), row('Box2', 'in1')]))).toBe(
      'Box:in1 Box:in2 Box:in3 Box:in10 Box:in11 box2:in1 Box2:in1 Box10:in1',
    );
  });
  it('keep their place on screen after a save; rows new to the table go where natural order puts them', () => {
    // in0 was typed last and stays last; in5 and in12 came from another user's save.
    const screen = [row('Box', 'in1'), row('Box', 'in2'), row('Box', 'in10'), row('Box', 'in0')];
    const stored = [row('Box', 'in0'), row('Box', 'in1'), row('Box', 'in10'), row('Box', 'in12'), row('Box', 'in2'), row('Box', 'in5')];
    expect(names(orderLikeScreen(stored, screen))).toBe('Box:in1 Box:in2 Box:in5 Box:in10 Box:in0 Box:in12');
  });
  it('drop rows no longer stored and keep the rest in place', () => {
    const screen = [row('Box', 'in3'), row('Box', 'in1'), row('Box', 'in2')];
    expect(names(orderLikeScreen([row('Box', 'in1'), row('Box', 'in3')], screen))).toBe('Box:in3 Box:in1');
  });
  it('with nothing on screen are in natural order', () => {
    expect(names(orderLikeScreen([row('Box', 'in10'), row('Box', 'in9')], []))).toBe('Box:in9 Box:in10');
  });
});
