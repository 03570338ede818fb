import { describe, expect, it } from 'vitest';
import { checkRows, missingFields, removedRows, rowMarks, unsavedRows, type GroupRow } from '../../src/logic/groupRows';

const row = (rxDevice: string, rxChannel: string, txDevice = '', txChannel = ''): GroupRow => ({ kind: 'dante', rxDevice, rxChannel, txDevice, txChannel });

describe('rows of a routing group in its editor', () => {
  it.each([
    ['a full row', row('Box', 'in1', 'Desk', 'out1'), []],
    ['a receive channel with no transmitter (it clears the channel)', row('Box', 'in1'), []],
    ['a blank row', row('', ' '), []],
    ['no receive channel', row('Box', '', 'Desk', 'out1'), ['rxChannel']],
    ['no receiving device', row('', 'in1', 'Desk', 'out1'), ['rxDevice']],
    ['a transmitting device without its channel', row('Box', 'in1', 'Desk', ''), ['txChannel']],
    ['a transmit channel without its device', row('Box', 'in1', '', 'out1'), ['txDevice']],
    ['only a transmitter', row('', '', 'Desk', 'out1'), ['rxDevice', 'rxChannel']],
  ])('%s lacks %j', (_what, r, missing) => expect(missingFields(r)).toEqual(missing));

  it('sorts rows into ready, blank and incomplete, by their place on screen', () => {
    const rows = [row('Box', 'in1', 'Desk', 'out1'), row('', ''), row('Box', '', 'Desk', 'out2')];
    expect(checkRows(rows)).toEqual({ ready: [rows[0]], blank: [1], incomplete: [{ index: 2, missing: ['rxChannel'] }], repeated: [] });
  });

  it('holds a receive channel a second time back, naming the row that has it, and marks it', () => {
    const rows = [row('Box', 'in1', 'Desk', 'out1'), row('Box', 'in2'), row('Box', 'in1', 'Desk', 'out3'), row('Box', '')];
    expect(checkRows(rows)).toEqual({ ready: rows.slice(0, 2), blank: [], incomplete: [{ index: 3, missing: ['rxChannel'] }], repeated: [{ index: 2, first: 0 }] });
    expect(rowMarks(rows)).toEqual([[], [], ['rxDevice', 'rxChannel'], ['rxChannel']]);
  });

  it('names the rows on screen that are not saved as they are: added or changed, not blank', () => {
    const saved = [row('Box', 'in1', 'Desk', 'out1'), row('Box', 'in2', 'Desk', 'out2')];
    expect(unsavedRows(saved, [...saved])).toEqual([]);
    expect(unsavedRows(saved, [saved[1], saved[0], row('Box', 'in3')])).toEqual([2]);
    expect(unsavedRows(saved, [saved[0], row('Box', 'in2', 'Desk', 'out9'), row('', '')])).toEqual([1]);
    // A row saved once counts once: its copy on screen is new.
    expect(unsavedRows(saved, [saved[0], saved[0]])).toEqual([1]);
  });

  it('names the saved rows the screen no longer holds: removed, not changed', () => {
    const saved = [row('Box', 'in1', 'Desk', 'out1'), row('Box', 'in2', 'Desk', 'out2'), row('Box', 'in3', 'Desk', 'out3')];
    expect(removedRows(saved, [...saved])).toEqual([]);
    expect(removedRows(saved, [saved[2], row('Box', 'in1', 'Desk', 'out9')])).toEqual([1]);
    expect(removedRows(saved, [row('', '')])).toEqual([0, 1, 2]);
  });
});
