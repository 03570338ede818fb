// The texts of logins, their end and the password screen, in German and English (part of the
// app's texts, see i18n.ts).
export const SESSION_TEXTS = {
  conn_login_ended: ['Anmeldung beendet', 'Login ended'],
  login_ended_logged_out: [
    'Sie wurden abgemeldet (in einem anderen Fenster oder Tab). Melden Sie sich wieder an.',
    'You were logged out (in another window or tab). Log in again.',
  ],
  login_ended_password_changed: [
    'Das Kennwort wurde geändert: Jeder Browser im Netzwerk muss sich neu anmelden. Melden Sie sich mit dem neuen Kennwort an.',
    'The password was changed: every browser on the network must log in again. Log in with the new password.',
  ],
  login_ended_password_cleared: [
    'Das Kennwort wurde gelöscht: Der Fernzugriff ist geschlossen.',
    'The password was cleared: remote access is closed.',
  ],
  login_ended_changed_here: [
    'Sie haben das Kennwort geändert. Dadurch enden alle Anmeldungen im Netzwerk, auch diese: Melden Sie sich mit dem neuen Kennwort wieder an.',
    'You changed the password. That ends every login over the network, this one included: log in again with the new password.',
  ],
  login_ended_cleared_here: [
    'Sie haben das Kennwort gelöscht. Damit ist der Fernzugriff geschlossen, auch für diesen Browser.',
    'You cleared the password. Remote access is now closed, for this browser too.',
  ],
  login_ended_restarted: [
    'Ihre Anmeldung ist beendet: Der Dienst wurde neu gestartet. Melden Sie sich wieder an.',
    'Your login has ended: the service was restarted. Log in again.',
  ],
  login_ended_too_many_logins: [
    'Sie wurden abgemeldet, weil von dieser Adresse aus zu viele Sitzungen geöffnet wurden. Melden Sie sich wieder an.',
    'You were signed out because too many sessions were opened from this address. Log in again.',
  ],
  login_ended_expired: ['Ihre Anmeldung ist abgelaufen. Melden Sie sich wieder an.', 'Your login has expired. Log in again.'],
  login_ended_other: [
    'Ihre Anmeldung ist beendet (der Dienst wurde neu gestartet, oder sie ist abgelaufen). Melden Sie sich wieder an.',
    'Your login has ended (the service was restarted, or the login expired). Log in again.',
  ],
  sec_ends_logins: [
    'Setzen, Ändern oder Löschen des Kennworts beendet jede Anmeldung über das Netzwerk: Jeder Browser im Netzwerk muss sich danach neu anmelden, auch dieser, wenn er über das Netzwerk verbunden ist.',
    'Setting, changing or clearing the password ends every login over the network: every browser on the network must log in again afterwards, this one included when it is connected over the network.',
  ],
  sec_saved_logins_ended: [
    'Gespeichert. Jeder Browser im Netzwerk muss sich neu anmelden.',
    'Saved. Every browser on the network must log in again.',
  ],
  sec_clear_confirm: [
    'Kennwort löschen? Der Fernzugriff wird geschlossen, und jeder Browser im Netzwerk wird abgemeldet.',
    'Clear the password? Remote access closes, and every browser on the network is logged out.',
  ],
  auth_login_required: ['Anmeldung erforderlich', 'Login required'],
  auth_current_required: ['Das aktuelle Kennwort ist nötig.', 'The current password is required.'],
  auth_current_wrong: ['Das aktuelle Kennwort ist falsch.', 'The current password is wrong.'],
  auth_set_password_first: [
    'Für die Anmeldung über das Netzwerk muss erst ein Kennwort gesetzt werden.',
    'Set a password for login over the network first.',
  ],
  auth_not_persisted: ['Das Kennwort konnte nicht gespeichert werden.', 'The password could not be stored.'],
  node_secret_stored: ['gespeichert – zum Ersetzen ein neues eingeben', 'stored — type a new one to replace it'],
  node_secret_remove: ['Entfernen', 'Remove'],
  node_secret_removed: ['wird beim Speichern entfernt', 'removed when you save'],
  node_secret_keep: ['Doch behalten', 'Keep it'],
  node_secret_badge: ['Kennwort gespeichert', 'Password stored'],
} as const;
