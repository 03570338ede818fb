// The create form's answer to a create someone else was quicker with: an entry of that source
// (a rule: and destination) exists now. Nothing of it is written over unasked: the user compares,
// then keeps theirs, or saves what they typed over it as a change of that entry by its id and
// version; someone saving it again while the question is open is asked about again.
import { api } from '../api';
import { checkStale } from '../components/StaleSave';
import { t } from '../i18n';
import { bodyOverCreated } from '../logic/createdMeanwhile';
import type { DataPoint } from '../logic/datapoints';
import { conflictCurrent, versionOf } from '../logic/versions';

interface Typed {
  name: string;
  value: string;
  destination: string;
}

const typedOf = (p: DataPoint): Typed => ({ name: p.name ?? '', value: p.value == null ? '' : String(p.value), destination: p.destination ?? '' });

export type OverCreated = { saved: DataPoint } | { theirs: DataPoint } | { cancelled: true };

export async function saveOverCreated(opts: {
  what: string;
  kind: string;
  sent: Record<string, unknown>; // the create's body
  opened: Typed; // the form as it opened
  form: Typed;
  theirs: DataPoint; // the entry the refusal carries, with its version
}): Promise<OverCreated> {
  const fields: (keyof Typed)[] = opts.kind === 'rule' ? ['name', 'value', 'destination'] : ['name', 'value'];
  let current = opts.theirs;
  for (let again = false; ; again = true) {
    const answer = await checkStale({
      always: true,
      again,
      title: t('created_title'),
      text: t('created_form_meanwhile'),
      what: opts.what,
      opened: opts.opened,
      stored: typedOf(current),
      form: opts.form,
      fields,
      label: (f) => t(f),
    });
    if ('cancelled' in answer) return answer;
    if ('theirs' in answer) return { theirs: current };
    try {
      await api('POST', `/api/store/${opts.kind}`, bodyOverCreated({ ...opts.sent, name: answer.save.name }, current));
      return { saved: current };
    } catch (e) {
      const next = conflictCurrent(e) as DataPoint | undefined;
      if (!next || versionOf(next) === undefined || versionOf(next) === versionOf(current)) throw e;
      current = next;
    }
  }
}
