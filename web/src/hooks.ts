import { useEffect, useReducer, useState } from 'preact/hooks';
import { live, type Topic } from './live';
import { onLang } from './i18n';
import { mayLeave } from './unsaved';

// The live state; the component draws again (at most once a frame) when one of the topics it
// names changed, also when that happened between its first drawing and its subscription.
export function useLive(topics?: Topic[]): typeof live {
  const [, force] = useReducer((x: number, _a: unknown) => x + 1, 0);
  const seen = live.changeMark();
  useEffect(() => live.subscribe(() => force(undefined), topics, seen), []);
  return live;
}

export function useLangRefresh(): void {
  const [, force] = useReducer((x: number, _a: unknown) => x + 1, 0);
  useEffect(() => onLang(() => force(undefined)), []);
}

// Client-side routes are plain paths; the service answers every path without a dot with the
// start page, so reloads and deep links work.
let currentPath = location.pathname;
const pathListeners = new Set<(p: string) => void>();

// Each history entry of the app carries its position, so that a Back or Forward the user does
// not confirm (unsaved changes) can be undone by going the same number of steps the other way:
// popstate cannot be cancelled.
let position = typeof history.state?.tvqPosition === 'number' ? history.state.tvqPosition : 0;
if (history.state?.tvqPosition === undefined) history.replaceState({ ...history.state, tvqPosition: position }, '');
let undoing = false;

window.addEventListener('popstate', (e) => {
  const to = typeof e.state?.tvqPosition === 'number' ? e.state.tvqPosition : null;
  if (undoing) {
    undoing = false;
    position = to ?? position;
    return;
  }
  if (location.pathname !== currentPath && !mayLeave()) {
    if (to !== null && to !== position) {
      undoing = true;
      history.go(position - to);
    } else history.pushState({ tvqPosition: ++position }, '', currentPath);
    return;
  }
  if (to !== null) position = to;
  currentPath = location.pathname;
  pathListeners.forEach((f) => f(currentPath));
});

export function navigate(path: string): void {
  if (path === currentPath || !mayLeave()) return;
  history.pushState({ tvqPosition: ++position }, '', path);
  currentPath = path;
  pathListeners.forEach((f) => f(path));
}

export function usePath(): string {
  const [p, setP] = useState(currentPath);
  useEffect(() => {
    pathListeners.add(setP);
    return () => pathListeners.delete(setP);
  }, []);
  return p;
}

// A list row on a phone: two lines, so that what matters is read whole.
export const PHONE_ROW = 52;

// True while the window is phone-sized (the layout's narrowest step), followed as it changes.
const PHONE = '(max-width: 760px)';
export function usePhoneWidth(): boolean {
  const query = typeof matchMedia !== 'undefined' ? matchMedia(PHONE) : null;
  const [phone, setPhone] = useState(query?.matches ?? false);
  useEffect(() => {
    if (!query) return;
    const changed = () => setPhone(query.matches);
    changed();
    query.addEventListener('change', changed);
    return () => query.removeEventListener('change', changed);
  }, []);
  return phone;
}
