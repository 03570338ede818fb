// UI texts in German and English (the manuals come in seven languages). German is the default unless the browser prefers English
// or the user picked a language (kept in localStorage).

export type Lang = 'de' | 'en';

const T = {
  appName: ['Tolvareen', 'Tolvareen'],
  nav_nodes: ['Knoten', 'Nodes'],
  nav_points: ['Datenpunkte', 'Data points'],
  nav_scripts: ['Skript-Regeln', 'Script rules'],
  nav_vars: ['Globale Variablen', 'Global variables'],
  nav_logs: ['Protokoll', 'Logs'],
  nav_schedule: ['Zeitpläne', 'Scheduled tasks'],
  nav_config: ['Export / Import', 'Export / import'],
  nav_security: ['Sicherheit', 'Security'],
  nav_update: ['Aktualisierung', 'Update'],
  nav_facility: ['Netzwerk-Audio', 'Network audio'],
  nav_discovery: ['Erkennung', 'Discovery'],
  nav_syslog: ['Syslog', 'Syslog'],
  nav_dante: ['Dante', 'Dante'],
  nav_ravenna: ['RAVENNA', 'RAVENNA'],
  nav_livewire: ['Livewire', 'Livewire'],
  nav_routing: ['Routing-Gruppen', 'Routing groups'],
  nav_monitor: ['Abhören', 'Audio monitor'],
  nav_manual: ['Handbuch', 'Manual'],
  facility_later: ['Diese Seite folgt mit den Netzwerk-Audio-Diensten.', 'This page arrives with the network audio services.'],
  conn_open: ['Verbunden', 'Connected'],
  conn_connecting: ['Verbinde …', 'Connecting …'],
  conn_closed: ['Getrennt', 'Disconnected'],
  login_title: ['Anmeldung', 'Log in'],
  login_text: ['Für den Zugriff aus dem Netzwerk ist das Kennwort nötig.', 'Access over the network needs the password.'],
  password: ['Kennwort', 'Password'],
  password_repeat: ['Kennwort wiederholen', 'Repeat password'],
  password_current: ['Aktuelles Kennwort', 'Current password'],
  login: ['Anmelden', 'Log in'],
  logout: ['Abmelden', 'Log out'],
  wrong_password: ['Falsches Kennwort', 'Wrong password'],
  closed_title: ['Fernzugriff geschlossen', 'Remote access closed'],
  closed_text: [
    'Der Fernzugriff bleibt geschlossen, bis auf dem Rechner des Dienstes selbst ein Kennwort gesetzt wurde (Seite „Sicherheit“, geöffnet über http://localhost:9164/).',
    'Remote access stays closed until a password has been set on the machine that runs the service (page "Security", opened at http://localhost:9164/).',
  ],
  retry: ['Erneut prüfen', 'Check again'],
  loading: ['Lädt …', 'Loading …'],
  save: ['Speichern', 'Save'],
  cancel: ['Abbrechen', 'Cancel'],
  delete: ['Löschen', 'Delete'],
  edit: ['Bearbeiten', 'Edit'],
  add: ['Hinzufügen', 'Add'],
  create: ['Anlegen', 'Create'],
  refresh: ['Aktualisieren', 'Refresh'],
  close: ['Schließen', 'Close'],
  confirm_delete: ['Wirklich löschen?', 'Really delete?'],
  name: ['Name', 'Name'],
  type: ['Typ', 'Type'],
  host: ['Adresse', 'Address'],
  port: ['Port', 'Port'],
  state: ['Zustand', 'State'],
  options: ['Optionen', 'Options'],
  value: ['Wert', 'Value'],
  filter: ['Filter …', 'Filter …'],
  none: ['(keine)', '(none)'],
  saved: ['Gespeichert', 'Saved'],
  error: ['Fehler', 'Error'],
  st_connected: ['verbunden', 'connected'],
  st_connecting: ['verbindet', 'connecting'],
  st_failed: ['Fehler', 'failed'],
  st_disconnected: ['getrennt', 'disconnected'],
  node_add: ['Knoten hinzufügen', 'Add node'],
  node_edit: ['Knoten bearbeiten', 'Edit node'],
  node_kind: ['Art', 'Kind'],
  node_tree: ['Parameterbaum', 'Parameter tree'],
  node_none: ['Noch keine Knoten.', 'No nodes yet.'],
  node_password_hint: ['leer lassen, wenn das Gerät keines braucht', 'leave empty when the device needs none'],
  node_token_dhd: ['Zugriffs-Token (Control API)', 'Access token (Control API)'],
  node_token_dhd_hint: ['das Token, das im Core für die Control API eingetragen ist', 'the token configured on the core for the Control API'],
  node_token_auron: ['Bearer-Token', 'Bearer token'],
  node_levels: ['Pegel', 'Levels'],
  levels_waiting: ['Warte auf Pegel vom Pult …', 'Waiting for levels from the console …'],
  file_options: ['Datei-Optionen', 'File options'],
  file_name: ['Dateiname (im Ordner „files“)', 'File name (in the "files" folder)'],
  file_format: ['Format', 'Format'],
  usb_device: ['Gerät', 'Device'],
  usb_device_hint: ['Seriennummer, Teil des Namens oder VID:PID; leer = erstes Pult', 'serial, part of the name or VID:PID; empty = first console'],
  usb_pick: ['Angeschlossenes Gerät wählen', 'Pick an attached device'],
  usb_pick_none: ['— von Hand eingeben —', '— type it in —'],
  usb_consoles: ['Pulte', 'Consoles'],
  usb_others: ['Andere Atmel-Geräte', 'Other Atmel devices'],
  usb_none_found: ['Kein USB-Gerät von D&R gefunden.', 'No D&R USB device found.'],
  usb_unavailable: ['USB-HID ist auf diesem Rechner nicht nutzbar.', 'USB-HID cannot be used on this machine.'],
  usb_refresh: ['Neu suchen', 'Search again'],
  file_header: ['Erste Zeile enthält Spaltennamen', 'First row holds the column names'],
  file_delimiter: ['Trennzeichen', 'Delimiter'],
  auto: ['automatisch', 'automatic'],
  tree_empty: ['Der Baum ist leer.', 'The tree is empty.'],
  tree_pick_source: ['als Quelle', 'as source'],
  tree_pick_dest: ['als Ziel', 'as destination'],
  tree_picked: ['Übernommen: ', 'Picked: '],
  readonly: ['nur lesen', 'read-only'],
  kind_rule: ['Regeln', 'Rules'],
  kind_store: ['Speicher', 'Store'],
  kind_subscribe: ['Abonnements', 'Subscriptions'],
  source: ['Quelle', 'Source'],
  destination: ['Ziel', 'Destination'],
  protocol: ['Protokoll', 'Protocol'],
  ip: ['Knoten / Host', 'Node / host'],
  path: ['Pfad', 'Path'],
  variable: ['Variable', 'Variable'],
  mode: ['Modus', 'Mode'],
  code: ['Code', 'Code'],
  active: ['aktiv', 'active'],
  log_flag: ['protokollieren', 'log'],
  log_by_name: ['für alle Regeln gleichen Namens', 'for every rule of the same name'],
  sent: ['Gesendet', 'Sent'],
  fired: ['Ausgelöst', 'Fired'],
  updated: ['Aktualisiert', 'Updated'],
  point_new: ['Neuer Eintrag', 'New entry'],
  point_kind: ['Art des Eintrags', 'Kind of entry'],
  point_sourceless: ['ohne Quelle (nur manuell / Live-Vorlage)', 'without source (manual / live template)'],
  inject: ['Wert einspeisen', 'Inject value'],
  fire: ['Auslösen', 'Fire'],
  fire_value: ['Wert (optional)', 'Value (optional)'],
  fired_n: ['Ausgelöste Regeln: ', 'Rules fired: '],
  entries: ['Einträge', 'entries'],
  not_changed: ['Keine Änderung', 'Nothing changed'],
  pick_from_tree: ['Aus dem Parameterbaum eines Knotens wählen', 'Pick from a node parameter tree'],
  script_new: ['Neue Skript-Regel', 'New script rule'],
  language: ['Sprache', 'Language'],
  output_node: ['Ausgabeknoten', 'Output node'],
  output_path: ['Ausgabepfad', 'Output path'],
  run: ['Ausführen', 'Run'],
  run_result: ['Ergebnis', 'Result'],
  no_logs: ['Keine Einträge.', 'No entries.'],
  idx: ['Index', 'Index'],
  vars_show_all: ['Alle 1000 Plätze zeigen', 'Show all 1000 slots'],
  level: ['Stufe', 'Level'],
  message: ['Meldung', 'Message'],
  time: ['Zeit', 'Time'],
  task_new: ['Neue Aufgabe', 'New task'],
  cron: ['Cron-Ausdruck', 'Cron expression'],
  enabled: ['aktiv', 'enabled'],
  action: ['Aktion', 'Action'],
  target: ['Ziel', 'Target'],
  payload: ['Modus / Nutzdaten', 'Mode / payload'],
  last_triggered: ['Zuletzt ausgelöst', 'Last triggered'],
  next_runs: ['Nächste Ausführungen', 'Next runs'],
  cron_never: ['Dieser Ausdruck löst nie aus.', 'This expression never fires.'],
  cron_local: ['in der Ortszeit dieses Browsers', 'in this browser’s local time'],
  export_title: ['Konfiguration exportieren', 'Export the configuration'],
  export_text: ['Lädt die ganze Konfiguration als JSON-Datei herunter.', 'Downloads the whole configuration as a JSON file.'],
  export_secrets: ['Kennwörter der Knoten mitexportieren (im Klartext)', 'Include the node passwords (in clear text)'],
  export_btn: ['Export herunterladen', 'Download export'],
  import_title: ['Konfiguration importieren', 'Import a configuration'],
  import_append: ['Ergänzen (append)', 'Append'],
  import_replace: ['Ersetzen (replace)', 'Replace'],
  import_btn: ['Importieren', 'Import'],
  import_confirm_replace: ['Die aktuelle Konfiguration wird ersetzt. Fortfahren?', 'The current configuration will be replaced. Continue?'],
  import_report: ['Importbericht', 'Import report'],
  import_bad_file: ['Die Datei ist kein gültiges JSON.', 'The file is not valid JSON.'],
  backup: ['Sicherungskopie', 'Safety copy'],
  section: ['Bereich', 'Section'],
  added: ['neu', 'added'],
  updated_n: ['geändert', 'updated'],
  unchanged: ['unverändert', 'unchanged'],
  skipped: ['übersprungen', 'skipped'],
  warnings: ['Warnungen', 'Warnings'],
  reason: ['Grund', 'Reason'],
  sec_state_set: ['Ein Kennwort ist gesetzt: Zugriff aus dem Netzwerk nach Anmeldung.', 'A password is set: network access after login.'],
  sec_state_unset: ['Kein Kennwort gesetzt: nur Zugriff vom Rechner selbst.', 'No password set: access from the machine itself only.'],
  sec_set: ['Kennwort setzen', 'Set password'],
  sec_clear: ['Kennwort löschen (Fernzugriff schließen)', 'Clear password (close remote access)'],
  sec_mismatch: ['Die Kennwörter stimmen nicht überein.', 'The passwords do not match.'],
  sec_you: ['Sie sind', 'You are'],
  sec_local: ['lokal verbunden', 'connected locally'],
  sec_remote: ['über das Netzwerk verbunden', 'connected over the network'],
  role: ['Rolle', 'Role'],
  upd_check: ['Nach Aktualisierung suchen', 'Check for update'],
  upd_current: ['Installierte Version', 'Installed version'],
  upd_latest: ['Neueste Version', 'Latest version'],
  upd_available: ['Eine neue Version ist verfügbar.', 'A new version is available.'],
  upd_none: ['Der Dienst ist auf dem neuesten Stand.', 'The service is up to date.'],
  upd_install: ['Jetzt installieren', 'Install now'],
  upd_started: ['Das Installationsprogramm wurde gestartet.', 'The installer has been started.'],
  not_found: ['Seite nicht gefunden.', 'Page not found.'],
  home_title: ['Übersicht', 'Overview'],
  home_nodes: ['Knoten', 'Nodes'],
  home_connected: ['verbunden', 'connected'],
  actions: ['Aktionen', 'Actions'],
  filter_label: ['Einträge filtern', 'Filter the entries'],
  fire_waiting: ['Ausgelöst; warte auf die Rückmeldung des Dienstes …', 'Fired; waiting for the service to report …'],
  fire_sent: ['Gesendet:', 'Sent'],
  fire_nothing_sent: ['Die Regel wurde ausgelöst, hat aber nichts gesendet, zuletzt', 'The rule fired but sent nothing, last fired'],
  fire_none: [
    'Der Dienst hat keine Auslösung gemeldet. Der Grund steht im Protokoll des Dienstes (data/tolvareen.log).',
    'The service reported no firing. The reason is in the service log (data/tolvareen.log).',
  ],
  fire_see_log: [
    'Der Grund (Skriptfehler, Zeitlimit, Ziel lehnt ab, kein Ziel) steht im Protokoll des Dienstes (data/tolvareen.log).',
    'The reason (a script error, the time limit, a destination that refused it, no destination) is in the service log (data/tolvareen.log).',
  ],
  fire_zero: ['Keine Regel dieses Namens wurde ausgelöst.', 'No rule of this name fired.'],
  import_done_append: ['Import abgeschlossen (ergänzt).', 'Import done (appended).'],
  import_done_replace: ['Import abgeschlossen (ersetzt).', 'Import done (replaced).'],
  import_failed: ['Der Import wurde abgelehnt, nichts wurde geändert:', 'The import was refused and nothing was changed:'],
  import_file: ['Konfigurationsdatei', 'Configuration file'],
  import_more_errors: ['… und weitere Fehler.', '… and more errors.'],
  import_skipped_title: ['Übersprungen', 'Skipped'],
  inactive: ['inaktiv', 'inactive'],
  logs_empty_what: [
    'Diese Liste zeigt Protokollzeilen, die andere Programme in die Tabelle „logs“ der Datenbank geschrieben haben; der Dienst selbst schreibt dort nichts.',
    'This list shows log lines that other programs wrote into the database table "logs"; the service itself writes none there.',
  ],
  logs_empty_rules: [
    'Regeln mit gesetztem Protokoll-Schalter melden jedes Auslösen als interne Syslog-Meldung.',
    'Rules with their log switch on report each firing as an internal syslog message.',
  ],
  logs_empty_file: ['Das eigene Protokoll des Dienstes ist die Datei', 'The service’s own log is the file'],
  logs_empty_file_where: [
    'im Datenordner des Dienstes ($PROGRAMDATA/Kestrabond/Norvelcom/Tolvareen/, ohne $PROGRAMDATA der Programmordner), sofern der Schlüssel „log.file“ nichts anderes sagt.',
    'in the service’s data folder ($PROGRAMDATA/Kestrabond/Norvelcom/Tolvareen/, or the program’s folder without $PROGRAMDATA), unless the key "log.file" says otherwise.',
  ],
  lua_checked_on_run: ['Lua wird erst beim Ausführen geprüft.', 'Lua is checked when it runs.'],
  menu: ['Menü', 'Menu'],
  nav_main: ['Hauptnavigation', 'Main navigation'],
  node_failed_see_log: ['Grund: siehe Protokoll des Dienstes (data/tolvareen.log)', 'Reason: see the service log (data/tolvareen.log)'],
  pick_node: ['Knoten', 'Node'],
  point_kinds: ['Arten von Einträgen', 'Kinds of entries'],
  rule_created_inactive: [
    'Neue Regeln sind inaktiv: in der Liste mit dem Schalter „aktiv“ einschalten.',
    'New rules start inactive: switch them on with "active" in the list.',
  ],
  scripts_none: ['Noch keine Skript-Regeln.', 'No script rules yet.'],
  syntax_at_end: ['Am Ende des Codes', 'At the end of the code'],
  syntax_line: ['Zeile', 'Line'],
  tasks_none: ['Noch keine Aufgaben.', 'No tasks yet.'],
} as const;

export type Key = keyof typeof T;

function initialLang(): Lang {
  try {
    const saved = localStorage.getItem('tvq.lang');
    if (saved === 'de' || saved === 'en') return saved;
  } catch {
    /* storage blocked */
  }
  const prefs = typeof navigator !== 'undefined' ? navigator.languages ?? [navigator.language] : [];
  for (const p of prefs) {
    const l = (p || '').toLowerCase();
    if (l.startsWith('de')) return 'de';
    if (l.startsWith('en')) return 'en';
  }
  return 'de';
}

let lang: Lang = initialLang();
const listeners = new Set<() => void>();

export function getLang(): Lang {
  return lang;
}

export function setLang(l: Lang): void {
  lang = l;
  try {
    localStorage.setItem('tvq.lang', l);
  } catch {
    /* storage blocked */
  }
  document.documentElement.lang = l;
  listeners.forEach((f) => f());
}

export function onLang(f: () => void): () => void {
  listeners.add(f);
  return () => listeners.delete(f);
}

export function t(key: Key): string {
  return T[key][lang === 'de' ? 0 : 1];
}
