import { t, type Key } from '../i18n';
import { currentRole, mayChange } from '../role';

const ROLE_NAME: Record<string, Key> = { operator: 'role_operator', viewer: 'role_viewer' };

// Told when a form opens, not only at Save: this login may look but not change.
export function ReadOnlyNote() {
  if (mayChange()) return null;
  const role = t(ROLE_NAME[currentRole()] ?? 'role_none');
  return (
    <div class="notice notice-info" role="note" data-testid="read-only-note">
      {t('read_only_note').replace('{role}', role)}
    </div>
  );
}
