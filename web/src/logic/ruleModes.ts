// Which destinations a rule's mode can use. The pass-through mode ("1:1", and any mode that is
// not "string", "lua" or "js") runs an inline script destination ("lua:…", "js:…") and writes
// nothing; the other modes write their result and take "tvq://dummy" as a placeholder, but
// read "lua:…" as an address without a host. Each combination that cannot work fails at every
// firing, so the editor says so before it is saved.

const WRITING_MODES = ['string', 'lua', 'js'];

export function isPassThrough(mode: string | undefined): boolean {
  return !WRITING_MODES.includes(mode || '1:1');
}

// "lua" or "js" when the destination is an inline script: the text before its first ':'.
export function inlineScriptLanguage(destination: string | undefined): 'lua' | 'js' | null {
  const d = destination ?? '';
  const colon = d.indexOf(':');
  if (colon < 0) return null;
  const scheme = d.slice(0, colon);
  return scheme === 'lua' || scheme === 'js' ? scheme : null;
}

// A rule whose destination is a script the service runs, with nothing written.
export function isInlineScriptRule(mode: string | undefined, destination: string | undefined): boolean {
  return isPassThrough(mode) && inlineScriptLanguage(destination) !== null;
}

export type DestinationModeProblem = 'inline_needs_passthrough' | 'dummy_needs_writing_mode';

export function destinationModeProblem(mode: string | undefined, destination: string | undefined): DestinationModeProblem | null {
  if (!isPassThrough(mode) && inlineScriptLanguage(destination)) return 'inline_needs_passthrough';
  if (isPassThrough(mode) && destination === 'tvq://dummy') return 'dummy_needs_writing_mode';
  return null;
}
