import { describe, expect, it } from 'vitest';
import { backupFileName, backupSentence, refusalHeadline, refusalText, removedSentence, sectionSentence, settingsSentence } from '../../src/logic/importReport';

describe('import report in sentences', () => {
  it.each([
    ['nodes', { added: 2, updated: 1, unchanged: 3, skipped: 0 }, 'Nodes: 2 added, 1 updated, 3 unchanged.'],
    ['variables', { added: 0, updated: 0, unchanged: 0, skipped: 4 }, 'Data points (store): 4 skipped.'],
    ['rules', { added: 0, updated: 0, unchanged: 0, skipped: 0 }, 'Data points (rules): none in the file.'],
  ])('%s', (key, counts, sentence) => {
    expect(sectionSentence(key, counts, 'en')).toBe(sentence);
  });
  it('says what replace removed', () => {
    expect(removedSentence({ nodes: 2, rules: 0, variables: 10, scheduledTasks: 0, routingGroups: 0, globalVars: 1 }, 'en')).toBe(
      'Removed before the import (replace): 2 Nodes, 10 Data points (store), 1 Global variables.',
    );
    expect(removedSentence({ nodes: 0 }, 'en')).toBe('Replace: there was nothing to remove.');
    expect(removedSentence(undefined, 'en')).toBeNull();
  });
  it('never calls a section of the export script rules: they are not in it', () => {
    for (const key of ['nodes', 'variables', 'rules', 'scheduledTasks', 'routingGroups'])
      for (const lang of ['de', 'en'] as const) expect(sectionSentence(key, { unchanged: 1 }, lang)).not.toMatch(/Skript|Script/);
  });
  it('tells settings, variables and the safety copy', () => {
    expect(settingsSentence({ globalVars: { set: 3 }, settings: { set: 0 } }, 'en')).toBe('Global variables: 3 slots written. Settings: unchanged.');
    expect(settingsSentence({ globalVars: { set: 0 }, settings: { set: 2 } }, 'en')).toBe('Global variables: unchanged. Settings: 2 written.');
    expect(settingsSentence({}, 'de')).toBe('Globale Variablen: unverändert. Einstellungen: unverändert.');
    expect(backupSentence(undefined, 'en')).toMatch(/No safety copy/);
    expect(backupSentence('/x/backup.json', 'de')).toMatch(/Sicherungskopie/);
    expect(sectionSentence('nodes', { added: 1 }, 'de')).toBe('Knoten: 1 neu angelegt.');
  });

  it('names the safety copy by its file name, not by the service\'s folders', () => {
    expect(backupFileName('/var/lib/tolvareen/backup/config-before-import-20261216-013000-01.json')).toBe('config-before-import-20261216-013000-01.json');
    expect(backupFileName('C:\\ProgramData\\T\\backup\\config-before-import-x.json')).toBe('config-before-import-x.json');
    expect(backupFileName('plain.json')).toBe('plain.json');
    expect(backupSentence('/x/backup.json', 'en')).not.toContain('/x/');
  });

  it('says a refusal once: the headline leaves the first error to the list that holds it', () => {
    expect(refusalHeadline({ error: 'nodes[0]: bad', errors: ['nodes[0]: bad', 'rules[2]: bad'] }, 'Refused:')).toBe('Refused:');
    expect(refusalHeadline({ error: 'the file contains no configuration items' }, 'Refused:')).toBe('Refused: the file contains no configuration items');
    expect(refusalHeadline({}, 'Refused:')).toBe('Refused:');
  });

  it.each([
    ['this is not a Tolvareen configuration file ("format" is missing)', 'Diese Datei ist keine Konfigurationsdatei von Tolvareen (das Feld „format“ fehlt).'],
    ['this is not a Tolvareen configuration file (format "other-app")', 'Diese Datei ist keine Konfigurationsdatei von Tolvareen (ihr Format ist „other-app“).'],
    ['nodes[0]: bad', 'Meldung des Dienstes (englisch): „nodes[0]: bad“'],
  ])('a refusal is said in German, or framed as the service\'s English: %s', (error, german) => {
    expect(refusalText(error, 'de')).toBe(german);
    expect(refusalText(error, 'en')).toBe(error);
  });
});
