// The texts of a create that found what it meant to create made meanwhile by someone else, in
// German and English (part of the app's texts, see i18n.ts).
export const CREATE_TEXTS = {
  created_title: ['Inzwischen anderswo angelegt', 'Created elsewhere meanwhile'],
  created_again_meanwhile: [
    'Jemand anderes hat dies inzwischen neu angelegt; es steht unter „Jetzt gespeichert“. Nichts davon ist überschrieben. „Meine behalten“ speichert Ihre Änderungen darüber (was Sie nicht geändert haben, behält die andere Fassung); „Die andere übernehmen“ zeigt den Eintrag der anderen Person und speichert nichts von Ihnen.',
    'Someone created it again meanwhile; it stands under "Saved now". Nothing of it was overwritten. "Keep mine" saves your changes over it (what you did not change keeps the other version); "Take theirs" shows their entry and saves nothing of yours.',
  ],
  created_form_meanwhile: [
    'Jemand anderes hat inzwischen einen Eintrag mit dieser Quelle angelegt; er steht unter „Jetzt gespeichert“. Nichts davon ist überschrieben. „Meine behalten“ speichert Ihre Eingaben darüber als Aktualisierung (einen Wert nur, wenn Sie einen eingegeben haben); „Die andere übernehmen“ behält seinen Eintrag und speichert nichts von Ihnen.',
    'Someone else created an entry of this source meanwhile; it stands under "Saved now". Nothing of it was overwritten. "Keep mine" saves what you typed over it as an update (a value only if you typed one); "Take theirs" keeps their entry and saves nothing of yours.',
  ],
  created_mine_saved: [
    'Über den Eintrag gespeichert, den jemand anderes inzwischen neu angelegt hatte.',
    'Saved over the entry someone else had created again meanwhile.',
  ],
  created_took_theirs: [
    'Jemand anderes hatte dies inzwischen neu angelegt; hier steht jetzt dessen Eintrag. Von Ihnen ist nichts gespeichert.',
    'Someone else had created it again meanwhile; this now shows their entry. Nothing of yours was saved.',
  ],
  created_form_took_theirs: [
    'Den Eintrag behalten, den jemand anderes inzwischen angelegt hatte; von Ihnen ist nichts gespeichert:',
    'Kept the entry someone else had created meanwhile; nothing of yours was saved:',
  ],
} as const;
