// Client-side mirror of the scheduler's cron matching, used only for the preview of the next
// runs. Five fields (minute hour day month weekday) fire at second 0; six fields start with
// the second. Day of month and day of week must both match; Sunday is 0; names are ignored.

function readInt(text: string): number | null {
  const m = /^\s*([+-]?\d+)/.exec(text);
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
  return cron.trim().split(/\s+/).filter((f) => f !== '');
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

// Why the scheduler would not read an expression as meant, or null when every field is
// well-formed: numbers inside the field's range, ranges low to high, steps of 1 or more. Names
// (MON, JAN) are refused, since the scheduler ignores them.
export function cronError(cron: string, lang: 'de' | 'en'): string | null {
  const de = lang === 'de';
  const f = splitCron(cron);
  if (f.length !== 5 && f.length !== 6) return de ? `5 oder 6 Felder nötig, nicht ${f.length}.` : `5 or 6 fields needed, not ${f.length}.`;
  const offset = f.length === 5 ? 1 : 0;
  for (let i = 0; i < f.length; i++) {
    const which = FIELD_NAMES[lang][i + offset];
    const [min, max] = BOUNDS[i + offset];
    const problem = cronFieldError(f[i], min, max, de);
    const title = which[0].toUpperCase() + which.slice(1);
    if (problem) return de ? `${title} „${f[i]}“: ${problem}` : `${title} "${f[i]}": ${problem}`;
  }
  if (neverFires(cron)) return de ? 'Dieser Ausdruck löst nie aus.' : 'This expression never fires.';
  return null;
}

// True when no moment ever matches: a time field without a matching value, or no day in eight
// years (two leap cycles, every weekday on every date) whose day, month and weekday all match.
export function neverFires(cron: string): boolean {
  const f = splitCron(cron);
  if (f.length !== 5 && f.length !== 6) return true;
  const sec = f.length === 6;
  const [minute, hour, dom, month, dow] = sec ? f.slice(1) : f;
  const any = (field: string, lo: number, hi: number) => {
    for (let v = lo; v <= hi; v++) if (cronFieldMatches(field, v, lo, hi)) return true;
    return false;
  };
  if ((sec && !any(f[0], 0, 59)) || !any(minute, 0, 59) || !any(hour, 0, 23)) return true;
  for (let d = 0; d < 8 * 366; d++) {
    const day = new Date(2024, 0, 1 + d);
    if (
      cronFieldMatches(dom, day.getDate(), 1, 31) &&
      cronFieldMatches(month, day.getMonth() + 1, 1, 12) &&
      cronFieldMatches(dow, day.getDay(), 0, 6)
    )
      return false;
  }
  return true;
}

function cronFieldError(field: string, min: number, max: number, de: boolean): string | null {
  for (const item of field.split(',')) {
    const m = /^(\*|(\d+)(?:-(\d+))?)(?:\/(\d+))?$/.exec(item);
    if (!m) return de ? `„${item}“ ist keine Zahl, kein Bereich und kein */Schritt.` : `"${item}" is not a number, range or */step.`;
    const step = m[4] === undefined ? 1 : Number(m[4]);
    if (step < 1) return de ? 'Der Schritt muss mindestens 1 sein.' : 'The step must be 1 or more.';
    if (m[1] === '*') continue;
    const lo = Number(m[2]);
    const hi = m[3] === undefined ? lo : Number(m[3]);
    for (const v of [lo, hi])
      if (v < min || v > max) return de ? `${v} liegt außerhalb von ${min}–${max}.` : `${v} is outside ${min}–${max}.`;
    if (lo > hi) return de ? `Der Bereich ${lo}-${hi} läuft rückwärts.` : `The range ${lo}-${hi} runs backwards.`;
  }
  return null;
}
