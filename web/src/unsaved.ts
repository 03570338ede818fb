import { useLayoutEffect, useRef } from 'preact/hooks';
import { t } from './i18n';

// Forms outside dialogs (script rules, routing groups, variables) mark their unsaved changes here,
// and open dialogs tell through a check of their own, so that going to another screen (a link or
// the browser's Back and Forward) or leaving the page asks first.
const unsaved = new Set<object>();
const checks = new Set<() => boolean>();

// A dialog's own question "anything unsaved?", asked while it is open; returns the removal.
export function addUnsavedCheck(check: () => boolean): () => void {
  checks.add(check);
  return () => checks.delete(check);
}

export function anyUnsaved(): boolean {
  if (unsaved.size > 0) return true;
  for (const c of checks) if (c()) return true;
  return false;
}

export function setUnsaved(form: object, dirty: boolean): void {
  if (dirty) unsaved.add(form);
  else unsaved.delete(form);
}

// Marked as the form is drawn, not after the paint: a Back pressed at once after typing asks too.
export function useUnsavedMark(dirty: boolean): void {
  const form = useRef({});
  useLayoutEffect(() => setUnsaved(form.current, dirty), [dirty]);
  useLayoutEffect(() => () => setUnsaved(form.current, false), []);
}

// True where nothing is unsaved or the user agrees to discard it.
export function mayLeave(): boolean {
  if (!anyUnsaved()) return true;
  if (!confirm(t('discard_changes'))) return false;
  unsaved.clear();
  return true;
}

if (typeof window !== 'undefined')
  window.addEventListener('beforeunload', (e) => {
    if (anyUnsaved()) e.preventDefault();
  });
