// The options of a File node as the form edits them; only values that differ from the
// defaults are sent, so an all-default form sends an empty object.

export interface FileOpts {
  format: 'auto' | 'text' | 'xml' | 'json' | 'csv';
  header: boolean;
  delimiter: 'auto' | ',' | ';' | 'tab' | '|';
}

export const DEFAULT_FILE_OPTS: FileOpts = { format: 'auto', header: true, delimiter: 'auto' };

export function fileOptsToJson(o: FileOpts): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  if (o.format !== 'auto') out.format = o.format;
  if (!o.header) out.header = false;
  if (o.delimiter !== 'auto') out.delimiter = o.delimiter;
  return out;
}

export function fileOptsFrom(raw: unknown): FileOpts {
  let obj: any = raw;
  if (typeof raw === 'string') {
    try {
      obj = raw.trim() ? JSON.parse(raw) : {};
    } catch {
      obj = {};
    }
  }
  const o: FileOpts = { ...DEFAULT_FILE_OPTS };
  if (obj && typeof obj === 'object') {
    const f = String(obj.format ?? 'auto').toLowerCase();
    if (f === 'txt' || f === 'plain') o.format = 'text';
    else if (['auto', 'text', 'xml', 'json', 'csv'].includes(f)) o.format = f as FileOpts['format'];
    if (obj.header === false) o.header = false;
    const d = String(obj.delimiter ?? 'auto').toLowerCase();
    if (d === 'comma') o.delimiter = ',';
    else if (d === 'semicolon') o.delimiter = ';';
    else if (d === 'pipe') o.delimiter = '|';
    else if (d === '\t') o.delimiter = 'tab';
    else if ([',', ';', 'tab', '|'].includes(d)) o.delimiter = d as FileOpts['delimiter'];
  }
  return o;
}
