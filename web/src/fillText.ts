import { t, type Key } from './i18n';

export type TextVars = Record<string, string | number>;

// A text with every "{name}" it mentions filled, each mention (a text may name a thing twice).
// Values go in as they are: a name typed with "$&" stays as typed.
export function fillText(text: string, vars: TextVars): string {
  let filled = text;
  for (const [k, v] of Object.entries(vars)) filled = filled.split(`{${k}}`).join(String(v));
  return filled;
}

// An app text in the current language with its parameters filled.
export const tf = (key: Key, vars: TextVars): string => fillText(t(key), vars);
