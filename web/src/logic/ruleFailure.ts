// Where a rule's last failure belongs and what it says, read from the service's line about it.
// A destination that did not take the value (the line ends "(FAIL: why)", or dispatch could not
// reach or write it) is the destination's failure, shown under the destination; a script or a
// template that failed is the code's, shown under the code. An inline script destination
// ("lua:…", "js:…" in a 1:1 rule) is the destination, so its errors are the destination's. Either
// way the firing sent nothing.
import { t } from '../i18n';
import { isInlineScriptRule } from './ruleModes';

export type FailureField = 'destination' | 'code' | null;

export interface FailureStory {
  field: FailureField;
  reason: string; // the failure in the service's words, without its bookkeeping
  notSent: boolean; // the destination refused: "Nothing sent: <reason>" tells it
}

const WRITE_FAILED = /\(FAIL: ([\s\S]*)\)\s*$/;
const SCRIPT_FAILED = /^Rule (lua|js): /;

export function failureStory(text: string, rule: { mode?: string; destination?: string }): FailureStory {
  const write = WRITE_FAILED.exec(text);
  if (write) return { field: 'destination', reason: write[1], notSent: true };
  if (text.startsWith('Rule fired (set rejected): ')) return { field: 'destination', reason: t('fail_set_rejected'), notSent: true };
  if (text.startsWith('Rule dispatch: ')) return { field: 'destination', reason: text.slice('Rule dispatch: '.length), notSent: true };
  if (SCRIPT_FAILED.test(text)) return { field: isInlineScriptRule(rule.mode, rule.destination) ? 'destination' : 'code', reason: text, notSent: false };
  return { field: (rule.mode || '1:1') === '1:1' ? null : 'code', reason: text, notSent: false };
}

// The failure in one line of words: a refused destination says that nothing was sent and why.
export function failureText(story: FailureStory): string {
  return story.notSent ? `${t('outcome_not_sent')}: ${story.reason}` : story.reason;
}
