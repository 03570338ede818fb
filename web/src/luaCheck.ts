// The service's compile check of Lua code, asked by the rule forms before they save.
import { api, ApiError } from './api';
import { getLang } from './i18n';
import { luaRefusalProblem, type SyntaxProblem } from './logic/scriptCheck';

// Null when the code compiles; the problem with its line when the service refuses it.
export async function luaProblem(code: string): Promise<SyntaxProblem | null> {
  try {
    await api('POST', '/api/rules/check', { language: 'lua', code });
    return null;
  } catch (e) {
    const refused = e instanceof ApiError ? luaRefusalProblem(e.body, getLang()) : null;
    if (refused) return refused;
    throw e;
  }
}
