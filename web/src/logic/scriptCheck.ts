// Syntax check of rule code before it is saved. JavaScript is parsed (never run) the way the
// service compiles it, inside "(()=>{" code "\n})()"; the line is that of the code box.
// Lua is compiled (never run) by the service: its refusal carries the line.
import { parse } from 'acorn';
import { luaMessage } from './luaMessages';

export interface SyntaxProblem {
  line: number; // 1-based line in the code box; lines + 1 means "at the end"
  column: number; // 1-based
  message: string;
}

const PREFIX = '(()=>{';

export function checkJavaScript(code: string): SyntaxProblem | null {
  try {
    parse(`${PREFIX}${code}\n})()`, { ecmaVersion: 2022, sourceType: 'script', locations: true });
    return null;
  } catch (e: any) {
    const loc = e?.loc as { line: number; column: number } | undefined;
    const message = String(e?.message ?? e).replace(/\s*\(\d+:\d+\)\s*$/, '');
    if (!loc) return { line: 1, column: 1, message };
    const column = loc.line === 1 ? Math.max(0, loc.column - PREFIX.length) : loc.column;
    return { line: loc.line, column: column + 1, message };
  }
}

// A string template's "${" without a "}" after it is sent to the device as written: refuse it.
// Only the first such "${" counts (every later one has no "}" either).
export function checkTemplate(code: string, unclosed = 'unclosed placeholder'): SyntaxProblem | null {
  const at = code.indexOf('${', code.lastIndexOf('}') + 1);
  if (at < 0) return null;
  const before = code.slice(0, at).split('\n');
  const rest = code.slice(at).split('\n')[0];
  const shown = rest.length > 24 ? `${rest.slice(0, 24)}…` : rest;
  return { line: before.length, column: before[before.length - 1].length + 1, message: `${unclosed}: ${shown}` };
}

// The check for a rule's mode or a script rule's language; null when the code is fine or the
// language is not checked here.
export function checkScript(language: string, code: string, words?: { unclosed: string }): SyntaxProblem | null {
  if (language === 'string') return checkTemplate(code, words?.unclosed);
  return language === 'js' || language === 'javascript' ? checkJavaScript(code) : null;
}

// "Line 3: Unexpected token", or the end-of-code wording for a problem after the last line.
export function problemText(p: SyntaxProblem, code: string, words: { line: string; atEnd: string }): string {
  return p.line > code.split('\n').length ? `${words.atEnd}: ${p.message}` : `${words.line} ${p.line}: ${p.message}`;
}

// The service's refusal of Lua code that does not compile: {"error": "line 3: ...", "line": 3},
// its message in the user's language.
export function luaRefusalProblem(body: unknown, lang: 'de' | 'en' = 'en'): SyntaxProblem | null {
  if (!body || typeof body !== 'object') return null;
  const b = body as { error?: unknown; line?: unknown };
  if (typeof b.error !== 'string' || typeof b.line !== 'number') return null;
  const message = luaMessage(b.error.replace(/^line \d+: /, ''), lang);
  return { line: b.line > 0 ? b.line : 1, column: 1, message };
}
