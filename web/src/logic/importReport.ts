// The import report of the service, told in sentences.
import type { Lang } from '../i18n';

// The export's "variables" are the data points of kind store and its "rules" those of kind rule
// (the Data points screen's tabs); script rules are not in the export at all.
const SECTION_NAMES: Record<string, [string, string]> = {
  nodes: ['Knoten', 'Nodes'],
  variables: ['Datenpunkte (Speicher)', 'Data points (store)'],
  rules: ['Datenpunkte (Regeln)', 'Data points (rules)'],
  scheduledTasks: ['Geplante Aufgaben', 'Scheduled tasks'],
  routingGroups: ['Routing-Gruppen', 'Routing groups'],
  globalVars: ['Globale Variablen', 'Global variables'],
};
export const REPORT_SECTIONS = ['nodes', 'variables', 'rules', 'scheduledTasks', 'routingGroups'];

function n(x: unknown): number {
  return typeof x === 'number' && Number.isFinite(x) ? x : 0;
}

export function sectionName(key: string, lang: Lang): string {
  const s = SECTION_NAMES[key];
  return s ? s[lang === 'de' ? 0 : 1] : key;
}

// One sentence per section, e.g. "Nodes: 2 added, 1 updated, 3 unchanged." A section in which
// nothing happened says so.
export function sectionSentence(key: string, c: any, lang: Lang): string {
  const de = lang === 'de';
  const parts: string[] = [];
  if (n(c?.added)) parts.push(de ? `${n(c.added)} neu angelegt` : `${n(c.added)} added`);
  if (n(c?.updated)) parts.push(de ? `${n(c.updated)} geändert` : `${n(c.updated)} updated`);
  if (n(c?.unchanged)) parts.push(de ? `${n(c.unchanged)} unverändert` : `${n(c.unchanged)} unchanged`);
  if (n(c?.skipped)) parts.push(de ? `${n(c.skipped)} übersprungen` : `${n(c.skipped)} skipped`);
  const what = parts.length ? parts.join(', ') : de ? 'nichts in der Datei' : 'none in the file';
  return `${sectionName(key, lang)}: ${what}.`;
}

export function removedSentence(removed: any, lang: Lang): string | null {
  if (!removed || typeof removed !== 'object') return null;
  const de = lang === 'de';
  const parts = Object.keys(SECTION_NAMES)
    .filter((k) => n(removed[k]) > 0)
    .map((k) => `${n(removed[k])} ${sectionName(k, lang)}`);
  if (!parts.length) return de ? 'Ersetzen: es war nichts zu entfernen.' : 'Replace: there was nothing to remove.';
  return de ? `Vor dem Import entfernt (Ersetzen): ${parts.join(', ')}.` : `Removed before the import (replace): ${parts.join(', ')}.`;
}

// Slots and settings written; nothing written reads "unchanged", as in the other sections.
export function settingsSentence(r: any, lang: Lang): string {
  const vars = n(r?.globalVars?.set);
  const settings = n(r?.settings?.set);
  if (lang === 'de')
    return `Globale Variablen: ${vars ? `${vars} Plätze geschrieben` : 'unverändert'}. Einstellungen: ${settings ? `${settings} geschrieben` : 'unverändert'}.`;
  return `Global variables: ${vars ? `${vars} slots written` : 'unchanged'}. Settings: ${settings ? `${settings} written` : 'unchanged'}.`;
}

export function backupSentence(path: string | undefined, lang: Lang): string {
  if (!path)
    return lang === 'de'
      ? 'Es wurde keine Sicherungskopie behalten (es hat sich nichts geändert).'
      : 'No safety copy was kept (nothing changed).';
  return lang === 'de'
    ? 'Die Konfiguration vor dem Import liegt als Sicherungskopie im Sicherungsordner des Dienstes:'
    : "The configuration as it was before the import is kept as a safety copy in the service's backup folder:";
}

// The safety copy's file name, all the user needs to find it: the service's folders are its own.
export function backupFileName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

// A refusal of the service in the user's language where the app knows it (a file that is no
// configuration of this service); any other stays in the service's words.
const NOT_OURS = /^this is not a Tolvareen configuration file \((?:"format" is missing|format "([\s\S]*)")\)$/;

export function refusalText(error: string, lang: Lang): string {
  const notOurs = NOT_OURS.exec(error);
  if (lang !== 'de') return error;
  // Any other check of the file is told in the service's words, which are English: said so.
  if (!notOurs) return `Meldung des Dienstes (englisch): „${error}“`;
  const why = notOurs[1] === undefined ? 'das Feld „format“ fehlt' : `ihr Format ist „${notOurs[1]}“`;
  return `Diese Datei ist keine Konfigurationsdatei von Tolvareen (${why}).`;
}

// The headline of a refused import: the service's error is the first line of its error list when
// it sends one, so the headline leaves it to the list instead of saying it twice.
export function refusalHeadline(r: { error?: unknown; errors?: unknown }, failed: string, lang: Lang = 'en'): string {
  const error = typeof r?.error === 'string' ? r.error : '';
  const listed = Array.isArray(r?.errors) && r.errors.includes(error);
  return listed || !error ? failed : `${failed} ${refusalText(error, lang)}`;
}
