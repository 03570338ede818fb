// Puts a REST error text under the form field it concerns. Each form lists which fields the
// service's texts name; a text that names none stays with the form as a whole. The rules read the
// service's own words (`service`); the user reads `message`, the app's words for them.

export type FieldErrorRule = [RegExp, string[]];

export interface PlacedError {
  fields: Record<string, string>;
  form: string | null;
}

export function placeError(message: string | null, rules: FieldErrorRule[], service: string = message ?? ''): PlacedError {
  if (!message) return { fields: {}, form: null };
  for (const [re, fields] of rules) {
    if (re.test(service || message)) return { fields: Object.fromEntries(fields.map((f) => [f, message])), form: null };
  }
  return { fields: {}, form: message };
}

// The service's texts, by form.
export const NODE_FORM_ERRORS: FieldErrorRule[] = [
  [/^name /, ['name']],
  [/^type required$|unknown type/, ['type']],
  [/^ip required$/, ['ip']],
  [/options|^file node|delimiter|format|header/i, ['options']],
  [/password/i, ['password']],
  [/port/i, ['port']],
];

export const POINT_FORM_ERRORS: FieldErrorRule[] = [
  [/^need protocol\+ip\+path$/, ['protocol', 'ip', 'path']],
  [/^sourceless rule needs a name$|^rule name '|^name /, ['name']],
  [/^kind must be/, ['kind']],
  [/^destination: /, ['destination']],
];

export const SCRIPT_FORM_ERRORS: FieldErrorRule[] = [
  [/^name/i, ['name']],
  [/output ?node|node not found/i, ['outputNodeId']],
];
