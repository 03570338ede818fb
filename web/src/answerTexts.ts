// What the app answers where a request did part of what was asked, or none reached the service,
// in German and English (part of the app's texts, see i18n.ts).
export const ANSWER_TEXTS = {
  // After the data point's name in quotes.
  point_stored_deferred: [
    'ist gespeichert. Sein Gerät hat gerade keinen Platz für ein weiteres Abonnement: Der Dienst abonniert den Datenpunkt, sobald es Platz hat, und dann kommen seine Werte. Sie müssen nichts weiter tun.',
    'is stored. Its device has no room for another subscription right now: the service subscribes the data point once it has room, and its values come then. There is nothing more to do.',
  ],
  point_stored_unanswered: [
    'ist gespeichert. Sein Gerät hat auf das Abonnement nicht rechtzeitig geantwortet: Der Dienst abonniert den Datenpunkt, sobald es antwortet, und dann kommen seine Werte. Sie müssen nichts weiter tun.',
    'is stored. Its device did not answer the subscription in time: the service subscribes the data point once it answers, and its values come then. There is nothing more to do.',
  ],
  point_stored_at_restart: [
    'ist gespeichert. Der Dienst wird gerade beendet: Er abonniert den Datenpunkt, sobald er wieder läuft, und dann kommen seine Werte.',
    'is stored. The service is stopping: it subscribes the data point once it runs again, and its values come then.',
  ],
  unreachable: [
    'Der Dienst ist nicht erreichbar: Er läuft nicht, oder die Verbindung zu ihm ist unterbrochen. Versuchen Sie es erneut, sobald er wieder läuft.',
    'The service cannot be reached: it is not running, or the connection to it is down. Try again once it runs.',
  ],
  store_renamed_shown: [
    'Jemand anderes hat diesen Datenpunkt in „{name}“ umbenannt; das Formular zeigt jetzt diesen Namen.',
    'Someone else renamed this data point to "{name}"; the form now shows that name.',
  ],
  store_renamed_kept: [
    'Jemand anderes hat diesen Datenpunkt in „{name}“ umbenannt, seit Sie ihn geöffnet haben. Ihr Name bleibt im Feld; „Speichern“ fragt vorher, welcher gilt.',
    'Someone else renamed this data point to "{name}" since you opened it. Your name stays in the field; Save asks first which one to keep.',
  ],
} as const;
