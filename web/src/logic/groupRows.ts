// The rows of a routing group as the editor holds them: which are still missing a field, which
// are blank, and which differ from what is saved, so that no click drops a row the user typed.

export interface GroupRow {
  kind?: string;
  rxDevice: string;
  rxChannel: string;
  txDevice: string;
  txChannel: string;
}

export type RowField = 'rxDevice' | 'rxChannel' | 'txDevice' | 'txChannel';
export const ROW_FIELDS: RowField[] = ['rxDevice', 'rxChannel', 'txDevice', 'txChannel'];

const filled = (v: string | undefined): boolean => !!v && v.trim() !== '';

// A row the user added and typed nothing into.
export function isBlank(row: GroupRow): boolean {
  return ROW_FIELDS.every((f) => !filled(row[f]));
}

// The fields a row still needs: the receiving side always (the service keys a subscription by
// it); the transmitting side both or neither (neither clears the receive channel).
export function missingFields(row: GroupRow): RowField[] {
  if (isBlank(row)) return [];
  const missing: RowField[] = [];
  if (!filled(row.rxDevice)) missing.push('rxDevice');
  if (!filled(row.rxChannel)) missing.push('rxChannel');
  if (filled(row.txDevice) !== filled(row.txChannel)) missing.push(filled(row.txDevice) ? 'txChannel' : 'txDevice');
  return missing;
}

export interface RowCheck {
  // Rows that can be saved as they are.
  ready: GroupRow[];
  // Rows (0-based) with nothing typed in them.
  blank: number[];
  // Rows with something typed but a field missing, and which.
  incomplete: { index: number; missing: RowField[] }[];
  // Rows whose receive channel an earlier row holds already (a channel listens to one
  // transmitter; the service keeps one row per receive channel).
  repeated: { index: number; first: number }[];
}

const receiveKey = (row: GroupRow): string => `${row.rxDevice}\u0000${row.rxChannel}`;

export function checkRows(rows: GroupRow[]): RowCheck {
  const check: RowCheck = { ready: [], blank: [], incomplete: [], repeated: [] };
  const firstOf = new Map<string, number>();
  rows.forEach((row, index) => {
    if (isBlank(row)) return check.blank.push(index);
    const missing = missingFields(row);
    if (missing.length) return check.incomplete.push({ index, missing });
    const first = firstOf.get(receiveKey(row));
    if (first !== undefined) return check.repeated.push({ index, first });
    firstOf.set(receiveKey(row), index);
    check.ready.push(row);
  });
  return check;
}

// The fields to mark on each row once a Save or Apply found rows it cannot take.
export function rowMarks(rows: GroupRow[]): RowField[][] {
  const check = checkRows(rows);
  const marks: RowField[][] = rows.map(() => []);
  for (const { index, missing } of check.incomplete) marks[index] = missing;
  for (const { index } of check.repeated) marks[index] = ['rxDevice', 'rxChannel'];
  return marks;
}

const sameRow = (a: GroupRow, b: GroupRow): boolean => ROW_FIELDS.every((f) => (a[f] ?? '') === (b[f] ?? ''));

// Rows on screen (0-based) that are not saved as they are: added, or changed since the load.
// Blank rows hold nothing to lose and are left out.
export function unsavedRows(saved: GroupRow[], rows: GroupRow[]): number[] {
  const left = [...saved];
  const unsaved: number[] = [];
  rows.forEach((row, index) => {
    if (isBlank(row)) return;
    const at = left.findIndex((s) => sameRow(s, row));
    if (at >= 0) left.splice(at, 1);
    else unsaved.push(index);
  });
  return unsaved;
}

// Saved rows (0-based) the screen no longer holds at all: no row on screen has their receive
// channel (a row whose other fields changed is an unsaved row, not a removed one).
export function removedRows(saved: GroupRow[], rows: GroupRow[]): number[] {
  const onScreen = new Set(rows.filter((row) => !isBlank(row)).map(receiveKey));
  return saved.flatMap((row, index) => (onScreen.has(receiveKey(row)) ? [] : [index]));
}

// Rows as people read them: by receiving device, then channel, numbers by their value (in2
// before in10), which the service's text order does not give.
const natural = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });
const rowKey = (r: GroupRow) => `${r.rxDevice}\u0000${r.rxChannel}`;
const compareRows = (a: GroupRow, b: GroupRow) => natural.compare(a.rxDevice, b.rxDevice) || natural.compare(a.rxChannel, b.rxChannel);
export function naturalOrder<R extends GroupRow>(rows: R[]): R[] {
  return [...rows].sort(compareRows);
}

// The stored rows in the order the table shows them: rows already on screen keep their place
// (a row just typed and saved does not jump); rows new to the table (another user's) go where
// natural order puts them among those, before the first row that sorts after them.
export function orderLikeScreen<R extends GroupRow>(stored: R[], screen: GroupRow[]): R[] {
  const place = new Map<string, number>();
  screen.forEach((r, i) => {
    if (!place.has(rowKey(r))) place.set(rowKey(r), i);
  });
  const shown = stored.filter((r) => place.has(rowKey(r))).sort((a, b) => place.get(rowKey(a))! - place.get(rowKey(b))!);
  for (const row of naturalOrder(stored.filter((r) => !place.has(rowKey(r))))) {
    const after = shown.findIndex((r) => compareRows(row, r) < 0);
    shown.splice(after < 0 ? shown.length : after, 0, row);
  }
  return shown;
}
