import { useEffect, useRef, useState } from 'preact/hooks';
import { t } from '../i18n';
import { onRequestEnded, probeCause, slowRequest, type Stretch, type WaitCause } from '../waiting';

const isLogin = (path: string) => path.startsWith('/api/login');

// Says that a login or a change has been waiting for the service for seconds, and why, where a
// dimmed button alone would say nothing. `login`: the login form's own wait; otherwise every
// other request a person waits for, shown at the foot of the window whatever is scrolled into
// view. Why it waits is looked at once per wait: a busy service and a slow link read alike here.
export function SlowWait(props: { login?: boolean }) {
  const [text, setText] = useState<string | null>(null);
  // Why it waits is looked at once per stretch of requests (a Save's several requests are one wait).
  const cause = useRef<{ of: Stretch; is: WaitCause; stop: () => void } | null>(null);
  useEffect(() => {
    const look = () => {
      const now = Date.now();
      const slow = slowRequest((path) => isLogin(path) === !!props.login, now);
      if (!slow) {
        cause.current?.stop();
        cause.current = null;
        return setText(null);
      }
      if (props.login) return setText(t('wait_login'));
      if (cause.current?.of !== slow.stretch) {
        cause.current?.stop();
        const c: { of: Stretch; is: WaitCause; stop: () => void } = { of: slow.stretch, is: 'unknown', stop: () => undefined };
        c.stop = probeCause((is) => {
          c.is = is;
          look();
        });
        cause.current = c;
      }
      const s = String(Math.floor((now - slow.stretch.since) / 1000));
      const key = slow.path.startsWith('/api/config/import') ? 'wait_import' : cause.current.is === 'service' ? 'wait_busy' : cause.current.is === 'link' ? 'wait_link' : 'wait_write';
      setText(t(key).replace('{s}', s));
    };
    const timer = window.setInterval(look, 500);
    // Looked at once the answer's own work has run: the next request of the same act (a Save's
    // next write) has begun by then, and the note stays rather than blinking off between them.
    let on = true;
    const off = onRequestEnded(() => window.setTimeout(() => on && look(), 0));
    return () => {
      on = false;
      window.clearInterval(timer);
      off();
      cause.current?.stop();
    };
  }, [props.login]);
  if (!text) return null;
  return (
    <div class={`notice notice-info ${props.login ? '' : 'slow-wait'}`} role="status" data-testid="slow-wait">
      {text}
    </div>
  );
}
