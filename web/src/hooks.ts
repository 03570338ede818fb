import { useEffect, useReducer, useState } from 'preact/hooks';
import { live, type Topic } from './live';
import { onLang } from './i18n';
import { mayLeave } from './unsaved';

// The live state; the component draws again (at most once a frame) when one of the topics it
// names changed.
export function useLive(topics?: Topic[]): typeof live {
  const [, force] = useReducer((x: number, _a: unknown) => x + 1, 0);
  useEffect(() => live.subscribe(() => force(undefined), topics), []);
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
window.addEventListener('popstate', () => {
  currentPath = location.pathname;
  pathListeners.forEach((f) => f(currentPath));
});

export function navigate(path: string): void {
  if (path === currentPath || !mayLeave()) return;
  history.pushState(null, '', path);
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
