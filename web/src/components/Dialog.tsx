import { createContext, type ComponentChildren } from 'preact';
import { focusScreenHeading } from './focusHeading';
import { useContext, useEffect, useId, useLayoutEffect, useRef } from 'preact/hooks';
import { t } from '../i18n';
import { addUnsavedCheck } from '../unsaved';

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type=hidden]), select:not([disabled]), textarea:not([disabled]), summary, [tabindex]:not([tabindex="-1"])';

function focusables(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => el.offsetParent !== null || el === document.activeElement);
}

// The last control focused outside every dialog: where the keyboard was before a dialog that
// opened by itself (a login asked again) over no focused control.
let lastOutside: HTMLElement | null = null;
if (typeof document !== 'undefined')
  document.addEventListener('focusin', (e) => {
    if (e.target instanceof HTMLElement && e.target !== document.body && !e.target.closest('[role=dialog]')) lastOutside = e.target;
  });

// The control itself, or, when the screen was drawn again meanwhile, the one that took its place:
// the same kind with the same name, in the dialog on top or else on the screen.
function sameControl(el: HTMLElement | null, box: HTMLElement): HTMLElement | null {
  if (!el || el === document.body || box.contains(el)) return null;
  if (el.isConnected) return el;
  const name = el.getAttribute('name') ?? el.getAttribute('data-testid');
  if (!name) return null;
  const scope = topDialog(box) ?? document.getElementById('main');
  return scope?.querySelector<HTMLElement>(`${el.tagName}[name="${CSS.escape(name)}"], ${el.tagName}[data-testid="${CSS.escape(name)}"]`) ?? null;
}

function topDialog(except: HTMLElement): HTMLElement | null {
  const open = [...document.querySelectorAll<HTMLElement>('[role=dialog][aria-modal=true]')].filter((d) => d !== except);
  return open[open.length - 1] ?? null;
}

// Back to what had the focus; when that is gone, disabled or the page itself, to the control last
// used, else into the dialog still open or to the screen's heading, never the page body.
function giveFocusBack(opener: HTMLElement | null, box: HTMLElement): void {
  const landed = () => document.activeElement instanceof HTMLElement && document.activeElement !== document.body && !box.contains(document.activeElement);
  for (const el of [sameControl(opener, box), sameControl(lastOutside, box)]) {
    el?.focus();
    if (el && landed()) return;
  }
  const under = topDialog(box);
  const field = under?.querySelector<HTMLElement>(['input', 'select', 'textarea'].map((f) => `.modal-body ${f}:not([disabled]):not([type=hidden])`).join(', '));
  if (!under) return focusScreenHeading();
  const target = field ?? under;
  if (!target.hasAttribute('tabindex') && !/^(INPUT|SELECT|TEXTAREA|BUTTON|A)$/.test(target.tagName)) target.tabIndex = -1;
  target.focus();
}

// A form inside a dialog tells it whether it holds unsaved changes, and closes it (its own Cancel)
// through the same question the × button, Escape and a click beside it ask.
interface DialogGuard {
  formDirty: { current: boolean };
  close: () => void;
}
const GuardContext = createContext<DialogGuard | null>(null);

export function useDialogDirty(dirty: boolean, cancel: () => void): () => void {
  const guard = useContext(GuardContext);
  if (guard) guard.formDirty.current = dirty;
  useEffect(
    () => () => {
      if (guard) guard.formDirty.current = false;
    },
    [],
  );
  return guard ? guard.close : cancel;
}

// A modal dialog: takes the focus when it opens (its first field, else the dialog itself),
// keeps Tab inside, closes on Escape, the × button ("Close") or a click beside it, and gives the
// focus back to what had it before. A dialog with unsaved changes (`dirty`) asks first.
export function Dialog(props: {
  title: string;
  onClose: () => void;
  children: ComponentChildren;
  wide?: boolean;
  testId?: string;
  dirty?: boolean;
}) {
  const ref = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const onClose = useRef(props.onClose);
  const dirty = useRef(!!props.dirty);
  dirty.current = !!props.dirty;
  const formDirty = useRef(false);
  onClose.current = () => {
    if (!(dirty.current || formDirty.current) || confirm(t('discard_changes'))) props.onClose();
  };
  const guard = useRef<DialogGuard>({ formDirty, close: () => onClose.current() });
  // What had the focus, read as the dialog is first drawn: a field inside that takes the focus as
  // it is attached (the login's password field) does so before the effects below run.
  const opener = useRef(document.activeElement instanceof HTMLElement ? document.activeElement : null);
  // Leaving the screen (the browser's Back button) asks as closing does. Layout effects: the
  // question, the keys and the focus are in place before the dialog is painted, so a key or a Back
  // that comes at once on a busy machine is never missed.
  useLayoutEffect(() => addUnsavedCheck(() => dirty.current || formDirty.current), []);

  useLayoutEffect(() => {
    const box = ref.current!;
    const body = box.querySelector<HTMLElement>('.modal-body');
    const first = box.querySelector<HTMLElement>('[autofocus]') ?? (body ? focusables(body)[0] : undefined);
    (first ?? box).focus();
    // Focus that lands outside (a click on the page behind) is brought back in.
    const keepInside = (e: FocusEvent) => {
      if (e.target instanceof Node && !box.contains(e.target) && !isInLaterDialog(box, e.target)) box.focus();
    };
    document.addEventListener('focusin', keepInside);
    // Keys are taken at the document: the focus may have dropped to the page body (a button that
    // became disabled), and only the topmost dialog answers.
    const onKey = (e: KeyboardEvent) => {
      const open = document.querySelectorAll('[role=dialog][aria-modal=true]');
      if (open[open.length - 1] === box) onKeyDown(e);
    };
    document.addEventListener('keydown', onKey);
    const release = inertOutside(box);
    return () => {
      release();
      document.removeEventListener('keydown', onKey);
      document.removeEventListener('focusin', keepInside);
      giveFocusBack(opener.current, box);
      // A closing that is part of a larger change of the page may drop the focus once more.
      requestAnimationFrame(() => {
        if (!document.activeElement || document.activeElement === document.body) giveFocusBack(opener.current, box);
      });
    };
  }, []);

  function onKeyDown(e: KeyboardEvent): void {
    if (e.key === 'Escape') {
      e.stopPropagation();
      onClose.current();
      return;
    }
    if (e.key !== 'Tab') return;
    const items = focusables(ref.current!);
    if (items.length === 0) {
      e.preventDefault();
      return;
    }
    const first = items[0];
    const last = items[items.length - 1];
    const active = document.activeElement;
    const outside = !active || !ref.current!.contains(active);
    if (e.shiftKey && (outside || active === first || active === ref.current)) {
      e.preventDefault();
      last.focus();
    } else if (!e.shiftKey && (outside || active === last)) {
      e.preventDefault();
      first.focus();
    }
  }

  return (
    <div class="modal-back" onMouseDown={(e) => e.target === e.currentTarget && onClose.current()}>
      <div
        ref={ref}
        class={`modal ${props.wide ? 'modal-wide' : ''}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        data-testid={props.testId}
      >
        <div class="modal-head">
          <h2 id={titleId}>{props.title}</h2>
          <button type="button" class="btn-icon" aria-label={t('close')} title={t('close')} onClick={() => onClose.current()}>
            ×
          </button>
        </div>
        <div class="modal-body">
          <GuardContext.Provider value={guard.current}>{props.children}</GuardContext.Provider>
        </div>
      </div>
    </div>
  );
}

// The page behind the dialog can be neither clicked, focused nor read while it is open.
function inertOutside(box: HTMLElement): () => void {
  const changed: HTMLElement[] = [];
  let node: HTMLElement | null = box.closest<HTMLElement>('.modal-back') ?? box;
  while (node && node !== document.body) {
    const parent: HTMLElement | null = node.parentElement;
    if (!parent) break;
    for (const sib of parent.children) {
      if (sib !== node && sib instanceof HTMLElement && !sib.inert && sib.tagName !== 'SCRIPT') {
        sib.inert = true;
        changed.push(sib);
      }
    }
    node = parent;
  }
  return () => changed.forEach((el) => (el.inert = false));
}

// A dialog opened from inside another one sits after it in the document.
function isInLaterDialog(box: HTMLElement, target: Node): boolean {
  const other = target instanceof Element ? target.closest('[role=dialog]') : null;
  return !!other && other !== box && !!(box.compareDocumentPosition(other) & Node.DOCUMENT_POSITION_FOLLOWING);
}
