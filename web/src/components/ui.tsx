import type { ComponentChildren } from 'preact';
import { useRef, useState, useEffect } from 'preact/hooks';
import { visibleRange } from '../logic/datapoints';

export function Field(props: { label: string; children: ComponentChildren; hint?: string }) {
  return (
    <label class="field">
      <span class="field-label">{props.label}</span>
      {props.children}
      {props.hint ? <span class="field-hint">{props.hint}</span> : null}
    </label>
  );
}

export function Notice(props: { kind: 'error' | 'ok' | 'info'; text: string | null | undefined }) {
  if (!props.text) return null;
  return (
    <div class={`notice notice-${props.kind}`} role={props.kind === 'error' ? 'alert' : 'status'}>
      {props.text}
    </div>
  );
}

export function Modal(props: { title: string; onClose: () => void; children: ComponentChildren; wide?: boolean }) {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => e.key === 'Escape' && props.onClose();
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [props.onClose]);
  return (
    <div class="modal-back" onClick={(e) => e.target === e.currentTarget && props.onClose()}>
      <div class={`modal ${props.wide ? 'modal-wide' : ''}`} role="dialog" aria-label={props.title}>
        <div class="modal-head">
          <h2>{props.title}</h2>
          <button class="btn-icon" aria-label="×" onClick={props.onClose}>
            ×
          </button>
        </div>
        <div class="modal-body">{props.children}</div>
      </div>
    </div>
  );
}

// A list of fixed-height rows that renders only what is in view, so tens of thousands of
// entries stay fast.
export function VirtualList<T>(props: {
  items: T[];
  rowHeight: number;
  height: number | string;
  render: (item: T, index: number) => ComponentChildren;
  keyOf: (item: T) => string;
  testId?: string;
}) {
  const ref = useRef<HTMLDivElement>(null);
  const [scroll, setScroll] = useState(0);
  const [view, setView] = useState(600);
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const measure = () => setView(el.clientHeight || 600);
    measure();
    const ro = typeof ResizeObserver !== 'undefined' ? new ResizeObserver(measure) : null;
    ro?.observe(el);
    return () => ro?.disconnect();
  }, []);
  const { first, last } = visibleRange(scroll, view, props.rowHeight, props.items.length);
  const rows = [];
  for (let i = first; i < last; i++) {
    const it = props.items[i];
    rows.push(
      <div class="vrow" key={props.keyOf(it)} style={{ top: `${i * props.rowHeight}px`, height: `${props.rowHeight}px` }}>
        {props.render(it, i)}
      </div>,
    );
  }
  return (
    <div
      class="vlist"
      ref={ref}
      data-testid={props.testId}
      style={{ height: props.height }}
      onScroll={(e) => setScroll((e.currentTarget as HTMLDivElement).scrollTop)}
    >
      <div class="vlist-inner" style={{ height: `${props.items.length * props.rowHeight}px` }}>
        {rows}
      </div>
    </div>
  );
}

export function StateBadge(props: { state: string; label: string }) {
  return <span class={`badge badge-${props.state}`}>{props.label}</span>;
}
