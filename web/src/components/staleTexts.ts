// Texts of what the app says when another user saved or deleted what this user has open
// (German, English).
import { getLang } from '../i18n';
import { fillText, type TextVars } from '../fillText';

const T = {
  gone_title: ['Inzwischen anderswo gelöscht', 'Deleted elsewhere meanwhile'],
  gone_text: [
    'Jemand anderes hat dies gelöscht, seit Sie es geöffnet haben. Was Sie eingegeben haben, steht noch im Formular.',
    'Someone else deleted this since you opened it. What you typed is still in the form.',
  ],
  gone_recreate: ['Neu anlegen', 'Create it again'],
  gone_discard: ['Verwerfen', 'Discard'],
  gone_notice: [
    'Jemand anderes hat dies gelöscht. Ihre Eingaben bleiben stehen; „Speichern“ bietet an, es neu anzulegen.',
    'Someone else deleted this. What you typed stays; Save offers to create it again.',
  ],
  gone_notice_plain: ['Jemand anderes hat dies gelöscht.', 'Someone else deleted this.'],
  rule_not_stored: [
    'Nicht gespeichert: Der Dienst hat die Regel nicht geändert; vermutlich wurde sie anderswo gelöscht. Die Liste wird neu gelesen; Ihre Eingaben bleiben stehen.',
    'Not saved: the service did not change the rule; most likely it was deleted elsewhere. The list is read again; what you typed stays.',
  ],
  rule_not_changed: [
    'Der Dienst hat die Regel nicht geändert; vermutlich wurde sie anderswo gelöscht. Die Liste wird neu gelesen.',
    'The service did not change the rule; most likely it was deleted elsewhere. The list is read again.',
  ],
  asked_again: [
    'Während diese Frage offen war, hat jemand anderes erneut gespeichert; nichts davon ist überschrieben. Hier steht jetzt diese neuere Fassung.',
    'Someone else saved again while this question was open; nothing of it was overwritten. This now shows their newer save.',
  ],
  delete_changed_meanwhile: [
    'Nicht gelöscht: Jemand anderes hat dies gespeichert, seit es hier gezeigt wurde. Es steht jetzt so da, wie es gespeichert ist; löschen Sie erneut, wenn Sie es weiterhin wollen.',
    'Not deleted: someone else saved this since it was shown here. It now shows as saved; delete it again if you still mean to.',
  ],
  gone_recreated: ['Neu angelegt.', 'Created again.'],
  // A store entry: its value is its device's (or a rule's), never a person's rename.
  store_rename_keeps_value: [
    'Der Wert bleibt, wie ihn sein Gerät oder eine Regel schreibt; „Speichern“ ändert nur den Namen.',
    'The value stays as its device or a rule writes it; Save changes the name only.',
  ],
  store_gone_recreated: [
    'Neu angelegt, unter einer neuen Kennung, als {variable}; den Wert bringt der nächste Wert seines Geräts.',
    'Created again under a new id, as {variable}; its value comes with its device\'s next value.',
  ],
  store_renamed_meanwhile: [
    'Jemand anderes hat diesen Datenpunkt umbenannt, seit Sie ihn geöffnet haben. Werte, die sein Gerät oder eine Regel schreibt, zählen hier nicht; sie bleiben, wie sie sind.',
    'Someone else renamed this data point since you opened it. Values its device or a rule writes do not count here; they stay as they are.',
  ],
  delete_refused_kept: [
    'Nicht gelöscht: Jemand anderes hat diese Gruppe gespeichert, seit sie hier gezeigt wurde; gespeichert sind jetzt {rows}. Ihre ungespeicherten Zeilen bleiben in der Tabelle; „Speichern“ führt sie mit der gespeicherten Gruppe zusammen und fragt vorher. Löschen Sie erneut, wenn Sie es weiterhin wollen.',
    'Not deleted: someone else saved this group since it was shown here; it now holds {rows} as saved. Your unsaved rows stay in the table; Save merges them with the saved group and asks first. Delete again if you still mean to.',
  ],
  delete_refused_kept_form: [
    'Nicht gelöscht: Jemand anderes hat dies gespeichert, seit es hier gezeigt wurde. Ihre Eingaben bleiben stehen; „Speichern“ fragt vorher nach den Änderungen der anderen Person. Löschen Sie erneut, wenn Sie es weiterhin wollen.',
    'Not deleted: someone else saved this since it was shown here. What you typed stays; Save asks about their changes first. Delete again if you still mean to.',
  ],
  capture_refused_kept: [
    'Nichts übernommen: Jemand anderes hat diese Gruppe gespeichert, während die Frage offen war; gespeichert sind jetzt {rows}. Ihre ungespeicherten Zeilen bleiben in der Tabelle; „Speichern“ führt sie mit der gespeicherten Gruppe zusammen und fragt vorher.',
    'Nothing captured: someone else saved this group while the question was open; it now holds {rows} as saved. Your unsaved rows stay in the table; Save merges them with the saved group and asks first.',
  ],
  capture_refused_shown: [
    'Nichts übernommen: Jemand anderes hat diese Gruppe gespeichert, während die Frage offen war; gespeichert sind jetzt {rows}, die Tabelle zeigt sie. Übernehmen Sie erneut, wenn Sie es weiterhin wollen.',
    'Nothing captured: someone else saved this group while the question was open; it now holds {rows} as saved, and the table shows them. Capture again if you still mean to.',
  ],
  group_recreated_tasks: [
    'Es ist eine neue Gruppe: Die Aufgaben {tasks} wenden noch die gelöschte an; wählen Sie bei ihnen unter „Zeitplan“ diese Gruppe.',
    'It is a new group: the tasks {tasks} still apply the deleted one; choose this group for them on the Schedule screen.',
  ],
  node_recreated_same_id: [
    'Neu angelegt, unter seiner bisherigen Kennung: Die Regeln {rules} verwenden den Knoten wieder.',
    'Created again under its old id: the rules {rules} use the node again.',
  ],
  node_recreated_new_id: [
    'Neu angelegt, aber unter einer neuen Kennung (die bisherige ist vergeben): Die Regeln {rules} verweisen weiter auf den gelöschten Knoten; wählen Sie bei ihnen unter „Datenpunkte“ diesen Knoten.',
    'Created again, but under a new id (the old one is taken): the rules {rules} still name the deleted node; choose this node for them on the Data points screen.',
  ],
  node_recreated_same_id_once_secret: [
    'Neu angelegt, unter seiner bisherigen Kennung: Die Regeln {rules} verweisen wieder auf den Knoten, erreichen das Gerät aber erst, wenn sein {secret} wieder eingegeben ist.',
    'Created again under its old id: the rules {rules} name the node again, but reach the device only once its {secret} is typed again.',
  ],
  node_recreated_new_id_plain: ['Neu angelegt, unter einer neuen Kennung.', 'Created again, under a new id.'],
  node_recreated_without_secret: [
    'Der Knoten hat jetzt kein {secret}: Ein gespeichertes gibt der Dienst nie heraus. Geben Sie es unter „Bearbeiten“ wieder ein; bis dahin weist das Gerät den Knoten womöglich ab.',
    'The node now has no {secret}: the service never gives a stored one back. Type it again under Edit; until then the device may refuse the node.',
  ],
  gone_secret_hint: [
    'Ein gespeichertes {secret} gibt der Dienst nie heraus. Geben Sie es hier ein, damit der neu angelegte Knoten es hat; leer gelassen, wird er ohne angelegt, und Sie müssen es danach unter „Bearbeiten“ eingeben.',
    'The service never gives a stored {secret} back. Type it here so the node created again has it; left empty, the node is created without one and it must be typed again under Edit.',
  ],
  recreated_partly: [
    'Neu angelegt, aber nicht ganz: {notStored} ist nicht gespeichert; das steht weiter im Formular, „Speichern“ versucht es erneut. Grund: {error}',
    'Created again, but not all of it: {notStored} is not stored; that is still in the form, and Save tries again. Reason: {error}',
  ],
  split_stored_note: [
    'Schon gespeichert aus Ihrem Speichern: {fields}. Das bleibt gespeichert, was Sie auch wählen.',
    'Already stored from your save: {fields}. That stays stored whatever you choose.',
  ],
  split_took_theirs: [
    'Die andere Fassung übernommen; aus Ihrem Speichern bleibt gespeichert: {fields}. Das Formular zeigt, was jetzt gespeichert ist.',
    'Took theirs; from your save this stays stored: {fields}. The form shows what is stored now.',
  ],
  split_partly: [
    'Teilweise gespeichert. Gespeichert: {stored}. Nicht gespeichert: {notStored}; das steht weiter im Formular.',
    'Partly saved. Stored: {stored}. Not stored: {notStored}; that is still in the form.',
  ],
  split_partly_failed: [
    'Teilweise gespeichert. Gespeichert: {stored}. Nicht gespeichert: {notStored}; das steht weiter im Formular. Grund: {error}',
    'Partly saved. Stored: {stored}. Not stored: {notStored}; that is still in the form. Reason: {error}',
  ],
  gone_discarded: ['Verworfen: Es war anderswo gelöscht worden.', 'Discarded: it had been deleted elsewhere.'],
  rows_their_added: ['Diese Zeilen hat die andere Person hinzugefügt; sie bleiben: {rows}.', 'The other user added these rows; they stay: {rows}.'],
  rows_their_removed: ['Diese Zeilen hat die andere Person entfernt; sie bleiben entfernt: {rows}.', 'The other user removed these rows; they stay removed: {rows}.'],
  rows_their_changed: ['Diese Zeilen hat die andere Person geändert; ihre Fassung bleibt: {rows}.', 'The other user changed these rows; their version stays: {rows}.'],
  rows_mine_removed: ['Diese Zeilen haben Sie entfernt; sie werden entfernt: {rows}.', 'You removed these rows; they go: {rows}.'],
  rows_both_changed: [
    'Diese Zeilen haben Sie beide geändert; „Meine behalten“ speichert Ihre, „Die andere übernehmen“ behält die gespeicherte: {rows}.',
    'You both changed these rows; "Keep mine" saves yours, "Take theirs" keeps the saved one: {rows}.',
  ],
  rows_theirs_all: [
    '„Die andere übernehmen“ zeigt die gespeicherte Gruppe und verwirft Ihre Änderungen an den Zeilen.',
    '"Take theirs" shows the saved group and discards your changes to its rows.',
  ],
  row_absent: ['(keine Zeile)', '(no row)'],
  row_no_sender: ['(kein Sender)', '(no transmitter)'],
  group_changed_shown: [
    'Jemand anderes hat diese Gruppe gespeichert; die Tabelle zeigt jetzt die gespeicherten Zeilen.',
    'Someone else saved this group; the table now shows the saved rows.',
  ],
  group_changed_kept: [
    'Jemand anderes hat diese Gruppe gespeichert, seit Sie sie geöffnet haben. Ihre Änderungen bleiben stehen; „Speichern“ führt beide zusammen und fragt vorher.',
    'Someone else saved this group since you opened it. Your changes stay; Save merges both and asks first.',
  ],
  rule_changed_shown_own_tab: [
    'Sie haben diese Skript-Regel in einem anderen Tab oder Fenster dieses Browsers gespeichert; das Formular zeigt jetzt die gespeicherte Fassung.',
    'You saved this script rule in another tab or window of this browser; the form now shows the saved rule.',
  ],
  rule_changed_kept_own_tab: [
    'Sie haben diese Skript-Regel in einem anderen Tab oder Fenster dieses Browsers gespeichert, seit sie hier geöffnet wurde. Die Änderungen hier bleiben stehen; „Speichern“ fragt vorher, welche Fassung gilt.',
    'You saved this script rule in another tab or window of this browser since it was opened here. The changes here stay; Save asks first which version to keep.',
  ],
  group_changed_shown_own_tab: [
    'Sie haben diese Gruppe in einem anderen Tab oder Fenster dieses Browsers gespeichert; die Tabelle zeigt jetzt die gespeicherten Zeilen.',
    'You saved this group in another tab or window of this browser; the table now shows the saved rows.',
  ],
  group_changed_kept_own_tab: [
    'Sie haben diese Gruppe in einem anderen Tab oder Fenster dieses Browsers gespeichert, seit sie hier geöffnet wurde. Die Änderungen hier bleiben stehen; „Speichern“ führt beide zusammen und fragt vorher.',
    'You saved this group in another tab or window of this browser since it was opened here. The changes here stay; Save merges both and asks first.',
  ],
  rule_changed_shown: [
    'Jemand anderes hat diese Skript-Regel gespeichert; das Formular zeigt jetzt die gespeicherte Fassung.',
    'Someone else saved this script rule; the form now shows the saved rule.',
  ],
  rule_changed_kept: [
    'Jemand anderes hat diese Skript-Regel gespeichert, seit Sie sie geöffnet haben. Ihre Änderungen bleiben stehen; „Speichern“ fragt vorher, welche Fassung gilt.',
    'Someone else saved this script rule since you opened it. Your changes stay; Save asks first which version to keep.',
  ],
  apply_saved_differs: [
    'Die gespeicherte Gruppe ist nicht die, die Ihre Tabelle gezeigt hat: Jemand anderes hat sie inzwischen gespeichert. Die Tabelle zeigt jetzt die gespeicherte Gruppe; „Anwenden“ sendet genau diese {n} Zeilen an die Geräte.',
    'The saved group is not the one your table showed: someone else saved it meanwhile. The table now shows the saved group; Apply sends exactly these {n} rows to the devices.',
  ],
  apply_added_rows: ['Hinzugekommen: {rows}.', 'Added: {rows}.'],
  apply_removed_rows: ['Weggefallen: {rows}.', 'Removed: {rows}.'],
  apply_changed_rows: ['Geändert: {rows}.', 'Changed: {rows}.'],
  apply_now: ['Jetzt anwenden?', 'Apply now?'],
  apply_not_sent: ['Nicht angewendet; die Tabelle zeigt die gespeicherte Gruppe.', 'Not applied; the table shows the saved group.'],
  var_slot_taken: [
    'Platz {from} hat inzwischen jemand anderes gespeichert („{other}“); „{name}“ ist auf Platz {to} gespeichert.',
    'Someone else saved slot {from} meanwhile ("{other}"); "{name}" is saved in slot {to}.',
  ],
  var_draft_moved: [
    'Platz {from} hat inzwischen jemand anderes gespeichert („{other}“); Ihre Eingabe steht jetzt auf Platz {to}.',
    'Someone else saved slot {from} meanwhile ("{other}"); what you typed is now in slot {to}.',
  ],
  var_free_slot_taken: [
    'Platz {n} war frei, als Sie darin zu tippen begannen; inzwischen steht darin die Variable „{other}“. „Meine behalten“ ersetzt sie durch Ihre; „Die andere übernehmen“ behält sie und verwirft Ihre Eingabe; „Abbrechen“ behält beide: Ihre Eingabe bleibt stehen, und „Speichern“ legt sie danach auf den nächsten freien Platz.',
    'Slot {n} was free when you began typing into it; it holds the variable "{other}" now. "Keep mine" replaces it with yours; "Take theirs" keeps it and drops what you typed; "Cancel" keeps both: what you typed stays, and Save then puts it in the next free slot.',
  ],
  var_changed: [
    'Jemand anderes hat diese Variable gespeichert, seit Sie darin zu tippen begannen. „Meine behalten“ speichert Ihre Änderungen; was Sie nicht geändert haben, behält den Stand beim Speichern, auch einen Wert, den eine Regel inzwischen schreibt.',
    'Someone else saved this variable since you began typing into it. "Keep mine" saves your changes; what you did not change keeps its state at the save, a value a rule writes meanwhile too.',
  ],
  var_changed_free: [
    'Dieser Platz war frei, als Sie darin zu tippen begannen; inzwischen hat jemand anderes darin eine Variable gespeichert.',
    'This slot was free when you began typing into it; someone else has saved a variable in it meanwhile.',
  ],
  var_changed_after_save: [
    'Platz {n} wurde seit Ihrem Speichern von jemand anderem erneut gespeichert; er steht jetzt so da, wie er gespeichert ist: Name „{name}“, Wert „{value}“.',
    'Slot {n} was saved again by someone else since your save; it now shows as stored: name "{name}", value "{value}".',
  ],
  var_changed_after_save_own_tab: [
    'Platz {n} haben Sie seit diesem Speichern in einem anderen Tab oder Fenster dieses Browsers erneut gespeichert; er steht jetzt so da, wie er gespeichert ist: Name „{name}“, Wert „{value}“.',
    'You saved slot {n} again in another tab or window of this browser since this save; it now shows as stored: name "{name}", value "{value}".',
  ],
  var_rule_wrote_free: [
    'In Platz {n} hat eine Regel oder ein Gerät inzwischen den Wert „{value}“ geschrieben; gespeichert hat darin niemand etwas. Ihre Eingabe bleibt auf Platz {n}: „Speichern“ gibt diesem Platz Ihren Namen, und einen Wert, den Sie nicht eingegeben haben, schreibt weiter die Regel.',
    'A rule or device has written the value "{value}" into slot {n} meanwhile; no person saved anything there. What you typed stays in slot {n}: Save gives this slot your name, and a value you did not type stays the rule\'s.',
  ],
  var_saved_rule_since: [
    'Platz {n} gespeichert. Eine Regel oder ein Gerät hat seither den Wert „{value}“ geschrieben; gespeichert bleibt Ihrer.',
    'Slot {n} saved. A rule or device has written the value "{value}" since; yours stays the saved one.',
  ],
  var_no_free_slot: ['Kein Platz ist mehr frei; nichts gespeichert.', 'No slot is free any more; nothing saved.'],
  secret_none: ['(keines)', '(none)'],
  secret_stored: ['gespeichert', 'stored'],
  secret_saved_since: [
    'gespeichert – der Knoten wurde seitdem gespeichert, vielleicht mit einem neuen',
    'stored — the node was saved since, perhaps with a new one',
  ],
  secret_new: ['neu eingegeben', 'new one typed'],
  secret_removed: ['wird entfernt', 'removed'],
  var_saved: ['Platz {n} gespeichert.', 'Slot {n} saved.'],
  var_cleared: ['Platz {n} geleert; er ist wieder frei.', 'Slot {n} cleared; it is free again.'],
  var_name_cannot_empty: [
    'Platz {n}: Der Dienst behält den Namen einer Variablen („{name}“); ein Platz lässt sich nicht freigeben. „Speichern“ leert nur den Wert, der Name bleibt.',
    'Slot {n}: the service keeps a variable\'s name ("{name}"); a slot cannot be freed. Save empties only its value; the name stays.',
  ],
  var_name_kept: [
    'Platz {n} gespeichert: Der Wert ist geleert, der Name „{name}“ bleibt (der Dienst gibt keinen Platz frei).',
    'Slot {n} saved: its value is emptied; the name "{name}" stays (the service frees no slot).',
  ],
  var_stored_otherwise: [
    'Platz {n}: Der Dienst hat etwas anderes gespeichert als gesendet – Name „{name}“, Wert „{value}“. Das steht jetzt in der Zeile.',
    'Slot {n}: the service stored something other than was sent: name "{name}", value "{value}". The row shows that now.',
  ],
  var_what: ['Globale Variable, Platz {n}', 'Global variable, slot {n}'],
} as const;

export type StaleKey = keyof typeof T;

export function st(key: StaleKey, vars: TextVars = {}): string {
  return fillText(T[key][getLang() === 'de' ? 0 : 1], vars);
}

// The table itself, for the check that every language names the same parameters.
export const STALE_TEXTS: Readonly<Record<string, readonly [string, string]>> = T;
