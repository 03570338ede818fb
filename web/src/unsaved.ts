import { useEffect, useRef } from 'preact/hooks';
import { t } from './i18n';

// Forms outside dialogs (script rules, routing groups, variables) mark their unsaved changes here,
// so that going to another screen or leaving the page asks first.
const unsaved = new Set<object>();

export function setUnsaved(form: object, dirty: boolean): void {
  if (dirty) unsaved.add(form);
  else unsaved.delete(form);
}

export function useUnsavedMark(dirty: boolean): void {
  const form = useRef({});
  useEffect(() => setUnsaved(form.current, dirty), [dirty]);
  useEffect(() => () => setUnsaved(form.current, false), []);
}

// True where nothing is unsaved or the user agrees to discard it.
export function mayLeave(): boolean {
  if (unsaved.size === 0) return true;
  if (!confirm(t('discard_changes'))) return false;
  unsaved.clear();
  return true;
}

if (typeof window !== 'undefined')
  window.addEventListener('beforeunload', (e) => {
    if (unsaved.size > 0) e.preventDefault();
  });
