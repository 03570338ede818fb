// UI texts in German and English (the manuals come in seven languages). German is the default unless the browser prefers English
// or the user picked a language (kept in localStorage).

import { CREATE_TEXTS } from './createTexts';
import { SCRIPT_ERROR_TEXTS } from './scriptErrorTexts';
import { SESSION_TEXTS } from './sessionTexts';
import { ANSWER_TEXTS } from './answerTexts';

export type Lang = 'de' | 'en';

const T = {
  ...SESSION_TEXTS,
  ...CREATE_TEXTS,
  ...SCRIPT_ERROR_TEXTS,
  ...ANSWER_TEXTS,
  appName: ['Tolvareen', 'Tolvareen'],
  nav_nodes: ['Knoten', 'Nodes'],
  nav_points: ['Datenpunkte', 'Data points'],
  nav_scripts: ['Skript-Regeln', 'Script rules'],
  nav_vars: ['Globale Variablen', 'Global variables'],
  nav_logs: ['Protokoll', 'Logs'],
  nav_schedule: ['Geplante Aufgaben', 'Scheduled tasks'],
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
  conn_refused_short: ['abgewiesen', 'refused'],
  conn_refused_browsers: [
    'Der Dienst nimmt dieses Fenster nicht an: Es sind zu viele Fenster oder Tabs mit ihm verbunden. Schließen Sie einige davon, oder bitten Sie den Administrator, die Grenze zu erhöhen.',
    'The service does not take this window: too many windows or tabs are connected to it. Close some of them, or ask the administrator to raise the limit.',
  ],
  conn_refused_address: [
    'Der Dienst nimmt dieses Fenster nicht an: Von diesem Rechner sind zu viele Fenster oder Tabs mit ihm verbunden. Schließen Sie einige davon.',
    'The service does not take this window: too many windows or tabs on this computer are connected to it. Close some of them.',
  ],
  conn_retrying: ['Dieses Fenster versucht es von selbst wieder, in wachsenden Abständen.', 'This window tries again on its own, waiting a little longer each time.'],
  conn_refused_detail: ['Meldung des Dienstes', 'The service said'],
  conn_try_now: ['Jetzt versuchen', 'Try now'],
  // syslog, discovery and Livewire screens
  fac_reception: ['Empfang', 'Reception'],
  fac_receiving: ['Empfang ein', 'Receiving'],
  fac_not_receiving: ['Empfang aus', 'Not receiving'],
  fac_port: ['UDP-Port', 'UDP port'],
  fac_all: ['Alle', 'All'],
  fac_severity: ['Schweregrad', 'Severity'],
  fac_source: ['Quelle', 'Source'],
  fac_host: ['Hostname', 'Host name'],
  fac_app: ['Anwendung', 'Application'],
  fac_syslog_empty: ['Noch keine Syslog-Meldungen.', 'No syslog messages yet.'],
  fac_shown: ['angezeigt', 'shown'],
  fac_kind: ['Art', 'Kind'],
  fac_peer: ['Absender', 'Sender address'],
  fac_summary: ['Zusammenfassung', 'Summary'],
  fac_channels: ['Kanäle', 'Channels'],
  fac_interface: ['Netzwerkschnittstelle', 'Network interface'],
  fac_all_interfaces: ['Alle geeigneten', 'All suitable'],
  fac_other_address: ['Andere Adresse dieses Rechners …', 'Another address of this machine …'],
  fac_other_address_hint: [
    'Eine Adresse, die die Liste auslässt, etwa eine link-lokale (169.254.x.x)',
    'An address the list leaves out, such as a link-local one (169.254.x.x)',
  ],
  fac_use_address: ['Verwenden', 'Use'],
  fac_clear: ['Leeren', 'Clear'],
  disc_silent_switches: [
    'Hier wird nur auf SAP- und Livewire-Ankündigungen gehört. MDNS und DANTE zeigen hier nichts: Dante-Geräte stehen auf der Seite „Dante“, mDNS-Dienste auf der Seite „RAVENNA“.',
    'Only SAP and Livewire announcements are listened for here. MDNS and DANTE show nothing here: Dante devices are on the "Dante" page, mDNS services on the "RAVENNA" page.',
  ],
  fac_packets_empty: ['Noch keine Ankündigungen empfangen.', 'No announcements received yet.'],
  fac_details: ['Inhalt', 'Contents'],
  fac_devices: ['Geräte', 'Devices'],
  fac_sources: ['Quellen', 'Sources'],
  fac_destinations: ['Ziele', 'Destinations'],
  fac_lw_empty: ['Keine Livewire-Geräte bekannt.', 'No Livewire devices known.'],
  fac_device: ['Gerät', 'Device'],
  fac_address: ['Adresse', 'Address'],
  fac_product: ['Produkt', 'Product'],
  fac_lwrp: ['LWRP', 'LWRP'],
  fac_stream: ['Stream', 'Stream'],
  fac_route_title: ['Ziel schalten', 'Route a destination'],
  fac_rx_port: ['Ziel-Nr.', 'Destination no.'],
  fac_route: ['Schalten', 'Route'],
  fac_unroute: ['Trennen', 'Unroute'],
  fac_route_ok: ['Befehl gesendet.', 'Command sent.'],
  fac_route_failed: ['Das Gerät hat den Befehl nicht angenommen.', 'The device did not take the command.'],
  login_title: ['Anmeldung', 'Log in'],
  login_text: ['Für den Zugriff aus dem Netzwerk ist das Kennwort nötig.', 'Access over the network needs the password.'],
  password: ['Kennwort', 'Password'],
  password_repeat: ['Kennwort wiederholen', 'Repeat password'],
  password_current: ['Aktuelles Kennwort', 'Current password'],
  login: ['Anmelden', 'Log in'],
  logout: ['Abmelden', 'Log out'],
  session_ended_title: ['Anmeldung beendet', 'Login ended'],
  session_ended_text: [
    'Melden Sie sich wieder an, um Ihre ungespeicherten Änderungen zu behalten und zu speichern.',
    'Log in again to keep your unsaved changes and save them.',
  ],
  session_discard: ['Änderungen verwerfen', 'Discard changes'],
  wrong_password: ['Falsches Kennwort', 'Wrong password'],
  closed_title: ['Fernzugriff geschlossen', 'Remote access closed'],
  closed_text: [
    'Der Fernzugriff bleibt geschlossen, bis auf dem Rechner des Dienstes selbst ein Kennwort gesetzt wurde (Seite „Sicherheit“, geöffnet über {address}).',
    'Remote access stays closed until a password has been set on the machine that runs the service (page "Security", opened at {address}).',
  ],
  retry: ['Erneut prüfen', 'Check again'],
  loading: ['Lädt …', 'Loading …'],
  save: ['Speichern', 'Save'],
  cancel: ['Abbrechen', 'Cancel'],
  delete: ['Löschen', 'Delete'],
  edit: ['Bearbeiten', 'Edit'],
  add: ['Hinzufügen', 'Add'],
  create: ['Anlegen', 'Create'],
  update: ['Aktualisieren', 'Update'],
  point_replaces_rule: [
    'Eine Regel mit dieser Quelle und diesem Ziel gibt es schon; Speichern legt keine neue an, sondern aktualisiert die Regel',
    'A rule with this source and destination exists already; saving makes no new rule but updates the rule',
  ],
  point_replaces: [
    'Einen Eintrag mit dieser Quelle gibt es schon; Speichern legt keinen neuen an, sondern aktualisiert den Eintrag',
    'An entry with this source exists already; saving makes no new one but updates the entry',
  ],
  point_created: ['angelegt.', 'created.'],
  point_updated: ['aktualisiert (ein Eintrag mit dieser Quelle bestand schon).', 'updated (an entry with this source existed already).'],
  point_updated_rule: [
    'aktualisiert (eine Regel mit dieser Quelle und diesem Ziel bestand schon).',
    'updated (a rule with this source and destination existed already).',
  ],
  outcome_pending: ['Ergebnis unterwegs', 'outcome on its way'],
  refresh: ['Aktualisieren', 'Refresh'],
  close: ['Schließen', 'Close'],
  tree_no_rule_writes: [
    'Diese Art nimmt keine Regel-Schreibvorgänge an; Skripte erreichen sie mit tvq.node.send.',
    'This kind takes no rule writes; scripts reach it with tvq.node.send.',
  ],
  tree_no_writes_at_all: [
    'Diese Art nimmt weder Regel-Schreibvorgänge noch Befehle an; ihre Werte dienen als Quellen.',
    'This kind takes neither rule writes nor commands; its values serve as sources.',
  ],
  skip_to_content: ['Zum Inhalt springen', 'Skip to content'],
  discard_changes: ['Ungespeicherte Änderungen verwerfen?', 'Discard the unsaved changes?'],
  stale_title: ['Inzwischen anderswo gespeichert', 'Saved elsewhere meanwhile'],
  stale_text: [
    'Jemand anderes hat dies gespeichert, seit Sie es geöffnet haben. „Meine behalten“ speichert Ihre Änderungen; was Sie nicht geändert haben, behält die andere Fassung.',
    'Someone else saved this since you opened it. "Keep mine" saves your changes; what you did not change keeps the other version.',
  ],
  stale_text_own_tab: [
    'Sie haben dies in einem anderen Tab oder Fenster dieses Browsers gespeichert, seit es hier geöffnet wurde. „Meine behalten“ speichert die Änderungen dieses Tabs; was Sie hier nicht geändert haben, behält die Fassung des anderen Tabs.',
    'You saved this in another tab or window of this browser since it was opened here. "Keep mine" saves this tab\'s changes; what you did not change here keeps the other tab\'s version.',
  ],
  stale_keep_mine: ['Meine behalten', 'Keep mine'],
  stale_take_theirs: ['Die andere übernehmen', 'Take theirs'],
  stale_compare: ['Vergleichen', 'Compare'],
  stale_field: ['Feld', 'Field'],
  stale_opened: ['Beim Öffnen', 'When opened'],
  stale_theirs: ['Jetzt gespeichert', 'Saved now'],
  stale_mine: ['Mit „Meine behalten“', 'With "Keep mine"'],
  stale_took_theirs: [
    'Die andere Fassung wurde übernommen; Ihre Änderungen sind verworfen.',
    'The other version was taken; your changes are discarded.',
  ],
  stale_not_saved: ['Nichts gespeichert; Ihre Änderungen stehen noch im Formular.', 'Nothing saved; your changes are still in the form.'],
  stale_empty: ['(leer)', '(empty)'],
  confirm_delete: ['Wirklich löschen?', 'Really delete?'],
  node_used_by_rules: [
    'Diese Regeln verwenden den Knoten als Quelle oder Ziel und bleiben danach ohne ihn: {rules}.',
    'These rules use the node as their source or destination and are left without it: {rules}.',
  ],
  and_more: ['und {n} weitere', 'and {n} more'],
  confirm_delete_task: ['Die geplante Aufgabe „{name}“ wirklich löschen?', 'Really delete the scheduled task "{name}"?'],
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
  node_not_connected_yet: ['Noch nicht verbunden', 'Not connected yet'],
  node_connection_dropped: ['Verbindung verloren', 'Connection lost'],
  node_add: ['Knoten hinzufügen', 'Add node'],
  node_edit: ['Knoten bearbeiten', 'Edit node'],
  node_kind: ['Art', 'Kind'],
  node_tree: ['Parameterbaum', 'Parameter tree'],
  node_none: ['Noch keine Knoten.', 'No nodes yet.'],
  node_password_hint: ['leer lassen, wenn das Gerät keines braucht', 'leave empty when the device needs none'],
  node_password_hint_mqtt: [
    'wird mit dem Benutzernamen „tolvareen“ gesendet; leer lassen, wenn der Broker anonyme Clients annimmt (dann wird auch kein Benutzername gesendet)',
    'sent with the user name "tolvareen"; leave empty when the broker takes anonymous clients (then no user name is sent either)',
  ],
  node_token_dhd: ['Zugriffs-Token (Control API)', 'Access token (Control API)'],
  node_token_dhd_hint: ['das Token, das im Core für die Control API eingetragen ist', 'the token configured on the core for the Control API'],
  node_token_auron: ['Bearer-Token', 'Bearer token'],
  node_token_http: ['Token (Bearer)', 'Token (Bearer)'],
  node_token_http_hint: [
    'wird bei jeder Anfrage als „Authorization: Bearer …“ gesendet; leer lassen, wenn das Gerät keines verlangt',
    'sent with every request as "Authorization: Bearer …"; leave empty when the device asks for none',
  ],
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
  midi_device: ['MIDI-Gerät (Teil des Namens)', 'MIDI device (part of the name)'],
  midi_device_hint: ['leer = der Anschluss mit der Nummer im Feld Port', 'empty = the port numbered in the Port field'],
  midi_pick: ['MIDI-Anschluss wählen', 'Pick a MIDI port'],
  midi_inputs: ['Eingänge', 'Inputs'],
  midi_outputs: ['Ausgänge', 'Outputs'],
  midi_none_found: ['Kein MIDI-Anschluss gefunden.', 'No MIDI port found.'],
  midi_unavailable: ['MIDI ist auf diesem Rechner nicht nutzbar.', 'MIDI cannot be used on this machine.'],
  file_header: ['Erste Zeile enthält Spaltennamen', 'First row holds the column names'],
  file_delimiter: ['Trennzeichen', 'Delimiter'],
  auto: ['automatisch', 'automatic'],
  tree_empty: ['Der Baum ist leer.', 'The tree is empty.'],
  tree_state_only: ['nur Anzeige', 'display only'],
  tree_state_only_note: [
    'Dieser Baum zeigt nur den letzten Austausch des Knotens; nichts darin ist Quelle oder Ziel einer Regel. Als Ziel nimmt diese Art Pfade wie {form} an: Geben Sie einen im Feld „Pfad im Ziel“ ein.',
    'This tree shows only the node’s last exchange; nothing in it is a rule’s source or destination. As a destination this kind takes paths like {form}: type one into "Destination path".',
  ],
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
  node_typed: ['(Adresse eingeben)', '(type an address)'],
  destination_path: ['Pfad im Ziel', 'Destination path'],
  destination_form: ['Diese Art nimmt Pfade wie {form} an.', 'This kind takes paths like {form}.'],
  node_takes_no_rule_writes: ['nimmt keine Regel-Schreibvorgänge an', 'takes no rule writes'],
  destination_takes_no_writes: ['Diese Art nimmt keine Regel-Schreibvorgänge an.', 'This kind takes no rule writes.'],
  destination_address: ['Zieladresse', 'Destination address'],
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
  not_changed: ['Keine Änderung', 'Nothing changed'],
  pick_from_tree: ['Aus dem Parameterbaum eines Knotens wählen', 'Pick from a node parameter tree'],
  script_new: ['Neue Skript-Regel', 'New script rule'],
  language: ['Sprache', 'Language'],
  output_node: ['Ausgabeknoten', 'Output node'],
  output_path: ['Ausgabepfad', 'Output path'],
  output_is_a_note: [
    'Nur ein Vermerk: Der Lauf nennt den Knoten in seiner Protokollzeile, schreibt aber nichts dorthin. Werte sendet der Code mit tvq.node.send.',
    'A note only: a run names this node in its log line but writes nothing to it. The code sends values with tvq.node.send.',
  ],
  output_path_is_a_note: ['Nur ein Vermerk; der Lauf schreibt nichts dorthin.', 'A note only; a run writes nothing there.'],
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
  cron_none_soon: ['In den nächsten 400 Tagen keine Ausführung.', 'No run in the next 400 days.'],
  cron_service_time: ['in der Zeit des Dienstes, {zone}', 'in the service’s time, {zone}'],
  cron_in_browser: ['in diesem Browser {time}', 'in this browser {time}'],
  next_runs_unknown: ['Nächste Ausführungen unbekannt', 'Next runs unknown'],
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
  sec_change: ['Kennwort ändern', 'Change password'],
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
  upd_not_configured: [
    'Die Suche nach Aktualisierungen ist nicht eingerichtet: Der Dienst kennt keine Adresse, unter der er nach neuen Versionen fragen könnte.',
    'The update check is not set up: the service knows no address to ask for new versions.',
  ],
  upd_none: ['Der Dienst ist auf dem neuesten Stand.', 'The service is up to date.'],
  upd_install: ['Jetzt installieren', 'Install now'],
  upd_started: ['Das Installationsprogramm wurde gestartet.', 'The installer has been started.'],
  upd_left_for_admin: [
    'Das Installationsprogramm wurde heruntergeladen, seine SHA-256-Prüfsumme geprüft, und es liegt für den Administrator bereit: Der Dienst hat keine Desktop-Sitzung, in der er es starten könnte.',
    'The installer was downloaded, its SHA-256 checksum checked, and it is left for the administrator to run: the service has no desktop session to start it in.',
  ],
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
    'Der Dienst hat die Auslösung angenommen, aber keine gemeldet. Unter „Letztes Ergebnis“ erscheint, was er später meldet.',
    'The service took the request but reported no firing. "Last outcome" shows what it reports later.',
  ],
  fire_no_reason_yet: [
    'Einen Grund hat der Dienst noch nicht gemeldet; er erscheint unter „Letztes Ergebnis“, sobald er eintrifft.',
    'The service has not reported a reason yet; it appears under "Last outcome" as soon as it comes.',
  ],
  fire_no_destination: ['Ausgelöst; die Regel hat kein Ziel und vermerkt nur die Auslösung', 'Fired; the rule has no destination and only records its firing'],
  fire_script_ran: [
    'Das Skript des Ziels ist gelaufen (ein Skript als Ziel schreibt selbst keinen Wert)',
    'The destination script ran (a script as destination writes no value itself)',
  ],
  fire_script_failed: ['Das Skript des Ziels ist gescheitert', 'The destination script failed'],
  outcome_script_ran: ['Skript gelaufen', 'script ran'],
  dest_inline_needs_passthrough: [
    'Ein Skript als Ziel („lua:…“, „js:…“) läuft nur im Modus 1:1. Im Modus {mode} wird es als Adresse gelesen, und jede Auslösung scheitert mit „incomplete URL“.',
    'A script as destination ("lua:…", "js:…") runs only in mode 1:1. In mode {mode} it is read as an address, and every firing fails with "incomplete URL".',
  ],
  dest_dummy_needs_writing_mode: [
    '„tvq://dummy“ nimmt Werte nur in den Modi string, lua und js an. Im Modus {mode} scheitert jede Auslösung als unvollständiges Ziel.',
    '"tvq://dummy" takes values only in the modes string, lua and js. In mode {mode} every firing fails as an incomplete destination.',
  ],
  save_anyway: ['Trotzdem speichern?', 'Save anyway?'],
  no_reply: [
    'Der Dienst hat nicht zu Ende geantwortet: Die Verbindung brach ab, während seine Antwort kam. Ob er die Anfrage ausgeführt hat, ist nicht bekannt; laden Sie die Seite neu, um zu sehen, was gespeichert ist.',
    'The service did not finish its answer: the connection broke while the reply came. Whether it carried out the request is not known; reload the page to see what is stored.',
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
    'Diese Liste zeigt Protokollzeilen, die andere Programme beim Dienst abgelegt haben; der Dienst selbst trägt hier nichts ein.',
    'This list shows log lines that other programs left with the service; the service itself adds none here.',
  ],
  logs_empty_rules: [
    'Regeln mit gesetztem Protokoll-Schalter melden jedes Auslösen als interne Syslog-Meldung; diese Meldungen stehen auf der Seite',
    'Rules with their log switch on report each firing as an internal syslog message; those messages are on the screen',
  ],
  logs_empty_service: [
    'Warnungen und Fehler des Dienstes stehen dort, wo sie hingehören: die einer Regel unter „Letztes Ergebnis“ bei den Datenpunkten, die eines Knotens neben seinem Zustand bei den Knoten.',
    'The service’s warnings and errors are shown where they belong: a rule’s under "Last outcome" on the data points screen, a node’s beside its state on the nodes screen.',
  ],
  lua_checked_on_save: [
    'Lua wird beim Speichern übersetzt (nicht ausgeführt); ungültiger Code wird mit seiner Zeile abgewiesen.',
    'Lua is compiled (not run) when you save; code that is not valid is refused with its line.',
  ],
  menu: ['Menü', 'Menu'],
  nav_main: ['Hauptnavigation', 'Main navigation'],
  node_failed_see_log: [
    'Der Dienst hat noch keinen Grund gemeldet; er erscheint hier, sobald er eintrifft.',
    'The service has not reported a reason yet; it appears here as soon as it comes.',
  ],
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
  task_action_not_carried_out: [
    'Diese Version führt die Aktion „Ziel einer Regel setzen“ nicht aus: Zur geplanten Zeit schreibt der Dienst nur eine Protokollzeile, dass sie noch nicht umgesetzt ist.',
    'This version does not carry out the action "Set a rule\'s destination": at the scheduled time the service only logs that it is not implemented yet.',
  ],
  task_action_routing_group: ['Routing-Gruppe anwenden', 'Apply a routing group'],
  task_action_rule_destination: ['Ziel einer Regel setzen', 'Set a rule\'s destination'],
  group_name_taken: [
    'Eine Gruppe dieses Namens gibt es schon; Listen und Aufgaben unterscheiden die beiden dann an ihrer Beschreibung.',
    'A group of this name exists already; lists and tasks then tell the two apart by their description.',
  ],
  task_not_carried_out: ['wird nicht ausgeführt', 'not carried out'],
  task_never_fires: ['löst nie aus', 'never fires'],
  task_no_groups: [
    'Es gibt noch keine Routing-Gruppe, die diese Aufgabe anwenden könnte. Legen Sie zuerst eine an:',
    'There is no routing group yet for this task to apply. Create one first:',
  ],
  task_no_groups_option: ['(keine Routing-Gruppe vorhanden)', '(no routing group yet)'],
  task_group_gone: ['Gruppe gelöscht', 'group deleted'],
  task_group_gone_not_saved: [
    'Nicht gespeichert: Die gewählte Routing-Gruppe wurde inzwischen gelöscht. Wählen Sie eine andere Gruppe.',
    'Not saved: the chosen routing group has been deleted meanwhile. Choose another group.',
  ],
  task_group_gone_text: [
    'Die Routing-Gruppe dieser Aufgabe gibt es nicht mehr: Jede Auslösung bleibt ohne Wirkung. Wählen Sie eine andere Gruppe.',
    'The routing group of this task no longer exists: every firing does nothing. Choose another group.',
  ],
  task_group_gone_option: ['(gelöschte Gruppe)', '(deleted group)'],
  task_need_name: ['Bitte einen Namen eingeben.', 'Enter a name.'],
  task_need_cron: ['Bitte einen Cron-Ausdruck eingeben.', 'Enter a cron expression.'],
  task_need_group: ['Bitte eine Routing-Gruppe wählen.', 'Choose a routing group.'],
  task_need_target: ['Bitte ein Ziel eingeben.', 'Enter a target.'],
  task_not_found: ['Diese Aufgabe gibt es nicht mehr (anderswo gelöscht).', 'This task no longer exists (it was deleted elsewhere).'],
  task_not_saved: ['Der Dienst konnte die Aufgabe nicht speichern; siehe Protokoll.', 'The service could not store the task; see the log.'],
  outcome: ['Letztes Ergebnis', 'Last outcome'],
  outcome_failed: ['Fehlgeschlagen', 'Failed'],
  reason_see: ['Grund: siehe {place}', 'Reason: see {place}'],
  outcome_sent: ['Gesendet', 'Sent'],
  outcome_never: ['noch nicht ausgelöst', 'not fired yet'],
  outcome_never_since: [
    'noch nicht ausgelöst, seit der Dienst gestartet oder die Regel geändert wurde (frühere Auslösungen behält der Dienst über einen Neustart nicht)',
    'not fired since the service started or the rule last changed (the service keeps no earlier firing across a restart)',
  ],
  outcome_last_run: ['Letzter Lauf', 'Last run'],
  template_unclosed: ['Platzhalter ohne schließende }', 'placeholder without a closing }'],
  js_stored_cannot_run: [
    'JavaScript-Skript-Regeln werden gespeichert, können aber nicht ausgeführt werden: der Dienst führt nur Lua-Skript-Regeln aus. (JavaScript in Datenpunkt-Regeln läuft.)',
    'JavaScript script rules are stored but cannot run: the service runs only Lua script rules. (JavaScript in data point rules does run.)',
  ],
  import_no_script_rules: [
    'Skript-Regeln sind nicht Teil des Exports und werden beim Import nicht verändert.',
    'Script rules are not part of the export and are left unchanged by an import.',
  ],
  node_searching_usb: ['sucht die USB-Konsole', 'searching for the USB console'],
  levels_console_not_connected: ['Konsole nicht verbunden', 'console not connected'],
  // a source the node refused, a rule without a source, the story of a failed firing
  source_by_hand: ['von Hand oder durch eine Aufgabe ausgelöst', 'fired by hand or by a task'],
  source_not_subscribed: ['Quelle nicht abonniert', 'Source not subscribed'],
  source_not_subscribed_hint: [
    'Der Knoten hat das Abonnement dieser Quelle abgelehnt; die Regel löst durch sie nicht aus, bis ein neues Abonnement gelingt.',
    'The node refused to subscribe this source; it fires nothing until a later subscribe works.',
  ],
  point_created_refused: ['die Quelle ist aber nicht abonniert:', 'but its source is not subscribed:'],
  outcome_not_sent: ['Nichts gesendet', 'Nothing sent'],
  outcome_sent_unanswered: ['Gesendet, aber ohne Antwort des Geräts', 'Sent, but the device did not answer'],
  fire_sent_unanswered: ['Die Regel hat den Wert gesendet, das Gerät hat aber nicht rechtzeitig geantwortet, zuletzt', 'The rule sent the value, but the device did not answer in time, last fired'],
  service_says: ['Meldung des Dienstes (englisch)', 'The service says'],
  outcome_last_firing: ['Letzte Auslösung', 'Last firing'],
  sent_nothing_last: ['nichts – die letzte Auslösung ist gescheitert', 'nothing – the last firing failed'],
  sent_unanswered_last: ['gesendet, aber das Gerät hat nicht geantwortet', 'sent, but the device did not answer'],
  fail_set_rejected: ['das Ziel hat den Wert nicht angenommen', 'the destination did not take the value'],
  cron_fields_hint: ['[Sek.] Min. Std. Tag Monat Wochentag', '[s] m h dom mon dow'],
  run_saved_only: [
    '„Ausführen“ führt die Regel so aus, wie sie gespeichert ist: Ihre ungespeicherten Änderungen sind nicht dabei. Speichern Sie zuerst, um sie auszuführen.',
    'Run runs the rule as saved: your unsaved changes are not in it. Save first to run them.',
  ],
  run_was_saved_rule: [
    'Ausgeführt wurde die gespeicherte Regel, ohne die Änderungen, die noch ungespeichert im Formular stehen.',
    'This ran the saved rule, without the changes still unsaved in the form.',
  ],
  fire_saved_only: [
    '„Auslösen“ löst den Datenpunkt so aus, wie er gespeichert ist: Ihre ungespeicherten Änderungen (Modus, Code, Ziel) sind nicht dabei. Speichern Sie zuerst, um sie zu verwenden.',
    'Fire fires the data point as saved: your unsaved changes (mode, code, destination) are not in it. Save first to use them.',
  ],
  read_only_note: [
    'Sie sind als {role} angemeldet: Sie können alles ansehen, aber nur ein Administrator kann speichern, anlegen oder löschen.',
    'You are signed in as {role}: you can look at everything, but only an administrator can save, create or delete.',
  ],
  role_operator: ['Bediener', 'operator'],
  role_viewer: ['Betrachter', 'viewer'],
  role_none: ['Benutzer ohne Rolle', 'user without a role'],
  wait_login: [
    'Das Kennwort wird geprüft … Das dauert gerade länger: Der Dienst prüft viele Anmeldungen zugleich und nimmt sie nacheinander an. Bitte warten; die Antwort kommt hier.',
    'Checking the password … This is taking longer: the service is checking many logins at once and takes them in turn. Please wait; the answer appears here.',
  ],
  wait_import: [
    'Der Import läuft noch ({s} s): Der Dienst speichert die Einträge. Bitte warten; das Ergebnis erscheint hier.',
    'The import is still running ({s} s): the service is storing the entries. Please wait; the result appears here.',
  ],
  wait_write: [
    'Noch keine Antwort ({s} s). Ihre Anfrage ist unterwegs; die Antwort erscheint dort, wo Sie gefragt haben.',
    'No answer yet ({s} s). Your request is on its way; the answer appears where you asked.',
  ],
  wait_busy: [
    'Der Dienst antwortet noch nicht ({s} s): Er ist erreichbar, aber beschäftigt, etwa mit einem Import oder einem langsam antwortenden Gerät. Ihre Anfrage ist bei ihm; die Antwort erscheint dort, wo Sie gefragt haben.',
    'The service has not answered yet ({s} s): it is reachable but busy, for instance storing an import or waiting for a slow device. It has your request; the answer appears where you asked.',
  ],
  wait_link: [
    'Noch keine Antwort ({s} s): Die Verbindung zum Dienst ist langsam (auch eine kurze Rückfrage braucht über eine Sekunde). Ihre Anfrage ist unterwegs; die Antwort erscheint dort, wo Sie gefragt haben.',
    'No answer yet ({s} s): the connection to the service is slow (a short check takes over a second too). Your request is on its way; the answer appears where you asked.',
  ],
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

// The whole table, for the check that every language names the same parameters.
export const TEXTS: Readonly<Record<Key, readonly [string, string]>> = T;

export function t(key: Key, l: Lang = lang): string {
  return T[key][l === 'de' ? 0 : 1];
}

// Counted nouns: "#" stands for the number; each language has the forms its plural rules name
// (Intl.PluralRules: German and English have "one" and "other").
type Forms = Partial<Record<Intl.LDMLPluralRule, string>> & { other: string };
const COUNTED = {
  entry: [{ one: '# Eintrag', other: '# Einträge' }, { one: '# entry', other: '# entries' }],
  row: [{ one: '# Zeile', other: '# Zeilen' }, { one: '# row', other: '# rows' }],
  subscription: [{ one: '# Abonnement', other: '# Abonnements' }, { one: '# subscription', other: '# subscriptions' }],
  savedRow: [
    { one: 'die # gespeicherte Zeile', other: 'die # gespeicherten Zeilen' },
    { one: 'the # saved row', other: 'the # saved rows' },
  ],
  currentSub: [
    { one: 'das # aktuelle Abonnement', other: 'die # aktuellen Abonnements' },
    { one: 'the # current subscription', other: 'the # current subscriptions' },
  ],
  removal: [{ one: '# Aufhebung', other: '# Aufhebungen' }, { one: '# removal', other: '# removals' }],
} satisfies Record<string, [Forms, Forms]>;

export type Noun = keyof typeof COUNTED;

const pluralRules = new Map<Lang, Intl.PluralRules>();

// "1 entry", "2 entries", "1 Eintrag": the number with its noun in the form the language wants.
export function counted(n: number, noun: Noun, l: Lang = lang): string {
  let rules = pluralRules.get(l);
  if (!rules) pluralRules.set(l, (rules = new Intl.PluralRules(l)));
  const forms: Forms = COUNTED[noun][l === 'de' ? 0 : 1];
  return (forms[rules.select(n)] ?? forms.other).replace('#', String(n));
}

// A reason in the service's own words, which are English: on a German screen the frame says
// whose words they are; an English one shows them as they are.
export function serviceReason(text: string): string {
  return lang === 'de' && text ? `${T.service_says[0]}: „${text}“` : text;
}
