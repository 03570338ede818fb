// What each node kind does, in the languages of the UI. The service describes its kinds in one
// language only; a kind that is missing here shows the service's own text.
import type { Lang } from './i18n';

const KINDS: Record<string, [string, string]> = {
  'dhd-api': ['DHD-Mischpult (Core/AES67) über die WebSocket-Steuerschnittstelle.', 'DHD console (Core/AES67) over its WebSocket control API.'],
  'ember-plus': ['Ember+-Gerät über TCP: liest den Parameterbaum und setzt Werte.', 'Ember+ device over TCP: reads its parameter tree and sets values.'],
  'dr-airence': ['D&R-Airence-Pult über USB-HID, ohne Herstellerbibliothek.', 'D&R Airence console over USB-HID, no vendor library needed.'],
  'dr-airlite': ['D&R-Airlite-Pult über USB-HID, ohne Herstellerbibliothek.', 'D&R Airlite console over USB-HID, no vendor library needed.'],
  'dr-auron': ['D&R-Auron-Pult über seine WebSocket-Schnittstelle, mit Live-Meldungen.', 'D&R Auron console over its WebSocket API, with live updates.'],
  mqtt: ['MQTT-Client: abonniert alle Themen und baut daraus den Baum.', 'MQTT client: subscribes to every topic and builds the tree from them.'],
  mail: ['Versendet E-Mails über SMTP; als Ziel von Regeln gedacht.', 'Sends e-mail over SMTP; meant as a rule destination.'],
  'blackmagic-atem': ['Blackmagic-ATEM-Bildmischer über UDP 9910.', 'Blackmagic ATEM switcher over UDP 9910.'],
  brightsign: ['BrightSign-Player: Diagnose, Inhalte und TCP-Befehle.', 'BrightSign player: diagnostics, content and raw TCP commands.'],
  casparcg: ['CasparCG-Playout über AMCP (TCP).', 'CasparCG playout over AMCP (TCP).'],
  'obs-studio': ['OBS Studio über WebSocket v5: Szenen, Ausgänge und Quellen live.', 'OBS Studio over WebSocket v5: scenes, outputs and inputs live.'],
  'ws-generic': ['Allgemeiner WebSocket-Client für Textnachrichten, erkennt JSON.', 'Generic WebSocket client for text messages, JSON-aware.'],
  'http-rest': ['Allgemeiner HTTP-Client (GET, POST, PUT, DELETE), optional mit Token.', 'Generic HTTP client (GET, POST, PUT, DELETE), optionally with a bearer token.'],
  'modbus-tcp': ['Modbus-TCP-Client: liest und schreibt Register und Spulen.', 'Modbus TCP client: reads and writes registers and coils.'],
  snmp: ['SNMP v2c: fragt die Systemgruppe eines Geräts ab (UDP 161).', 'SNMP v2c: polls a device’s system group (UDP 161).'],
  dmx: ['Art-Net-DMX-Ausgabe, ein Universum mit 512 Kanälen.', 'Art-Net DMX output, one universe of 512 channels.'],
  hue: ['Philips-Hue-Bridge über ihre REST-Schnittstelle.', 'Philips Hue bridge over its REST API.'],
  nmos: ['NMOS-Geräte im Netzwerk.', 'NMOS devices on the network.'],
  osc: ['Sendet OSC-Nachrichten über UDP; nur Senden, als Ziel von Regeln.', 'Sends OSC messages over UDP; send only, as a rule destination.'],
  'rest-json': ['HTTP-Client für JSON-Schnittstellen; zeigt die Felder der Antwort.', 'HTTP client for JSON APIs; shows the fields of the answer.'],
  'vmix-api': ['vMix über sein TCP-Protokoll, mit Tally- und Aktivitätsmeldungen.', 'vMix over its TCP protocol, with tally and activity updates.'],
  'udp-generic': ['Sendet und empfängt rohe UDP-Datagramme; Ziel für beliebige UDP-Geräte.', 'Sends and receives raw UDP datagrams; a destination for any UDP device.'],
  file: ['Liest und schreibt eine Datei im Dateiordner des Dienstes (Text, XML, JSON, CSV); jede Änderung löst die Regeln ihrer Felder aus.', 'Reads and writes a file in the service’s files folder (text, XML, JSON, CSV); every change fires the rules on its fields.'],
  'usb-midi': ['USB-MIDI-Gerät, gewählt über seinen Namen; leer nimmt das erste.', 'USB-MIDI device, chosen by its name; empty takes the first one.'],
  wheatstone: ['Wheatstone-WheatNet-IP-Bedienoberfläche über ihr TCP-Textprotokoll.', 'Wheatstone WheatNet-IP control surface over its TCP text protocol.'],
};

export function kindDescription(type: string, serviceText: string, lang: Lang): string {
  const d = KINDS[type];
  return d ? d[lang === 'de' ? 0 : 1] : serviceText;
}

// Kinds that never use the node's password (no login, token or community): their form asks for none.
const NO_PASSWORD = new Set(['udp-generic', 'osc', 'ember-plus', 'wheatstone', 'vmix-api', 'casparcg', 'blackmagic-atem', 'modbus-tcp', 'dmx']);

export function kindUsesPassword(type: string): boolean {
  return !NO_PASSWORD.has(type);
}
