// What the app says when the service refuses a request: the service's replies carry its own
// English words in "error" (and for a login that ended, why in "reason"); the user reads what
// happened and what to do in the app's language. Each refusal the app can meet has its words
// here; one the app does not know keeps the service's words, framed by a sentence that says whose
// they are. Every screen reaches this through the API client (api.ts), so one table serves all.
import { getLang, type Lang } from '../i18n';
import { authReasonText, loginEndText } from '../loginEnd';
import { whyEnded } from './socketRefusal';

export interface Refusal {
  status: number; // HTTP status of the reply
  error: string; // the service's "error" text
  retryAfter?: number | null; // seconds, from "Retry-After"
  reason?: string; // the service's "reason" (a login that ended)
}

type Pair = readonly [string, string];

// The app's words, German first; {x} marks what the service's text fills in.
const W = {
  stale: [
    'Nichts geändert: Jemand anderes hat dies inzwischen gespeichert. Lesen Sie es neu, prüfen Sie die gespeicherte Fassung und versuchen Sie es dann erneut.',
    'Nothing changed: someone else saved this meanwhile. Read it again, check the saved version, then try again.',
  ],
  name_taken: [
    'Nicht gespeichert: Der Name „{x}“ ist schon vergeben. Wählen Sie einen anderen Namen.',
    'Not saved: the name "{x}" is already in use. Choose another name.',
  ],
  locked_out: [
    'Zu viele falsche Kennwörter nacheinander: Die Anmeldung von diesem Rechner ist für {wait} gesperrt. Warten Sie so lange; danach nimmt der Dienst das richtige Kennwort wieder an.',
    'Too many wrong passwords in a row: login from this computer is locked for {wait}. Wait that long; then the service takes the right password again.',
  ],
  locked_out_no_wait: [
    'Zu viele falsche Kennwörter nacheinander: Die Anmeldung von diesem Rechner ist eine Weile gesperrt. Warten Sie etwas und versuchen Sie es dann erneut.',
    'Too many wrong passwords in a row: login from this computer is locked for a while. Wait a little, then try again.',
  ],
  busy: [
    'Der Dienst ist gerade ausgelastet; nichts wurde geändert. Versuchen Sie es {when} erneut.',
    'The service is busy right now; nothing was changed. Try again {when}.',
  ],
  busy_saving: [
    'Gerade speichert jemand anderes einen Eintrag dieser Art, oder eine Konfiguration wird importiert; nichts wurde geändert. Versuchen Sie es {when} erneut.',
    'Someone else is saving an entry of this kind, or a configuration is being imported; nothing was changed. Try again {when}.',
  ],
  one_login_at_a_time: [
    'Dieser Browser meldet sich gerade schon an (in einem anderen Tab oder Fenster); Ihr Kennwort wurde nicht geprüft. Warten Sie auf diese Anmeldung, oder versuchen Sie es {when} erneut.',
    'This browser is logging in already (in another tab or window); your password was not checked. Wait for that login, or try again {when}.',
  ],
  busy_passwords: [
    'Der Dienst prüft gerade viele Kennwörter; Ihres wurde noch nicht geprüft. Versuchen Sie es {when} erneut.',
    'The service is checking many passwords right now; yours was not checked yet. Try again {when}.',
  ],
  service_off: [
    'Dieser Teil des Dienstes ist ausgeschaltet oder nicht bereit ({x}). Schalten Sie ihn in der Konfiguration des Dienstes ein, oder fragen Sie den Administrator.',
    'This part of the service is switched off or not ready ({x}). Switch it on in the service\'s configuration, or ask the administrator.',
  ],
  disk_full: [
    'Nicht gespeichert: Der Speicherplatz des Dienstes ist voll. Geben Sie auf dem Rechner des Dienstes Platz frei und versuchen Sie es dann erneut.',
    'Not saved: the service\'s disk is full. Free some space on the service\'s computer, then try again.',
  ],
  too_large: [
    'Zu groß: Der Dienst nimmt höchstens {x} an. Kürzen Sie die Eingabe oder teilen Sie sie auf.',
    'Too large: the service takes at most {x}. Shorten the input or split it.',
  ],
  gone_rule: [
    'Diese Regel gibt es nicht mehr; vermutlich wurde sie anderswo gelöscht. Die Liste wird neu gelesen.',
    'This rule no longer exists; most likely it was deleted elsewhere. The list is read again.',
  ],
  gone_task: [
    'Diese Aufgabe gibt es nicht mehr; vermutlich wurde sie anderswo gelöscht. Die Liste wird neu gelesen.',
    'This task no longer exists; most likely it was deleted elsewhere. The list is read again.',
  ],
  gone_group: [
    'Diese Routing-Gruppe gibt es nicht mehr; vermutlich wurde sie anderswo gelöscht. Die Liste wird neu gelesen.',
    'This routing group no longer exists; most likely it was deleted elsewhere. The list is read again.',
  ],
  gone_node: [
    'Diesen Knoten gibt es nicht mehr; vermutlich wurde er anderswo gelöscht. Die Liste wird neu gelesen.',
    'This node no longer exists; most likely it was deleted elsewhere. The list is read again.',
  ],
  gone_point: [
    'Diesen Datenpunkt gibt es nicht mehr; vermutlich wurde er anderswo gelöscht. Die Liste wird neu gelesen.',
    'This data point no longer exists; most likely it was deleted elsewhere. The list is read again.',
  ],
  gone_other: [
    'Nicht gefunden: Das gibt es beim Dienst nicht (mehr). Laden Sie die Seite neu.',
    'Not found: the service has no such thing (any more). Reload the page.',
  ],
  admin_required: [
    'Dafür sind Administratorrechte nötig. Bitten Sie einen Administrator darum.',
    'This needs administrator rights. Ask an administrator to do it.',
  ],
  // The service counts UTF-8 bytes, not characters: how umlauts count is said.
  member_too_long: [
    '{field} ist zu lang: höchstens {x} Bytes. Ein Umlaut oder ß zählt dabei zwei Bytes, ein Buchstabe ohne Akzent, eine Ziffer oder ein Leerzeichen eines. Kürzen Sie die Eingabe.',
    '{field} is too long: at most {x} bytes. A letter with an umlaut or accent (ä, é) counts two bytes, a plain letter, digit or space one. Shorten it.',
  ],
  member_not_utf8: ['{field} enthält ungültige Zeichen. Geben Sie den Text neu ein.', '{field} holds invalid characters. Type the text again.'],
  member_controls: [
    '{field} enthält Steuerzeichen (etwa einen Zeilenumbruch oder Tabulator). Entfernen Sie sie.',
    '{field} holds control characters (such as a line break or tab). Remove them.',
  ],
  member_bidi: [
    '{field} enthält unsichtbare Zeichen zur Schreibrichtung. Geben Sie den Text neu ein, ohne ihn aus einer anderen Quelle einzufügen.',
    '{field} holds invisible text-direction characters. Type the text again rather than pasting it.',
  ],
  member_whole: ['{field} muss eine ganze Zahl sein.', '{field} must be a whole number.'],
  member_between: ['{field} muss zwischen {x} und {y} liegen.', '{field} must be between {x} and {y}.'],
  member_switch: ['{field} muss ein oder aus sein (true, false, yes, on, 1, 0 oder leer).', '{field} must be on or off (true, false, yes, on, 1, 0 or empty).'],
  member_text: ['{field} muss ein Text sein.', '{field} must be a text.'],
  required: ['Bitte füllen Sie {field} aus.', 'Please fill in {field}.'],
  need_source: [
    'Bitte geben Sie Protokoll, Adresse und Pfad der Quelle an.',
    'Please give the source\'s protocol, address and path.',
  ],
  rule_needs_name: ['Eine Regel ohne Quelle braucht einen Namen. Geben Sie einen ein.', 'A rule without a source needs a name. Type one.'],
  bad_kind: ['Unbekannte Art des Datenpunkts. Laden Sie die Seite neu.', 'Unknown kind of data point. Reload the page.'],
  bad_mode: ['Unbekannte Betriebsart „{x}“. Wählen Sie eine aus der Liste.', 'Unknown mode "{x}". Choose one from the list.'],
  port_range: ['Der Port muss zwischen 1 und 65535 liegen.', 'The port must be between 1 and 65535.'],
  path_form: [
    'Der Pfad muss mit „/“ beginnen und darf keine Leer- oder Steuerzeichen enthalten.',
    'The path must start with "/" and hold no blanks or control characters.',
  ],
  ip_local: [
    'Die Adresse muss leer bleiben oder eine IPv4-Adresse einer Netzwerkschnittstelle dieses Rechners sein.',
    'The address must be empty or an IPv4 address of one of this machine\'s network interfaces.',
  ],
  not_ip: ['Das ist keine IP-Adresse. Geben Sie eine an, etwa 192.168.1.20.', 'That is not an IP address. Give one, such as 192.168.1.20.'],
  keep_and_set_value: [
    'Nicht gespeichert: Die Anfrage wollte den Wert der Variablen zugleich behalten und setzen. Laden Sie die Seite neu und speichern Sie erneut.',
    'Not saved: the request asked both to keep the variable\'s value and to set it. Reload the page and save again.',
  ],
  keep_and_set_entry_value: [
    'Nicht gespeichert: Die Anfrage wollte den Wert des Datenpunkts zugleich behalten und setzen. Laden Sie die Seite neu und speichern Sie erneut.',
    'Not saved: the request asked both to keep the data point\'s value and to set it. Reload the page and save again.',
  ],
  keep_not_flag: [
    'Nicht gespeichert: Die Anfrage sagte nicht eindeutig, ob der Wert bleiben soll („keepValue“ muss true oder false sein). Laden Sie die Seite neu und speichern Sie erneut.',
    'Not saved: the request did not say plainly whether the value is to stay ("keepValue" must be true or false). Reload the page and save again.',
  ],
  slot_range: ['Diesen Variablenplatz gibt es nicht. Laden Sie die Seite neu.', 'There is no such variable slot. Reload the page.'],
  count_range: ['Die Anzahl muss zwischen 1 und {x} liegen.', 'The count must be between 1 and {x}.'],
  name_not_emptied: [
    'Der Name einer Variablen kann nicht geleert werden. Lassen Sie ihn stehen, um nur den Wert zu ändern.',
    'A variable\'s name cannot be emptied. Leave it as it is to change only the value.',
  ],
  up_to_date: ['Diese Fassung ist bereits die neueste; es gibt nichts zu installieren.', 'This version is already the newest; there is nothing to install.'],
  too_slow: [
    'Die Anfrage kam nicht rechtzeitig vollständig beim Dienst an (eine langsame oder unterbrochene Verbindung); nichts wurde geändert. Versuchen Sie es erneut.',
    'The request did not reach the service in time (a slow or broken connection); nothing was changed. Try again.',
  ],
  bad_request: [
    'Der Dienst hat die Anfrage nicht verstanden. Laden Sie die Seite neu und versuchen Sie es erneut.',
    'The service did not understand the request. Reload the page and try again.',
  ],
  import_mode: ['Wählen Sie, ob der Import anhängen oder ersetzen soll.', 'Choose whether the import appends or replaces.'],
  import_no_config: [
    'Die Datei enthält keine exportierte Konfiguration. Wählen Sie eine Datei, die „Export“ geschrieben hat.',
    'The file holds no exported configuration. Choose a file that Export wrote.',
  ],
  // A refusal the app has no words for: the service's own text stands beside a sentence that says so.
  unknown_input: [
    'Der Dienst hat die Eingabe abgelehnt. Seine Meldung (englisch): „{x}“. Prüfen Sie die Eingabe.',
    'The service refused the input: {x}. Check what you typed.',
  ],
  unknown_fault: [
    'Der Dienst konnte das nicht ausführen; nichts wurde geändert. Seine Meldung (englisch): „{x}“.',
    'The service could not do this; nothing was changed. It said: {x}.',
  ],
  unknown: ['Der Dienst hat abgelehnt. Seine Meldung (englisch): „{x}“.', 'The service refused: {x}.'],
} satisfies Record<string, Pair>;

// The table itself, for the check that every language names the same parameters.
export const REFUSAL_TEXTS: Readonly<Record<string, Pair>> = W;

export type RefusalKey = keyof typeof W;

// The members the service's checks name, as the forms label them.
const FIELDS: Record<string, Pair> = {
  name: ['Der Name', 'The name'],
  description: ['Die Beschreibung', 'The description'],
  ip: ['Die Adresse', 'The address'],
  host: ['Der Host', 'The host'],
  port: ['Der Port', 'The port'],
  path: ['Der Pfad', 'The path'],
  protocol: ['Das Protokoll', 'The protocol'],
  type: ['Der Typ', 'The type'],
  cron: ['Der Zeitplan (Cron)', 'The schedule (cron)'],
  destination: ['Das Ziel', 'The destination'],
  value: ['Der Wert', 'The value'],
  options: ['Die Optionen', 'The options'],
  code: ['Der Code', 'The code'],
  script: ['Das Skript', 'The script'],
  id: ['Die Kennung', 'The id'],
  targetId: ['Das Ziel der Aufgabe', 'The task\'s target'],
  username: ['Der Benutzername', 'The user name'],
  password: ['Das Kennwort', 'The password'],
  topic: ['Das Thema (Topic)', 'The topic'],
  enabled: ['„Aktiv“', '"Enabled"'],
  active: ['„Aktiv“', '"Active"'],
};

const WHAT_GONE: Record<string, RefusalKey> = {
  'rule not found': 'gone_rule',
  'task not found': 'gone_task',
  'group not found': 'gone_group',
  'node not found': 'gone_node',
  'updateNode failed (id unknown?)': 'gone_node',
  'data point not found': 'gone_point',
};

const REQUIRED: Record<string, string[]> = {
  'name required': ['name'],
  'type required': ['type'],
  'ip required': ['ip'],
  'id required': ['id'],
  'cron required': ['cron'],
  'name/cron/targetId required': ['name', 'cron', 'targetId'],
};

const FIXED: Record<string, RefusalKey> = {
  'saved elsewhere meanwhile: this is the record as it is now': 'stale',
  'need protocol+ip+path': 'need_source',
  'sourceless rule needs a name': 'rule_needs_name',
  'kind must be rule|store|subscribe': 'bad_kind',
  'port must be 1 to 65535': 'port_range',
  "path must start with '/' and hold no blanks or control characters": 'path_form',
  "ip must be empty or an IPv4 address of this machine's network interfaces": 'ip_local',
  'not an IP address': 'not_ip',
  'idx out of range': 'slot_range',
  idx: 'slot_range',
  "'keepValue' keeps the slot's value: send no 'value' with it": 'keep_and_set_value',
  "'keepValue' keeps the entry's value: send no 'value' with it": 'keep_and_set_entry_value',
  "'keepValue' must be true or false": 'keep_not_flag',
  'already up to date': 'up_to_date',
  'admin role required': 'admin_required',
  'a variable\'s name cannot be emptied; leave "name" out to keep it and change only the value': 'name_not_emptied',
  'mode must be "append" or "replace"': 'import_mode',
  '"config" (the exported document) is required': 'import_no_config',
  'json body required': 'bad_request',
  'json object required': 'bad_request',
  'bad request': 'bad_request',
  'query cannot be read': 'bad_request',
  'subs must be an array of objects': 'bad_request',
  'the request is not valid JSON': 'bad_request',
  'the request is not valid UTF-8': 'bad_request',
  'rxDevice/rxChannel required': 'bad_request',
  'rxDevice/rxChannel/txDevice/txChannel required': 'bad_request',
  'rxDevice/rxPort required': 'bad_request',
};

// A member check: "<member> <problem>", as the service's input checks word it.
const MEMBER_PROBLEMS: [RegExp, RefusalKey][] = [
  [/^too long \(at most (\d+) bytes\)$/, 'member_too_long'],
  [/^is not valid UTF-8$/, 'member_not_utf8'],
  [/^must not hold control characters$/, 'member_controls'],
  [/^must not hold bidi control characters$/, 'member_bidi'],
  [/^must be a whole number$/, 'member_whole'],
  [/^must be between (\d+) and (\d+)$/, 'member_between'],
  [/^must be true, false, yes, on, 1, 0 or empty$/, 'member_switch'],
  [/^must be a text$/, 'member_text'],
];

const pick = (p: Pair, l: Lang) => p[l === 'de' ? 0 : 1];

function fill(key: RefusalKey, l: Lang, parts: Record<string, string> = {}): string {
  return pick(W[key], l).replace(/\{(\w+)\}/g, (_, k: string) => parts[k] ?? '');
}

function fieldName(member: string, l: Lang): string {
  const known = FIELDS[member];
  return known ? pick(known, l) : l === 'de' ? `Das Feld „${member}“` : `The field "${member}"`;
}

// "30 Sekunden", "5 minutes": a wait in the language's own words (Intl), rounded up to whole
// minutes from two minutes on.
export function waitText(seconds: number, l: Lang = getLang()): string {
  const s = Math.max(1, Math.ceil(seconds));
  const [n, unit] = s < 120 ? [s, 'second'] : [Math.ceil(s / 60), 'minute'];
  return new Intl.NumberFormat(l, { style: 'unit', unit, unitDisplay: 'long' }).format(n);
}

// The seconds of a "Retry-After" header (a number of seconds or an HTTP date); null when absent.
// How the service begins its refusal of a second login of one browser while its first is checked.
export const ONE_LOGIN_AT_A_TIME = 'one login at a time';

export function retryAfterSeconds(header: string | null | undefined, now = Date.now()): number | null {
  if (!header) return null;
  const text = header.trim();
  if (/^\d+$/.test(text)) return Number(text);
  const at = Date.parse(text);
  return Number.isNaN(at) ? null : Math.max(0, Math.ceil((at - now) / 1000));
}

interface Placed {
  key: RefusalKey;
  parts?: Record<string, string>;
}

function memberRefusal(error: string, l: Lang): Placed | null {
  const space = error.indexOf(' ');
  if (space <= 0) return null;
  const member = error.slice(0, space);
  if (!/^[A-Za-z][\w.]*$/.test(member)) return null;
  const problem = error.slice(space + 1);
  for (const [re, key] of MEMBER_PROBLEMS) {
    const m = re.exec(problem);
    if (m) return { key, parts: { field: fieldName(member, l), x: m[1] ?? '', y: m[2] ?? '' } };
  }
  return null;
}

function requiredRefusal(error: string, l: Lang): Placed | null {
  const members = REQUIRED[error];
  if (!members) return null;
  const names = members.map((m) => fieldName(m, l).replace(/^(Der|Die|Das|The) /, ''));
  const last = names.pop() as string;
  const and = l === 'de' ? ' und ' : ' and ';
  return { key: 'required', parts: { field: names.length ? names.join(', ') + and + last : last } };
}

// The app's words for a refusal; null when the app does not know it.
function known(r: Refusal, l: Lang): Placed | null {
  const error = r.error.trim();
  const wait = waitText(r.retryAfter ?? 1, l);
  // A wait that has passed (a count-down at its end, or "Retry-After: 0") says "now".
  const when = r.retryAfter === 0 ? (l === 'de' ? 'jetzt' : 'now') : `in ${wait}`;
  if (r.status === 429 && error === 'too many failed attempts')
    return r.retryAfter != null ? { key: 'locked_out', parts: { wait } } : { key: 'locked_out_no_wait' };
  if (FIXED[error]) return { key: FIXED[error] };
  const gone = WHAT_GONE[error];
  if (gone) return { key: gone };
  const taken = /^rule name '(.*)' already in use( by another source)?$/.exec(error);
  if (taken) return { key: 'name_taken', parts: { x: taken[1] } };
  const mode = /^unknown mode "(.*)" \(expected [^)]*\)$/.exec(error);
  if (mode) return { key: 'bad_mode', parts: { x: mode[1] } };
  const count = /^count must be 1 to (\d+)$/.exec(error);
  if (count) return { key: 'count_range', parts: { x: count[1] } };
  const member = memberRefusal(error, l) ?? requiredRefusal(error, l);
  if (member) return member;
  if (r.status === 503 || r.status === 429) {
    if (error.startsWith('busy: another save of this kind')) return { key: 'busy_saving', parts: { when } };
    if (error.startsWith('password checks are busy')) return { key: 'busy_passwords', parts: { when } };
    if (error.startsWith(ONE_LOGIN_AT_A_TIME)) return { key: 'one_login_at_a_time', parts: { when } };
    const off = /^(dante|discovery|livewire) off$|^(syslog) server unavailable$/.exec(error);
    if (off) return { key: 'service_off', parts: { x: off[1] ?? off[2] } };
    return { key: 'busy', parts: { when } };
  }
  if (r.status === 408 || /^the request( head| body)? did not arrive/.test(error)) return { key: 'too_slow' };
  // The front's checks of the request's framing: a browser's own request never fails them.
  if ((r.status === 400 || r.status === 431 || r.status === 501) && /^(the (request|HTTP\/1\.1 request|transfer coding)\b|a chunk line )/.test(error))
    return { key: 'bad_request' };
  if (r.status === 507) return { key: 'disk_full' };
  const large = /^request body too large \(at most (.*)\)$/.exec(error);
  if (r.status === 413 && large) return { key: 'too_large', parts: { x: large[1] } };
  if (r.status === 404 && (error === 'not found' || error.startsWith('no route for ') || / route$/.test(error)))
    return { key: 'gone_other' };
  return null;
}

// Whether the app has its own words for this refusal (the service's text is then not shown).
export function isKnownRefusal(r: Refusal, l: Lang = getLang()): boolean {
  return known(r, l) !== null || isLoginRefusal(r) || authReasonText(r.error, l) !== r.error;
}

function isLoginRefusal(r: Refusal): boolean {
  return (r.status === 401 || r.status === 403) && (typeof r.reason === 'string' || /^login required\b|^login ended\b/.test(r.error));
}

// What the user reads for a refusal of the service, in language `l`.
export function refusalText(r: Refusal, l: Lang = getLang()): string {
  // A login that ended: the why is in "reason" ("login required" stays the text of "error").
  if (isLoginRefusal(r)) {
    const why = whyEnded({ reason: r.reason });
    if (why) return loginEndText(why, l);
    // "login required: the login of this request ended" (the front, while a body arrived).
    if (/^login required: /.test(r.error)) return loginEndText('', l);
  }
  const auth = authReasonText(r.error, l);
  if (auth !== r.error) return auth;
  const placed = known(r, l);
  if (placed) return fill(placed.key, l, placed.parts);
  const x = r.error || `HTTP ${r.status}`;
  if (r.status >= 500) return fill('unknown_fault', l, { x });
  if (r.status === 400 || r.status === 413) return fill('unknown_input', l, { x });
  return fill('unknown', l, { x });
}
