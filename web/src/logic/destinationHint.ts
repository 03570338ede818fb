// What a destination's node kind takes, in a few words: the path forms a newcomer can type, or
// that the kind takes no rule writes at all.
import { t } from '../i18n';
import { destinationForm, takesRuleWrites } from './treePaths';

export function destinationHint(kind: string | undefined): string | undefined {
  if (!kind) return undefined;
  if (!takesRuleWrites(kind)) return t('destination_takes_no_writes');
  const form = destinationForm(kind);
  return form ? t('destination_form').replace('{form}', () => form) : undefined;
}
