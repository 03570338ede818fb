import { useEffect, useState } from 'preact/hooks';
import { t } from '../i18n';
import { slowRequest } from '../waiting';

const isLogin = (path: string) => path.startsWith('/api/login');

// Says that a login or a change has been waiting for the service for seconds, and why, where a
// dimmed button alone would say nothing. `login`: the login form's own wait; otherwise every
// other change, shown at the foot of the window whatever is scrolled into view.
export function SlowWait(props: { login?: boolean }) {
  const [text, setText] = useState<string | null>(null);
  useEffect(() => {
    const look = () => {
      const now = Date.now();
      const slow = slowRequest((path) => isLogin(path) === !!props.login, now);
      if (!slow) return setText(null);
      const s = String(Math.floor((now - slow.since) / 1000));
      setText(props.login ? t('wait_login') : t(slow.path.startsWith('/api/config/import') ? 'wait_import' : 'wait_write').replace('{s}', s));
    };
    const timer = window.setInterval(look, 500);
    return () => window.clearInterval(timer);
  }, [props.login]);
  if (!text) return null;
  return (
    <div class={`notice notice-info ${props.login ? '' : 'slow-wait'}`} role="status" data-testid="slow-wait">
      {text}
    </div>
  );
}
