import { describe, expect, it } from 'vitest';
import { isKnownRefusal, refusalText, retryAfterSeconds, waitText, type Refusal } from '../../src/logic/refusals';

// Every refusal the app can meet, as the service words it (status, "error", Retry-After, "reason").
const SERVICE_REFUSALS: Refusal[] = [
  { status: 409, error: 'saved elsewhere meanwhile: this is the record as it is now' },
  { status: 409, error: "rule name 'Morning' already in use" },
  { status: 409, error: "rule name 'Morning' already in use by another source" },
  { status: 429, error: 'too many failed attempts', retryAfter: 30 },
  { status: 429, error: 'too many failed attempts' },
  { status: 503, error: 'password checks are busy; try again shortly', retryAfter: 1 },
  { status: 503, error: 'password checks are busy (2 running, 0 waiting); try again shortly', retryAfter: 1 },
  { status: 503, error: "one login at a time: this browser's other login is still being checked; try again shortly", retryAfter: 1 },
  { status: 503, error: 'busy: another save of this kind of record or a configuration import is in progress; try again', retryAfter: 1 },
  { status: 503, error: 'busy: no worker was free for this request within 5 s', retryAfter: 5 },
  { status: 503, error: 'busy: no room within 2 s for the request', retryAfter: 1 },
  { status: 503, error: 'database write failed: data point: the database is busy', retryAfter: 1 },
  { status: 503, error: 'Dante command queue full (at most 64)', retryAfter: 1 },
  { status: 503, error: 'dante off' },
  { status: 503, error: 'discovery off' },
  { status: 503, error: 'livewire off' },
  { status: 503, error: 'syslog server unavailable' },
  { status: 507, error: 'database write failed: rule: disk full' },
  { status: 413, error: 'request body too large (at most 16 MiB)' },
  { status: 400, error: 'name too long (at most 256 bytes)' },
  { status: 400, error: 'destination too long (at most 2048 bytes)' },
  { status: 400, error: 'name must not hold control characters' },
  { status: 400, error: 'name must not hold bidi control characters' },
  { status: 400, error: 'name is not valid UTF-8' },
  { status: 400, error: 'port must be a whole number' },
  { status: 400, error: 'port must be between 1 and 65535' },
  { status: 400, error: 'enabled must be true, false, yes, on, 1, 0 or empty' },
  { status: 400, error: 'description must be a text' },
  { status: 400, error: 'unknown mode "xyz" (expected 1:1, string, lua, js or ai)' },
  { status: 400, error: 'name required' },
  { status: 400, error: 'type required' },
  { status: 400, error: 'ip required' },
  { status: 400, error: 'id required' },
  { status: 400, error: 'cron required' },
  { status: 400, error: 'name/cron/targetId required' },
  { status: 400, error: 'need protocol+ip+path' },
  { status: 400, error: 'sourceless rule needs a name' },
  { status: 400, error: 'kind must be rule|store|subscribe' },
  { status: 400, error: 'port must be 1 to 65535' },
  { status: 400, error: "path must start with '/' and hold no blanks or control characters" },
  { status: 400, error: "ip must be empty or an IPv4 address of this machine's network interfaces" },
  { status: 400, error: 'not an IP address' },
  { status: 400, error: 'idx out of range' },
  { status: 400, error: 'count must be 1 to 20' },
  { status: 400, error: 'a variable\'s name cannot be emptied; leave "name" out to keep it and change only the value' },
  { status: 400, error: 'mode must be "append" or "replace"' },
  { status: 400, error: '"config" (the exported document) is required' },
  { status: 400, error: 'json body required' },
  { status: 400, error: 'json object required' },
  { status: 400, error: 'the request is not valid JSON' },
  { status: 400, error: 'the request is not valid UTF-8' },
  { status: 400, error: 'already up to date' },
  { status: 404, error: 'rule not found' },
  { status: 404, error: 'task not found' },
  { status: 404, error: 'group not found' },
  { status: 404, error: 'node not found' },
  { status: 404, error: 'updateNode failed (id unknown?)' },
  { status: 404, error: 'data point not found' },
  { status: 404, error: 'not found' },
  { status: 404, error: 'no route for GET /api/nothing' },
  { status: 403, error: 'admin role required' },
  { status: 403, error: 'current password required' },
  { status: 403, error: 'current password wrong' },
  { status: 401, error: 'wrong password' },
  { status: 401, error: 'login required' },
  { status: 401, error: 'login required', reason: 'password-changed' },
  { status: 401, error: 'login required', reason: 'logged-out' },
  { status: 401, error: 'login required', reason: 'restarted' },
  { status: 401, error: 'login required', reason: 'expired' },
  { status: 401, error: 'login ended: the service restarted', reason: 'restarted' },
  { status: 403, error: 'Set a password for LAN/WAN login' },
  { status: 500, error: 'could not persist password' },
  { status: 401, error: 'login required: the login of this request ended' },
  { status: 408, error: 'the request did not arrive within 30 s' },
  { status: 408, error: 'the request head did not arrive within 10 s' },
  { status: 400, error: 'the request body did not arrive in time (at least 1024 bytes a second)' },
  { status: 400, error: "the request's Content-Length is not a plain decimal number" },
  { status: 431, error: 'the request head is larger than 65536 bytes' },
  { status: 400, error: 'the HTTP/1.1 request has no Host' },
  { status: 400, error: "'keepValue' keeps the slot's value: send no 'value' with it" },
  { status: 400, error: "'keepValue' keeps the entry's value: send no 'value' with it" },
  { status: 400, error: "'keepValue' must be true or false" },
];

// Words of the service's texts that no German sentence of the app holds.
const englishWords = (text: string) => text.match(/\b(?:required|found|meanwhile|attempts|busy|must|already|long|needs|wrong|login|saved|record)\b/gi) ?? [];

describe('every refusal the app can meet is told in the app\'s own words', () => {
  it.each(SERVICE_REFUSALS.map((r) => [`${r.status} ${r.error}${r.reason ? ` (${r.reason})` : ''}`, r] as const))('%s', (_, r) => {
    expect(isKnownRefusal(r, 'de')).toBe(true);
    const de = refusalText(r, 'de');
    const en = refusalText(r, 'en');
    expect(de).not.toContain(r.error);
    expect(englishWords(de)).toEqual([]);
    expect(en.length).toBeGreaterThan(0);
    expect(de).not.toBe(en);
  });
});

describe('a refusal the app does not know', () => {
  it('shows the service\'s text beside a German sentence that says it is the service\'s', () => {
    const r = { status: 400, error: 'options: delimiter must be one character' };
    expect(isKnownRefusal(r, 'de')).toBe(false);
    expect(refusalText(r, 'de')).toBe('Der Dienst hat die Eingabe abgelehnt. Seine Meldung (englisch): „options: delimiter must be one character“. Prüfen Sie die Eingabe.');
    expect(refusalText(r, 'en')).toContain('options: delimiter must be one character');
    expect(refusalText({ status: 500, error: 'boom' }, 'de')).toContain('Meldung (englisch): „boom“');
  });
});

describe('what a refusal says to do', () => {
  it.each([
    [{ status: 429, error: 'too many failed attempts', retryAfter: 30 }, 'de', '30 Sekunden'],
    [{ status: 429, error: 'too many failed attempts', retryAfter: 300 }, 'de', '5 Minuten'],
    [{ status: 429, error: 'too many failed attempts', retryAfter: 30 }, 'en', '30 seconds'],
    [{ status: 503, error: 'busy: no worker was free for this request within 5 s', retryAfter: 5 }, 'de', 'in 5 Sekunden erneut'],
    [{ status: 400, error: 'name too long (at most 256 bytes)' }, 'de', 'Der Name ist zu lang: höchstens 256 Bytes'],
    [{ status: 400, error: 'name too long (at most 256 bytes)' }, 'de', 'Ein Umlaut oder ß zählt dabei zwei Bytes'],
    [{ status: 400, error: 'name too long (at most 256 bytes)' }, 'en', 'umlaut or accent (ä, é) counts two bytes'],
    [{ status: 400, error: 'name/cron/targetId required' }, 'de', 'Name, Zeitplan (Cron) und Ziel der Aufgabe'],
    [{ status: 404, error: 'rule not found' }, 'de', 'Diese Regel gibt es nicht mehr'],
    [{ status: 409, error: "rule name 'Morning' already in use" }, 'de', '„Morning“'],
    [{ status: 401, error: 'login required', reason: 'password-changed' }, 'de', 'Das Kennwort wurde geändert'],
    // A count-down at its end: the wait has passed.
    [{ status: 503, error: 'password checks are busy (2 running, 0 waiting); try again shortly', retryAfter: 0 }, 'de', 'Versuchen Sie es jetzt erneut.'],
    [{ status: 503, error: 'busy: no worker was free for this request within 5 s', retryAfter: 0 }, 'en', 'Try again now.'],
  ] as const)('%o in %s names %s', (r, l, part) => expect(refusalText(r, l)).toContain(part));

  it('reads Retry-After as seconds or as a date', () => {
    expect(retryAfterSeconds('120')).toBe(120);
    expect(retryAfterSeconds(new Date(61_000).toUTCString(), 1_000)).toBe(60);
    expect(retryAfterSeconds(null)).toBeNull();
    expect(retryAfterSeconds('soon')).toBeNull();
    expect(waitText(1, 'de')).toBe('1 Sekunde');
    expect(waitText(119, 'en')).toBe('119 seconds');
  });
});
