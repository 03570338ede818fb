// Texts of the Dante, RAVENNA and routing-group screens (German, English).
import { getLang } from '../i18n';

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
  captured: ['Erfasst: {n} Abonnements.', 'Captured {n} subscriptions.'],
  diff: ['Vergleichen', 'Compare'],
  apply: ['Anwenden', 'Apply'],
  applied: ['Angewendet: {q} Abonnements in Auftrag, {r} aufgehoben.', 'Applied: {q} subscriptions queued, {r} removed.'],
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
};

export type DanteKey = keyof typeof T;

export function dt(key: DanteKey, vars: Record<string, string | number> = {}): string {
  let text = T[key][getLang() === 'de' ? 0 : 1];
  for (const [k, v] of Object.entries(vars)) text = text.replace(`{${k}}`, String(v));
  return text;
}
