import { describe, expect, it } from 'vitest';
import { dt, subStatusText } from '../../src/screens/danteTexts';
import { getLang } from '../../src/i18n';

describe('Dante subscription states in the user’s language', () => {
  it('names the states the service sends, and keeps one it does not know', () => {
    expect(getLang()).toBe('de'); // no browser here: the app's default language
    expect(subStatusText('dynamic')).toBe('dynamisch');
    expect(subStatusText('no_connection')).toBe('keine Verbindung');
    expect(subStatusText('something_new')).toBe('something_new');
  });
});

describe('texts with names in them', () => {
  it('keep a name as it was typed, "$&" and "$\'" included', () => {
    expect(dt('quoted', { name: 'a$&b' })).toBe('„a$&b“');
    expect(dt('confirm_delete', { name: "x$'y" })).toBe("Gruppe „x$'y“ löschen?");
  });
});
