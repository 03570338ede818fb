// Texts of the Dante, RAVENNA and routing-group screens (German, English).
import { getLang } from '../i18n';
import { fillText, type TextVars } from '../fillText';

const T = {
  devices: ['Geräte', 'Devices'],
  name: ['Name', 'Name'],
  maker: ['Hersteller', 'Manufacturer'],
  model: ['Modell', 'Model'],
  address: ['Adresse', 'Address'],
  channels: ['Kanäle', 'Channels'],
  tx: ['Sender', 'Transmit'],
  rx: ['Empfänger', 'Receive'],
  state: ['Zustand', 'State'],
  loaded: ['vollständig', 'complete'],
  incomplete: ['unvollständig', 'incomplete'],
  unreachable: ['nicht erreichbar', 'unreachable'],
  no_devices: ['Keine Dante-Geräte gefunden. Geräte erscheinen, sobald sie sich im Netz melden.', 'No Dante devices found. Devices appear as soon as they announce themselves on the network.'],
  matrix: ['Abonnements', 'Subscriptions'],
  matrix_hint: ['Ein Klick auf eine Zelle abonniert den Sendekanal; ein Klick auf ein gesetztes Abonnement hebt es auf.', 'Click a cell to subscribe to that transmit channel; click a set subscription to remove it.'],
  rx_device: ['Empfangendes Gerät', 'Receiving device'],
  tx_device: ['Sendendes Gerät', 'Transmitting device'],
  results: ['Ergebnisse', 'Results'],
  no_results: ['Noch keine Ergebnisse.', 'No results yet.'],
  queued: ['In Warteschlange …', 'Queued …'],
  not_queued: ['Nicht angenommen', 'Not accepted'],
  unsubscribe: ['aufheben', 'remove'],
  result_ok: ['ausgeführt', 'done'],
  result_failed: ['fehlgeschlagen', 'failed'],
  reason_context: ['Dante-Netz konnte nicht geöffnet werden', 'the Dante network could not be opened'],
  reason_rx_open: ['empfangendes Gerät nicht gefunden oder nicht erreichbar', 'receiving device not found or not reachable'],
  reason_rx_channel: ['Empfangskanal auf dem Gerät nicht gefunden', 'receive channel not found on the device'],
  reason_stopped: ['Dante-Steuerung angehalten, bevor der Befehl lief', 'the Dante controller stopped before the command ran'],
  reason_exception: ['unerwarteter Fehler beim Ausführen', 'unexpected error while running the command'],
  reason_rx_silent: ['das empfangende Gerät hat nicht geantwortet', 'the receiving device did not answer'],
  reason_invalid: ['ungültige Angabe (etwa eine Kanalnummer außerhalb des Bereichs des Geräts)', 'invalid values (such as a channel number outside the device’s range)'],
  reason_memory: ['dem Dienst fehlte Speicher', 'the service ran out of memory'],
  reason_network: ['Netzwerkfehler beim Senden an das empfangende Gerät', 'network error while talking to the receiving device'],
  reason_not_found: ['auf dem Gerät nicht gefunden', 'not found on the device'],
  reason_protocol: ['die Antwort des Geräts war unlesbar', 'the device’s answer could not be read'],
  reason_rejected: ['das empfangende Gerät hat die Änderung abgelehnt', 'the receiving device refused the change'],
  reason_internal: ['interner Fehler der Dante-Anbindung', 'internal error of the Dante connection'],
  by_task: ['von einer geplanten Aufgabe', 'by a scheduled task'],
  by_user: ['von Hand', 'by a user'],
  apply_pending: ['Angewendet; warte auf die Antworten der Geräte ({n} ausstehend) …', 'Applied; waiting for the devices to answer ({n} to come) …'],
  ravenna_empty: ['Keine RAVENNA-Dienste gefunden.', 'No RAVENNA services found.'],
  instance: ['Instanz', 'Instance'],
  port: ['Port', 'Port'],
  service_type: ['Diensttyp', 'Service type'],
  groups: ['Gruppen', 'Groups'],
  groups_empty: ['Noch keine Routing-Gruppen.', 'No routing groups yet.'],
  new_group: ['Neue Gruppe', 'New group'],
  description: ['Beschreibung', 'Description'],
  capture_now: ['Aktuelle Abonnements übernehmen', 'Take the current subscriptions'],
  create: ['Anlegen', 'Create'],
  edit: ['Bearbeiten', 'Edit'],
  save: ['Speichern', 'Save'],
  saved: ['Gespeichert.', 'Saved.'],
  delete: ['Löschen', 'Delete'],
  capture: ['Erfassen', 'Capture'],
  capture_no_devices: [
    'Kein Dante-Gerät bekannt: Erfassen hätte die Gruppe geleert. Die Gruppe bleibt unverändert.',
    'No Dante device is known: capturing would empty the group. The group is left unchanged.',
  ],
  capture_title: ['Gruppe „{name}“ erfassen', 'Capture group "{name}"'],
  capture_saved_elsewhere: [
    'Jemand anderes hat diese Gruppe gespeichert, seit die Tabelle sie zeigte: Gespeichert sind jetzt {rows}.',
    'Someone else saved this group since the table showed it: it now holds {rows} as saved.',
  ],
  capture_confirm: [
    'In der Gruppe „{name}“ {going} durch {coming} ersetzen? Die Gruppe wird sofort gespeichert.',
    'Replace {going} of group "{name}" by {coming}? The group is saved at once.',
  ],
  capture_drops_unsaved: [
    'Diese Zeilen auf dem Bildschirm sind nicht gespeichert und gehen dabei verloren: {rows}.',
    'These rows on screen are not saved and are lost with it: {rows}.',
  ],
  capture_drops_changes: ['Die nicht gespeicherten Änderungen auf dem Bildschirm gehen dabei verloren.', 'The unsaved changes on screen are lost with it.'],
  capture_cancelled: ['Nicht erfasst; die Gruppe bleibt unverändert.', 'Not captured; the group is left unchanged.'],
  capture_cancelled_kept: [
    'Nicht erfasst; die Gruppe und die Änderungen auf dem Bildschirm bleiben, wie sie sind.',
    'Not captured; the group and the changes on screen stay as they are.',
  ],
  captured: ['Erfasst: {subs}.', 'Captured {subs}.'],
  capture_keep_unread: [
    'Diese gespeicherten Zeilen gehören zu Geräten, die gerade nicht gelesen werden konnten ({names}); das Erfassen sieht ihre Abonnements nicht und würde sie verwerfen: {rows}.',
    'These saved rows belong to devices that could not be read now ({names}); the capture cannot see their subscriptions and would drop them: {rows}.',
  ],
  capture_and_keep: ['Erfassen und diese Zeilen behalten (speichert {rows})', 'Capture and keep these rows (stores {rows})'],
  capture_and_drop: ['Erfassen und diese Zeilen verwerfen (speichert {rows})', 'Capture and drop these rows (stores {rows})'],
  capture_kept_unread: ['Behalten, da ihr Gerät nicht gelesen wurde: {rows}.', 'Kept because their device was not read: {rows}.'],
  diff_of_saved: ['Verglichen: die gespeicherte Gruppe mit den Geräten, wie sie jetzt sind.', 'Compared: the saved group with the devices as they are now.'],
  diff_of_saved_not_screen: [
    'Verglichen: die gespeicherte Gruppe mit den Geräten, wie sie jetzt sind. Die nicht gespeicherten Änderungen auf dem Bildschirm sind darin nicht enthalten ({rows}); speichern Sie, um sie zu vergleichen.',
    'Compared: the saved group with the devices as they are now. The unsaved changes on screen are not in it ({rows}); save to compare them.',
  ],
  diff: ['Vergleichen', 'Compare'],
  apply: ['Anwenden', 'Apply'],
  applied: ['Angewendet: {subs} und {removals} in Auftrag gegeben.', 'Applied: {subs} and {removals} queued.'],
  apply_after_merge: [
    '„Anwenden“ speichert danach die zusammengeführte Gruppe und sendet sie an die Geräte; „Abbrechen“ speichert und sendet nichts.',
    'Apply then saves the merged group and sends it to the devices; Cancel saves and sends nothing.',
  ],
  apply_save_first: [
    'Anwenden nimmt die gespeicherte Gruppe. Die Änderungen auf dem Bildschirm speichern und mit ihnen anwenden? Noch nicht gespeichert: {rows}.',
    'Apply sends the saved group. Save the changes on screen and apply the group with them? Not saved yet: {rows}.',
  ],
  removed_rows: ['entfernt: {rows}', 'removed: {rows}'],
  apply_changes_only: ['entfernte oder leere Zeilen', 'removed or empty rows'],
  apply_cancelled: [
    'Nicht angewendet; die Gruppe und die Änderungen auf dem Bildschirm bleiben, wie sie sind.',
    'Not applied; the group and the changes on screen stay as they are.',
  ],
  row: ['Zeile {n}', 'Row {n}'],
  row_missing: ['{row}: es fehlt {fields}.', '{row}: {fields} missing.'],
  row_repeated: [
    '{row}: Dieser Empfangskanal steht schon in Zeile {first} (ein Empfangskanal hört nur einen Sender).',
    '{row}: this receive channel is in row {first} already (a receive channel listens to one transmitter).',
  ],
  required: ['nötig', 'required'],
  not_saved: ['Nicht gespeichert: Füllen Sie die markierten Felder aus oder entfernen Sie die Zeilen.', 'Not saved: fill in the marked fields or remove their rows.'],
  not_applied: [
    'Nicht angewendet: Füllen Sie die markierten Felder aus oder entfernen Sie die Zeilen, dann wird gespeichert und angewendet.',
    'Not applied: fill in the marked fields or remove their rows; then Apply saves and applies them.',
  ],
  blank_left_out: ['Leere Zeilen weggelassen: {n}.', 'Empty rows left out: {n}.'],
  strict: ['streng (andere Abonnements aufheben)', 'strict (remove other subscriptions)'],
  merge: ['ergänzend (andere Abonnements behalten)', 'additive (keep other subscriptions)'],
  mode: ['Modus', 'Mode'],
  subs: ['Abonnements', 'Subscriptions'],
  add_row: ['Zeile hinzufügen', 'Add row'],
  remove: ['Entfernen', 'Remove'],
  rx_channel: ['Empfangskanal', 'Receive channel'],
  tx_channel: ['Sendekanal', 'Transmit channel'],
  to_add: ['Hinzuzufügen', 'To add'],
  to_remove: ['Aufzuheben', 'To remove'],
  unchanged: ['Unverändert', 'Unchanged'],
  incomplete_devices: ['Unvollständig gelesen, daher nicht sicher: {names}', 'Not read completely, so not certain: {names}'],
  name_required: ['Ein Name ist nötig.', 'A name is required.'],
  confirm_delete: ['Gruppe „{name}“ löschen?', 'Delete group "{name}"?'],
  delete_used_by_tasks: [
    'Diese geplanten Aufgaben wenden die Gruppe an und bewirken danach nichts mehr: {tasks}.',
    'These scheduled tasks apply this group and will do nothing once it is gone: {tasks}.',
  ],
  quoted: ['„{name}“', '"{name}"'],
};

// The device's subscription states, as the service names them.
const SUB_STATUS: Record<string, [string, string]> = {
  unresolved: ['nicht aufgelöst', 'unresolved'],
  resolved: ['aufgelöst', 'resolved'],
  resolve_fail: ['Auflösung fehlgeschlagen', 'resolve failed'],
  subscribe_self: ['eigener Sender', 'own transmitter'],
  resolved_none: ['aufgelöst, ohne Kanal', 'resolved, no channel'],
  idle: ['ruhend', 'idle'],
  in_progress: ['wird eingerichtet', 'in progress'],
  dynamic: ['dynamisch', 'dynamic'],
  static: ['statisch', 'static'],
  manual: ['manuell', 'manual'],
  no_connection: ['keine Verbindung', 'no connection'],
  fault: ['Störung', 'fault'],
};

// A subscription state in the user's language; one the app does not know stays as it came.
export function subStatusText(status: string): string {
  const words = SUB_STATUS[status];
  return words ? words[getLang() === 'de' ? 0 : 1] : status;
}

export type DanteKey = keyof typeof T;

export function dt(key: DanteKey, vars: TextVars = {}): string {
  return fillText(T[key][getLang() === 'de' ? 0 : 1], vars);
}

// The table itself, for the check that every language names the same parameters.
export const DANTE_TEXTS: Readonly<Record<string, readonly string[]>> = T;
