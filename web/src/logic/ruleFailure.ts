// Where a rule's last failure belongs and what it says, read from the service's line about it.
// A destination that did not take the value (the line ends "(FAIL: why)", or dispatch could not
// reach or write it) is the destination's failure, shown under the destination; a script or a
// template that failed is the code's, shown under the code. An inline script destination
// ("lua:…", "js:…" in a 1:1 rule) is the destination, so its errors are the destination's.
// A refused write sent nothing, but a device that took the request and did not answer in time
// ("sent, no answer within 5 s") may well have acted on it: that is told as sent, unanswered.
import { getLang, serviceReason, t } from '../i18n';
import { jsRunMessage } from './jsMessages';
import { luaRunMessage } from './luaMessages';
import { plainText } from './plainText';
import { destinationHint } from './destinationHint';
import { isInlineScriptRule } from './ruleModes';

export type FailureField = 'destination' | 'code' | null;

export interface FailureStory {
  field: FailureField;
  reason: string; // the failure in the service's words, without its bookkeeping
  notSent: boolean; // the destination refused: "Nothing sent: <reason>" tells it
  unanswered?: boolean; // the value went out, the device's answer did not come in time
  pathHint?: string; // the node refused the path: the paths its kind takes
}

const WRITE_FAILED = /\(FAIL: ([\s\S]*)\)\s*$/;
const SCRIPT_FAILED = /^Rule (lua|js): /;
const UNANSWERED = /\bsent, (Timeout: )?no (answer|complete reply) within [\d.]+ s\b/;
const PATH_REFUSED = /\b(bad|unknown) (path|leaf|field)\b|not found on device|keine gueltige Adresse/i;

// `destinationKind`: the node kind the rule's destination names, when known.
export function failureStory(text: string, rule: { mode?: string; destination?: string }, destinationKind?: string): FailureStory {
  const write = WRITE_FAILED.exec(text);
  if (write) return destinationStory(write[1], destinationKind);
  // The node's own line of a write it refused or left unanswered may reach the app a batch before
  // the rule's line that quotes it: told the same way, so the screen never says otherwise meanwhile.
  if (!text.startsWith('Rule ') && rule.destination && (UNANSWERED.test(text) || PATH_REFUSED.test(text)))
    return destinationStory(text, destinationKind);
  if (text.startsWith('Rule fired (set rejected): ')) return { field: 'destination', reason: t('fail_set_rejected'), notSent: true };
  if (text.startsWith('Rule dispatch: ')) return { field: 'destination', reason: text.slice('Rule dispatch: '.length), notSent: true };
  if (SCRIPT_FAILED.test(text)) return { field: isInlineScriptRule(rule.mode, rule.destination) ? 'destination' : 'code', reason: text, notSent: false };
  return { field: (rule.mode || '1:1') === '1:1' ? null : 'code', reason: text, notSent: false };
}

// An inline destination script's failure ends with what it ran with: " (src <source> value=<value>)".
const RAN_WITH = /^([\s\S]*) \(src (\S*) value=([\s\S]*)\)$/;

// A script's failure in the screen's language: the kind of rule in the user's words, then the
// script's error with the line it failed on (the service's line reads "Rule lua: …", "Rule js: …").
function scriptSaid(reason: string): string {
  const kind = SCRIPT_FAILED.exec(reason);
  if (!kind) return reason;
  const lang = getLang();
  const rest = reason.slice(kind[0].length);
  const inline = RAN_WITH.exec(rest);
  const error = plainText(inline ? inline[1] : rest);
  const said = kind[1] === 'lua' ? luaRunMessage(error, lang) : jsRunMessage(error, lang);
  const ranWith = inline ? ` (${t('script_ran_with').replace('{source}', inline[2]).replace('{value}', inline[3])})` : '';
  return `${t(kind[1] === 'lua' ? 'script_rule_lua' : 'script_rule_js')}: ${said}${ranWith}`;
}

function destinationStory(reason: string, kind: string | undefined): FailureStory {
  if (UNANSWERED.test(reason)) return { field: 'destination', reason, notSent: false, unanswered: true };
  const story: FailureStory = { field: 'destination', reason, notSent: true };
  const hint = PATH_REFUSED.test(reason) ? destinationHint(kind) : undefined;
  if (hint) story.pathHint = hint;
  return story;
}

// The failure in the service's words, framed for the screen's language, with the paths the
// kind takes after a refused path.
export function failureReason(story: FailureStory): string {
  const script = SCRIPT_FAILED.test(story.reason);
  const reason = story.field === 'destination' && !script && story.reason !== t('fail_set_rejected') ? serviceReason(story.reason) : scriptSaid(story.reason);
  return story.pathHint ? `${reason}. ${story.pathHint}` : reason;
}

// What the failure did, without why: nothing sent, sent without an answer, or failed.
export function failureHeadline(story: FailureStory): string {
  return t(story.unanswered ? 'outcome_sent_unanswered' : story.notSent ? 'outcome_not_sent' : 'outcome_failed');
}

// The failure in one line of words: a refused destination says that nothing was sent and why,
// an unanswered one that the value went out.
export function failureText(story: FailureStory): string {
  if (story.unanswered) return `${t('outcome_sent_unanswered')}: ${failureReason(story)}`;
  return story.notSent ? `${t('outcome_not_sent')}: ${failureReason(story)}` : failureReason(story);
}
