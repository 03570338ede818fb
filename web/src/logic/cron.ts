// Client-side mirror of the scheduler's cron matching, used for the preview of the next runs
// and for the form's check, which must take and refuse what the service does. Five fields
// (minute hour day month weekday) fire at second 0; six fields start with the second. Day of
// month and day of week must both match; Sunday is 0; names are ignored.

// The white space the scheduler splits at and skips before a number (the C library's).
const SPACE = '[ \\t\\n\\v\\f\\r]';

function readInt(text: string): number | null {
  const m = new RegExp(`^${SPACE}*([+-]?[0-9]+)`).exec(text);
  if (!m) return null;
  const v = Number(m[1]);
  if (!Number.isFinite(v) || v < -2147483648 || v > 2147483647) return null;
  return v;
}

export function cronFieldMatches(field: string, value: number, min: number, max: number): boolean {
  if (field === '') return false;
  for (const item of field.split(',')) {
    if (item === '') continue;
    let base = item;
    let step = 1;
    const slash = item.indexOf('/');
    if (slash >= 0) {
      const s = readInt(item.slice(slash + 1));
      if (s === null || s < 1) return false;
      step = s;
      base = item.slice(0, slash);
    }
    let lo: number;
    let hi: number;
    if (base === '*' || base === '') {
      lo = min;
      hi = max;
    } else {
      const dash = base.indexOf('-');
      if (dash >= 0) {
        const a = readInt(base.slice(0, dash));
        const b = readInt(base.slice(dash + 1));
        if (a === null || b === null) continue;
        lo = a;
        hi = b;
      } else {
        const a = readInt(base);
        if (a === null) continue;
        lo = a;
        hi = a;
      }
      lo = Math.max(lo, min);
      hi = Math.min(hi, max);
    }
    if (value >= lo && value <= hi && (value - lo) % step === 0) return true;
  }
  return false;
}

export function splitCron(cron: string): string[] {
  return cron.split(new RegExp(`${SPACE}+`)).filter((f) => f !== '');
}

export function cronMatches(cron: string, t: Date): boolean {
  const f = splitCron(cron);
  if (f.length !== 5 && f.length !== 6) return false;
  let i = 0;
  if (f.length === 6) {
    if (!cronFieldMatches(f[0], t.getSeconds(), 0, 59)) return false;
    i = 1;
  } else if (t.getSeconds() !== 0) {
    return false;
  }
  return (
    cronFieldMatches(f[i], t.getMinutes(), 0, 59) &&
    cronFieldMatches(f[i + 1], t.getHours(), 0, 23) &&
    cronFieldMatches(f[i + 2], t.getDate(), 1, 31) &&
    cronFieldMatches(f[i + 3], t.getMonth() + 1, 1, 12) &&
    cronFieldMatches(f[i + 4], t.getDay(), 0, 6)
  );
}

// The next `count` local times after `from` at which the expression fires. Walks minute by
// minute (and second by second inside a matching minute for six fields), bounded to about
// 400 days so an expression that never fires ends quickly.
export function nextRuns(cron: string, from: Date, count: number): Date[] {
  const f = splitCron(cron);
  if (f.length !== 5 && f.length !== 6) return [];
  const out: Date[] = [];
  const t = new Date(from.getTime());
  t.setMilliseconds(0);
  t.setSeconds(0);
  t.setMinutes(t.getMinutes() + (f.length === 5 ? 1 : 0));
  const limit = from.getTime() + 400 * 86400 * 1000;
  const sec = f.length === 6;
  const fieldsNoSec = sec ? f.slice(1) : f;
  while (out.length < count && t.getTime() < limit) {
    const minuteOk =
      cronFieldMatches(fieldsNoSec[0], t.getMinutes(), 0, 59) &&
      cronFieldMatches(fieldsNoSec[1], t.getHours(), 0, 23) &&
      cronFieldMatches(fieldsNoSec[2], t.getDate(), 1, 31) &&
      cronFieldMatches(fieldsNoSec[3], t.getMonth() + 1, 1, 12) &&
      cronFieldMatches(fieldsNoSec[4], t.getDay(), 0, 6);
    if (minuteOk) {
      if (!sec) {
        out.push(new Date(t.getTime()));
      } else {
        for (let s = 0; s < 60 && out.length < count; s++) {
          const c = new Date(t.getTime() + s * 1000);
          if (c.getTime() > from.getTime() && cronFieldMatches(f[0], s, 0, 59)) out.push(c);
        }
      }
    }
    t.setMinutes(t.getMinutes() + 1);
  }
  return out;
}

const DAYS = {
  de: ['So', 'Mo', 'Di', 'Mi', 'Do', 'Fr', 'Sa'],
  en: ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'],
};

// A short reading of common expressions; anything unusual is left to the list of next runs.
export function describeCron(cron: string, lang: 'de' | 'en'): string {
  const f = splitCron(cron);
  const de = lang === 'de';
  if (f.length !== 5 && f.length !== 6) return de ? 'Ungültig: 5 oder 6 Felder nötig.' : 'Invalid: 5 or 6 fields needed.';
  const [sec, min, hour, dom, mon, dow] = f.length === 6 ? f : ['0', ...f];
  const isNum = (x: string) => /^\d+$/.test(x);
  const parts: string[] = [];
  if (f.length === 6 && sec.startsWith('*/') && min === '*' && hour === '*')
    parts.push(de ? `alle ${sec.slice(2)} Sekunden` : `every ${sec.slice(2)} seconds`);
  else if (isNum(min) && isNum(hour) && isNum(sec))
    parts.push(
      (de ? 'um ' : 'at ') +
        `${hour.padStart(2, '0')}:${min.padStart(2, '0')}` +
        (sec !== '0' ? `:${sec.padStart(2, '0')}` : ''),
    );
  else if (min === '*' && hour === '*' && sec === '0') parts.push(de ? 'jede Minute' : 'every minute');
  else if (min.startsWith('*/') && hour === '*' && sec === '0') parts.push(de ? `alle ${min.slice(2)} Minuten` : `every ${min.slice(2)} minutes`);
  else if (isNum(min) && hour === '*' && sec === '0') parts.push(de ? `jede Stunde zur Minute ${min}` : `every hour at minute ${min}`);
  else parts.push(de ? `Sekunde ${sec}, Minute ${min}, Stunde ${hour}` : `second ${sec}, minute ${min}, hour ${hour}`);
  if (dow !== '*') {
    const names = DAYS[lang];
    const m = /^(\d)-(\d)$/.exec(dow);
    if (m && Number(m[2]) <= 6) parts.push(`${names[Number(m[1])]}–${names[Number(m[2])]}`);
    else if (/^\d(,\d)*$/.test(dow) && dow.split(',').every((d) => Number(d) <= 6)) parts.push(dow.split(',').map((d) => names[Number(d)]).join(', '));
    else parts.push((de ? 'Wochentag ' : 'weekday ') + dow);
  }
  if (dom !== '*') parts.push((de ? 'am Monatstag ' : 'on day ') + dom);
  if (mon !== '*') parts.push((de ? 'im Monat ' : 'in month ') + mon);
  return parts.join(', ');
}

const FIELD_NAMES = {
  de: ['Sekunde', 'Minute', 'Stunde', 'Tag', 'Monat', 'Wochentag'],
  en: ['second', 'minute', 'hour', 'day of month', 'month', 'weekday'],
};
const BOUNDS: [number, number][] = [
  [0, 59],
  [0, 59],
  [0, 23],
  [1, 31],
  [1, 12],
  [0, 6],
];

// The service's bound on a stored cron text, in UTF-8 bytes.
export const MAX_CRON_BYTES = 1024;

// The values of a field's range that the matcher takes.
function matchingValues(field: string, min: number, max: number): boolean[] {
  const out: boolean[] = [];
  for (let v = min; v <= max; v++) out[v] = cronFieldMatches(field, v, min, max);
  return out;
}

// Whether some calendar day has a matching day of month, month and weekday. One 28-year cycle
// (2001 to 2028) puts every date, 29 February included, on every weekday.
function someDayMatches(days: boolean[], months: boolean[], weekdays: boolean[]): boolean {
  const last = Date.UTC(2028, 11, 31);
  for (let t = Date.UTC(2001, 0, 1); t <= last; t += 86400000) {
    const d = new Date(t);
    if (days[d.getUTCDate()] && months[d.getUTCMonth() + 1] && weekdays[d.getUTCDay()]) return true;
  }
  return false;
}

// What the service's text rules refuse in a cron: its length and the characters it may hold.
// The white space the scheduler splits at (tabs and line ends too) is no fault.
function cronTextError(cron: string, de: boolean): string | null {
  if (new TextEncoder().encode(cron).length > MAX_CRON_BYTES)
    return de ? `Zu lang (höchstens ${MAX_CRON_BYTES} Bytes).` : `Too long (at most ${MAX_CRON_BYTES} bytes).`;
  if (/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/.test(cron))
    return de ? 'Kein gültiges UTF-8.' : 'Not valid UTF-8.';
  if (/[\u0000-\u0008\u000E-\u001F\u007F-\u009F]/.test(cron))
    return de ? 'Darf keine Steuerzeichen enthalten.' : 'Must not hold control characters.';
  if (/[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/.test(cron))
    return de ? 'Darf keine Steuerzeichen für die Schreibrichtung enthalten.' : 'Must not hold bidi control characters.';
  return null;
}

// Why the service would refuse an expression, or null when it stores it: a text past its bound
// or with control characters, a count of fields other than 5 or 6, a field that matches no
// value of its range, or no date on which day, month and weekday match together. Judged by
// the matcher itself, so whatever the scheduler fires on passes ("1,MON", "0-100", "5x").
export function cronError(cron: string, lang: 'de' | 'en'): string | null {
  const de = lang === 'de';
  const textProblem = cronTextError(cron, de);
  if (textProblem) return textProblem;
  const f = splitCron(cron);
  if (f.length !== 5 && f.length !== 6) return de ? `5 oder 6 Felder nötig, nicht ${f.length}.` : `5 or 6 fields needed, not ${f.length}.`;
  const offset = f.length === 5 ? 1 : 0;
  const matching: boolean[][] = [];
  for (let i = 0; i < f.length; i++) {
    const which = FIELD_NAMES[lang][i + offset];
    const [min, max] = BOUNDS[i + offset];
    const values = matchingValues(f[i], min, max);
    matching.push(values);
    const title = which[0].toUpperCase() + which.slice(1);
    if (!values.some(Boolean))
      return de
        ? `${title} „${f[i]}“ passt auf keinen Wert von ${min} bis ${max}.`
        : `${title} "${f[i]}" matches no value from ${min} to ${max}.`;
  }
  const day = f.length - 3;
  if (!someDayMatches(matching[day], matching[day + 1], matching[day + 2]))
    return de
      ? `Löst nie aus: kein Datum hat Tag „${f[day]}“, Monat „${f[day + 1]}“ und Wochentag „${f[day + 2]}“ zugleich.`
      : `Never fires: no date has day of month "${f[day]}", month "${f[day + 1]}" and weekday "${f[day + 2]}" together.`;
  return null;
}
