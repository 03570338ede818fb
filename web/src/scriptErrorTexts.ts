// The words around a script's failure: which kind of rule failed, the line it failed on, and
// the source and value an inline destination script ran with (part of the app's texts, see
// i18n.ts).
export const SCRIPT_ERROR_TEXTS = {
  script_rule_lua: ['Lua-Regel', 'Lua rule'],
  script_rule_js: ['JavaScript-Regel', 'JavaScript rule'],
  script_line: ['Zeile', 'Line'],
  script_ran_with: ['Quelle {source}, Wert {value}', 'source {source}, value {value}'],
} as const;
