import { cloneElement, Component, isValidElement, type ComponentChildren, type FunctionComponent } from 'preact';
import { useRef, useState, useEffect, useId } from 'preact/hooks';
import { visibleRange } from '../logic/datapoints';
import { Dialog } from './Dialog';
import { useRevealed } from './reveal';

// A labelled form field. An error is shown right under it, marks the control invalid and is
// brought into view (a Save below a long form refused for this field).
export function Field(props: { label: string; children: ComponentChildren; hint?: string; error?: string | null }) {
  const errId = useId();
  const errRef = useRef<HTMLSpanElement>(null);
  useRevealed(errRef, props.error);
  let control = props.children;
  if (props.error && isValidElement(control)) control = cloneElement(control, { 'aria-invalid': 'true', 'aria-describedby': errId });
  return (
    <div class={`field ${props.error ? 'field-invalid' : ''}`}>
      <label class="field">
        <span class="field-label">{props.label}</span>
        {control}
      </label>
      {props.hint ? <span class="field-hint">{props.hint}</span> : null}
      {props.error ? (
        <span class="field-error" id={errId} role="alert" ref={errRef}>
          {props.error}
        </span>
      ) : null}
    </div>
  );
}

// A table whose rows stack their cells on a phone (class "stack"): each cell is labelled with
// its column's head, kept current as rows come and go. Used as the table's ref.
export function labelColumns(table: HTMLTableElement | null): void {
  if (!table || table.dataset.labelled) return;
  table.dataset.labelled = '1';
  const label = () => {
    const heads = [...table.querySelectorAll('thead th')].map((th) => th.textContent?.trim() ?? '');
    for (const row of table.querySelectorAll('tbody tr'))
      [...row.children].forEach((cell, i) => {
        if (heads[i] && cell.getAttribute('data-label') !== heads[i]) cell.setAttribute('data-label', heads[i]);
      });
  };
  label();
  new MutationObserver(label).observe(table, { childList: true, subtree: true, characterData: true });
}

export function Notice(props: { kind: 'error' | 'ok' | 'info' | 'warn'; text: string | null | undefined; testId?: string }) {
  if (!props.text) return null;
  return (
    <div class={`notice notice-${props.kind}`} role={props.kind === 'error' || props.kind === 'warn' ? 'alert' : 'status'} data-testid={props.testId}>
      {props.text}
    </div>
  );
}

// A component drawn again only when one of its props changed (compared one by one), for rows
// of lists that the live state redraws every frame while only a few of them change.
export function pure<P extends object>(render: FunctionComponent<P>): FunctionComponent<P> {
  class Pure extends Component<P> {
    shouldComponentUpdate(next: P): boolean {
      const a = this.props as Record<string, unknown>;
      const b = next as Record<string, unknown>;
      for (const k in b) if (a[k] !== b[k]) return true;
      for (const k in a) if (!(k in b)) return true;
      return false;
    }
    render(props: P) {
      return render(props);
    }
  }
  return Pure as unknown as FunctionComponent<P>;
}

// Kept for screens written before Dialog existed.
export const Modal = Dialog;

// A list of fixed-height rows that renders only what is in view, so tens of thousands of
// entries stay fast. With a label it is a grid for screen readers: `head` is its header row and
// each rendered item must be a role="row" element.
export function VirtualList<T>(props: {
  items: T[];
  rowHeight: number;
  height: number | string;
  render: (item: T, index: number) => ComponentChildren;
  keyOf: (item: T) => string;
  testId?: string;
  label?: string;
  head?: ComponentChildren;
}) {
  const ref = useRef<HTMLDivElement>(null);
  const [scroll, setScroll] = useState(0);
  const [view, setView] = useState(600);
  // As a grid, one row is the Tab stop (roving tabindex) and the arrow keys move between rows.
  const [active, setActive] = useState(0);
  const focusNext = useRef<number | null>(null);
  const { first, last } = visibleRange(scroll, view, props.rowHeight, props.items.length);
  // Only when other rows come into view or the active one changes: a row drawn again keeps the
  // tabindex set here, and a live list draws its rows many times a second.
  useEffect(() => {
    const el = ref.current;
    if (!el || !props.label) return;
    const rows = [...el.querySelectorAll<HTMLElement>('[role=row][aria-rowindex]')];
    const shown = rows.some((r) => Number(r.getAttribute('aria-rowindex')) - 2 === active);
    rows.forEach((r, k) => {
      const i = Number(r.getAttribute('aria-rowindex')) - 2;
      r.tabIndex = i === active || (!shown && k === 0) ? 0 : -1;
      if (focusNext.current === i) {
        focusNext.current = null;
        r.focus();
      }
    });
  }, [first, last, active, props.items, props.label]);
  const onGridKey = (e: KeyboardEvent) => {
    const row = e.target instanceof HTMLElement && e.target.getAttribute('role') === 'row' ? e.target : null;
    if (!row || !props.label) return;
    const i = Number(row.getAttribute('aria-rowindex')) - 2;
    const pageRows = Math.max(1, Math.floor(view / props.rowHeight) - 1);
    const moves: Record<string, number> = {
      ArrowDown: i + 1,
      ArrowUp: i - 1,
      PageDown: i + pageRows,
      PageUp: i - pageRows,
      Home: 0,
      End: props.items.length - 1,
    };
    if (!(e.key in moves) || props.items.length === 0) return;
    e.preventDefault();
    const n = Math.min(props.items.length - 1, Math.max(0, moves[e.key]));
    const el = ref.current!;
    const top = n * props.rowHeight;
    if (top < el.scrollTop) el.scrollTop = top;
    else if (top + props.rowHeight > el.scrollTop + el.clientHeight) el.scrollTop = top + props.rowHeight - el.clientHeight;
    setScroll(el.scrollTop);
    setActive(n);
    focusNext.current = n;
  };
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const measure = () => setView(el.clientHeight || 600);
    measure();
    const ro = typeof ResizeObserver !== 'undefined' ? new ResizeObserver(measure) : null;
    ro?.observe(el);
    return () => ro?.disconnect();
  }, []);
  const rows = [];
  for (let i = first; i < last; i++) {
    const it = props.items[i];
    rows.push(
      <div class="vrow" role="presentation" key={props.keyOf(it)} style={{ top: `${i * props.rowHeight}px`, height: `${props.rowHeight}px` }}>
        {props.render(it, i)}
      </div>,
    );
  }
  const list = (
    <div
      class="vlist"
      ref={ref}
      role={props.label ? 'rowgroup' : undefined}
      data-testid={props.testId}
      style={{ height: props.height }}
      onScroll={(e) => setScroll((e.currentTarget as HTMLDivElement).scrollTop)}
      onKeyDown={onGridKey}
      onFocusCapture={(e) => {
        const r = e.target instanceof HTMLElement ? e.target.closest('[role=row][aria-rowindex]') : null;
        if (r) setActive(Number(r.getAttribute('aria-rowindex')) - 2);
      }}
    >
      <div class="vlist-inner" role="presentation" style={{ height: `${props.items.length * props.rowHeight}px` }}>
        {rows}
      </div>
    </div>
  );
  if (!props.label) return list;
  return (
    <div class="vgrid" role="grid" aria-label={props.label} aria-rowcount={props.items.length + 1}>
      {props.head}
      {list}
    </div>
  );
}

export function StateBadge(props: { state: string; label: string }) {
  return <span class={`badge badge-${props.state}`}>{props.label}</span>;
}
