import { describe, expect, it } from 'vitest';

// The manual texts as the service serves them.
const manuals = import.meta.glob('../../manual/*.html', { query: '?raw', import: 'default', eager: true }) as Record<string, string>;

// The paragraph of the node list that says how failed nodes are retried.
function retryParagraph(text: string): string {
  const at = text.indexOf('nodes.retry_seconds');
  if (at < 0) return '';
  return text.slice(text.lastIndexOf('<p>', at), text.indexOf('</p>', at));
}

describe('retry intervals in the manuals', () => {
  it('every language has its manual', () => {
    expect(Object.keys(manuals).map((f) => f.replace(/^.*\//, '')).sort()).toEqual(
      ['de.html', 'en.html', 'es.html', 'fr.html', 'it.html', 'nl.html', 'pt.html'],
    );
  });
  // The registry retries every 30 s by default; the kinds with a connection of their own
  // pause 3 s between their attempts, NMOS polls every 10 s.
  it.each(Object.keys(manuals))('%s says what each kind does', (file) => {
    const text = retryParagraph(manuals[file]);
    expect(text).toMatch(/\b30\b/);
    expect(text).toMatch(/\b3\b/);
    expect(text).toMatch(/\b10\b/);
    for (const kind of ['OBS Studio', 'vMix', 'ATEM', 'Wheatstone', 'Auron', 'WebSocket', 'NMOS']) expect(text).toContain(kind);
  });
});

describe('what the manuals say the app does', () => {
  it.each(Object.keys(manuals))('%s: how NMOS nodes are added, what Install now leaves, no server file for a browser user', (file) => {
    const text = manuals[file];
    expect(text).toContain('<code>POST /api/nodes</code>');
    expect(text).toContain('<code>"type": "nmos"</code>');
    expect(text).toContain('<code>updates</code>');
    expect(text).not.toMatch(/tolvareen\.log|data\//);
    // Day and month names: the form refuses a field of names; the manual gives the numbers.
    const cron = text.slice(text.indexOf('<code>MON</code>'), text.indexOf('<code>MON</code>') + 600);
    expect(cron).toContain('<code>MON-FRI</code>');
    expect(cron).toContain('<code>1-5</code>');
  });

  // The sentence on Install now: it downloads the installer and checks its digest, joined by "and".
  const AND: Record<string, string> = { de: ' und ', en: ' and ', es: ' y ', fr: ' et ', it: ' e ', nl: ' en ', pt: ' e ' };
  it.each(Object.keys(manuals))('%s: Install now downloads and checks', (file) => {
    const text = manuals[file];
    const at = text.indexOf('SHA-256');
    const sentence = text.slice(text.lastIndexOf('.', at) + 1, at);
    expect(sentence).toContain(AND[file.replace(/^.*\//, '').replace('.html', '')]);
  });

  // The app's own words for the login that ended and a stored node password, in German or English.
  it.each(Object.keys(manuals))('%s: the "Login ended" dialog, what a password change does, a stored node password', (file) => {
    const text = manuals[file];
    const de = file.endsWith('de.html');
    expect(text).toContain(de ? '<em>Anmeldung beendet</em>' : '<em>Login ended</em>');
    expect(text).toContain(de ? '<em>Kennwort gespeichert</em>' : '<em>Password stored</em>');
    expect(text).toContain(de ? '<em>Entfernen</em>' : '<em>Remove</em>');
  });

  // The question a Save asks over another user's save: its title and its four answers as the app shows them.
  const STALE: Record<string, string[]> = {
    de: ['Inzwischen anderswo gespeichert', 'Meine behalten', 'Die andere übernehmen', 'Vergleichen', 'Abbrechen'],
    en: ['Saved elsewhere meanwhile', 'Keep mine', 'Take theirs', 'Compare', 'Cancel'],
  };
  it.each(Object.keys(manuals))('%s: describes the "Saved elsewhere meanwhile" question', (file) => {
    const lang = file.replace(/^.*\//, '').replace('.html', '');
    for (const words of STALE[lang] ?? STALE.en) expect(manuals[file]).toContain(`<em>${words}</em>`);
  });
});
