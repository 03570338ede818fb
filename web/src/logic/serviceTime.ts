// Times the service gives as ISO 8601 with its own offset ("2026-03-29T03:05:00+02:00"): shown on
// the service's clock, as a user at the service reads it, never converted by this browser's zone.

export interface ServiceTime {
  at: number; // the instant, in ms
  wall: string; // the service's local date and time, in the user's language
  offset: string; // "+02:00", "Z" as "+00:00"
}

const ISO = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2}))?(?:\.\d+)?(Z|[+-]\d{2}:?\d{2})$/;

export function serviceTime(iso: string, lang: 'de' | 'en'): ServiceTime | null {
  const m = ISO.exec(iso);
  if (!m) return null;
  const at = Date.parse(iso);
  if (Number.isNaN(at)) return null;
  const [, y, mo, d, h, mi, s = '00', off] = m;
  // The wall clock as written, formatted as if in UTC: no zone of this browser comes into it.
  const wall = new Date(Date.UTC(+y, +mo - 1, +d, +h, +mi, +s)).toLocaleString(lang === 'de' ? 'de-DE' : 'en-GB', {
    timeZone: 'UTC',
    weekday: 'short',
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
    second: '2-digit',
  });
  const offset = off === 'Z' ? '+00:00' : off.includes(':') ? off : `${off.slice(0, 3)}:${off.slice(3)}`;
  return { at, wall, offset };
}

// The same instant on this browser's clock, said only where the two clocks differ.
export function browserTime(at: number, lang: 'de' | 'en'): string {
  return new Date(at).toLocaleString(lang === 'de' ? 'de-DE' : 'en-GB', { weekday: 'short', hour: '2-digit', minute: '2-digit' });
}

export function browserOffset(at: number): string {
  const minutes = -new Date(at).getTimezoneOffset();
  const sign = minutes < 0 ? '-' : '+';
  const abs = Math.abs(minutes);
  return `${sign}${String(Math.floor(abs / 60)).padStart(2, '0')}:${String(abs % 60).padStart(2, '0')}`;
}

// The service's clock as it answers it ("/api/time"): its zone's name and its offset from UTC now.
export interface ServiceClock {
  zone: string;
  offsetSeconds: number;
}

// An instant the service stamped in seconds since 1970, shown on the service's clock with the
// offset it has now, and labelled with that offset: a stamp from before a change of daylight
// saving time reads an hour apart from the service's wall clock then, but names the right instant.
export function serviceTimeAt(seconds: number, clock: ServiceClock, lang: 'de' | 'en'): ServiceTime | null {
  if (!Number.isFinite(seconds) || seconds <= 0) return null;
  const ms = (seconds < 1e12 ? seconds * 1000 : seconds) + clock.offsetSeconds * 1000;
  const wall = new Date(ms).toISOString().slice(0, 19);
  const abs = Math.abs(clock.offsetSeconds);
  const sign = clock.offsetSeconds < 0 ? '-' : '+';
  const offset = `${sign}${String(Math.floor(abs / 3600)).padStart(2, '0')}:${String(Math.floor((abs % 3600) / 60)).padStart(2, '0')}`;
  return serviceTime(`${wall}${offset}`, lang);
}
