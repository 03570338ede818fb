import { Fragment } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { api, errorText, onUnauthorized } from './api';
import { getLang, setLang, t, type Key } from './i18n';
import { live } from './live';
import { navigate, useLangRefresh, useLive, usePath } from './hooks';
import { LoginScreen, ClosedScreen } from './screens/Login';
import { NodesScreen } from './screens/Nodes';
import { PointsScreen } from './screens/Points';
import { ScriptsScreen } from './screens/Scripts';
import { VarsScreen } from './screens/Vars';
import { LogsScreen } from './screens/Logs';
import { ScheduleScreen } from './screens/Schedule';
import { ConfigScreen } from './screens/Config';
import { SecurityScreen } from './screens/Security';
import { UpdateScreen } from './screens/Update';
import { SyslogScreen } from './screens/Syslog';
import { DiscoveryScreen } from './screens/Discovery';
import { LivewireScreen } from './screens/Livewire';
import { MonitorScreen } from './screens/Monitor';
import { DanteScreen } from './screens/Dante';
import { RavennaScreen } from './screens/Ravenna';
import { RoutingGroupsScreen } from './screens/RoutingGroups';
import { Notice } from './components/ui';
import { StaleSaveHost } from './components/StaleSave';
import { QuestionHost } from './components/Question';
import { SlowWait } from './components/SlowWait';
import { focusScreenHeading } from './components/focusHeading';
import { setRole } from './role';
import { refusalKind } from './logic/socketRefusal';
import { anyUnsaved, mayLeave } from './unsaved';
import { Relogin } from './screens/Login';
import { CLEARED_HERE, loginEnded, moreTelling, onLoginEnded } from './loginEnd';

export interface Me {
  authed: boolean;
  local: boolean;
  loginRequired: boolean;
  needsPassword: boolean;
  role: string;
  user: string;
}

interface NavItem {
  path: string;
  key: Key;
  facility?: boolean;
}

const NAV: NavItem[] = [
  { path: '/nodes', key: 'nav_nodes' },
  { path: '/points', key: 'nav_points' },
  { path: '/scripts', key: 'nav_scripts' },
  { path: '/variables', key: 'nav_vars' },
  { path: '/schedule', key: 'nav_schedule' },
  { path: '/logs', key: 'nav_logs' },
  { path: '/discovery', key: 'nav_discovery', facility: true },
  { path: '/syslog', key: 'nav_syslog', facility: true },
  { path: '/dante', key: 'nav_dante', facility: true },
  { path: '/ravenna', key: 'nav_ravenna', facility: true },
  { path: '/livewire', key: 'nav_livewire', facility: true },
  { path: '/routing-groups', key: 'nav_routing', facility: true },
  { path: '/monitor', key: 'nav_monitor', facility: true },
  { path: '/config', key: 'nav_config' },
  { path: '/security', key: 'nav_security' },
  { path: '/update', key: 'nav_update' },
];

// A refusal in the user's words (the service's text, with its figures, is the detail).
function refusalPlain(reason: string): string {
  const kind = refusalKind(reason);
  return kind === 'browsers' ? t('conn_refused_browsers') : kind === 'address' ? t('conn_refused_address') : reason;
}

function ConnIndicator() {
  const l = useLive(['conn']);
  const closed = l.connReason ? `${t('conn_closed')}: ${t('conn_refused_short')}` : t('conn_closed');
  const label =
    l.conn === 'open' ? t('conn_open') : l.conn === 'connecting' ? t('conn_connecting') : l.conn === 'ended' ? t('conn_login_ended') : closed;
  return (
    <span class={`conn conn-${l.conn}`} data-testid="conn" data-state={l.conn} title={label}>
      <span class="conn-dot" />
      <span class="conn-text">{label}</span>
    </span>
  );
}

// Shown above every screen while the service turns this browser away.
function ConnRefusal() {
  const l = useLive(['conn']);
  if (l.conn === 'open' || !l.connReason) return null;
  const plain = refusalPlain(l.connReason);
  return (
    <div class="notice notice-warn conn-refusal" role="status" data-testid="conn-refused">
      <div>
        {plain} {t('conn_retrying')}{' '}
        <button type="button" class="btn-small" data-testid="conn-try-now" onClick={() => live.retryNow()}>
          {t('conn_try_now')}
        </button>
      </div>
      {plain !== l.connReason ? (
        <div class="small mono" data-testid="conn-refused-detail">
          {t('conn_refused_detail')}: {l.connReason}
        </div>
      ) : null}
    </div>
  );
}

function Screen(props: { path: string; me: Me }) {
  const p = props.path.replace(/\/+$/, '') || '/';
  switch (p) {
    case '/':
    case '/nodes':
      return <NodesScreen />;
    case '/points':
      return <PointsScreen />;
    case '/scripts':
      return <ScriptsScreen />;
    case '/variables':
      return <VarsScreen />;
    case '/schedule':
      return <ScheduleScreen />;
    case '/logs':
      return <LogsScreen />;
    case '/config':
      return <ConfigScreen />;
    case '/security':
      return <SecurityScreen me={props.me} />;
    case '/update':
      return <UpdateScreen />;
    case '/syslog':
      return <SyslogScreen />;
    case '/discovery':
      return <DiscoveryScreen />;
    case '/livewire':
      return <LivewireScreen />;
    case '/monitor':
      return <MonitorScreen />;
    case '/dante':
      return <DanteScreen />;
    case '/ravenna':
      return <RavennaScreen />;
    case '/routing-groups':
      return <RoutingGroupsScreen />;
    default: {
      const item = NAV.find((n) => n.path === p && n.facility);
      if (item)
        return (
          <section class="screen">
            <h1>{t(item.key)}</h1>
            <p class="muted">{t('facility_later')}</p>
          </section>
        );
      return (
        <section class="screen">
          <h1>404</h1>
          <p class="muted">{t('not_found')}</p>
        </section>
      );
    }
  }
}

// A browser that was let in last time opens the live connection while it asks who it is, so a
// large store arrives sooner; if it is not let in any more, the connection is simply closed.
const AUTHED_HINT = 'tvq.authed';
function rememberAuthed(authed: boolean): void {
  try {
    if (authed) localStorage.setItem(AUTHED_HINT, '1');
    else localStorage.removeItem(AUTHED_HINT);
  } catch {
    /* storage blocked */
  }
}
function startIfAuthedBefore(): void {
  try {
    if (localStorage.getItem(AUTHED_HINT) === '1') live.start();
  } catch {
    /* storage blocked */
  }
}
startIfAuthedBefore();

export function App() {
  useLangRefresh();
  const path = usePath();
  const [me, setMe] = useState<Me | null>(null);
  const [err, setErr] = useState<string | null>(null);
  // Narrow windows: the navigation is a menu behind a button; Escape closes it. The key is
  // listened for all along: a listener added once the menu shows would miss an Escape pressed
  // before the effect that adds it ran.
  const [menuOpen, setMenuOpen] = useState(false);
  const menuShown = useRef(false);
  menuShown.current = menuOpen;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || !menuShown.current || document.querySelector('[role=dialog][aria-modal=true]')) return;
      menuShown.current = false;
      setMenuOpen(false);
      document.querySelector<HTMLElement>('[data-testid=menu-button]')?.focus();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, []);
  // The login ended while a form held unsaved changes: the screen stays, a login is asked over it.
  const [relogin, setRelogin] = useState(false);
  // Why the login ended, for the login page or the question over the screen; null while it lasts.
  const [endedWhy, setEndedWhy] = useState<string | null>(null);

  const loadMe = async () => {
    try {
      setErr(null);
      const m = await api<Me>('GET', '/api/me');
      // Open the live connection before the screens mount, so they wait for its snapshot.
      rememberAuthed(m.authed);
      if (m.authed) setEndedWhy(null);
      // A password set since remote access closed: that it was cleared is no longer news.
      else if (!m.needsPassword) setEndedWhy((w) => (w === 'password cleared' || w === CLEARED_HERE ? null : w));
      if (m.authed) {
        live.start();
        void live.loadNodes().catch(() => undefined);
      } else live.stop();
      setRole(m.role);
      setMe(m);
    } catch (e) {
      setErr(errorText(e));
    }
  };
  // A login from the login page: the keyboard goes on in the screen it opens (its heading), not
  // on the page body the login form left.
  const fromLogin = useRef(false);
  const loggedIn = () => {
    fromLogin.current = true;
    return loadMe();
  };
  useEffect(() => {
    if (!me?.authed || !fromLogin.current) return;
    fromLogin.current = false;
    requestAnimationFrame(() => {
      if (document.activeElement === document.body || !document.activeElement) focusScreenHeading();
    });
  }, [me?.authed]);
  useEffect(() => {
    loadMe();
    // The login ended: the login page with why, or, over unsaved work, the login asked there.
    onLoginEnded((why) => {
      setEndedWhy((before) => moreTelling(before, why));
      if (anyUnsaved()) setRelogin(true);
      else void loadMe();
    });
    live.onLoginEnded = loginEnded;
    onUnauthorized((why) => loginEnded(why));
    // Another tab of this browser logged in (tabs share the login): this one follows it, from
    // the login page or the login asked over unsaved work.
    const onStorage = (e: StorageEvent) => {
      if (e.key !== AUTHED_HINT || e.newValue !== '1') return;
      void api<Me>('GET', '/api/me')
        .then((m) => {
          if (!m.authed) return;
          setRelogin(false);
          void loadMe();
        })
        .catch(() => undefined);
    };
    window.addEventListener('storage', onStorage);
    return () => {
      window.removeEventListener('storage', onStorage);
      onUnauthorized(null);
      onLoginEnded(null);
      live.onLoginEnded = null;
    };
  }, []);

  if (!me)
    return (
      <div class="center-page">
        <Notice kind="error" text={err} />
        {err ? <button onClick={loadMe}>{t('retry')}</button> : <p class="muted">{t('loading')}</p>}
      </div>
    );
  if (me.needsPassword) return <ClosedScreen onRetry={loadMe} endedWhy={endedWhy} />;
  if (!me.authed) return <LoginScreen onLoggedIn={loggedIn} endedWhy={endedWhy} />;

  const current = path.replace(/\/+$/, '') || '/nodes';
  const isCurrent = (p: string) => current === p || (current === '/' && p === '/nodes');
  const lang = getLang();
  // Logging out drops what the forms hold: asked as leaving a screen is.
  const logout = async () => {
    if (!mayLeave()) return;
    // This browser's own logout: the live connection it ends is not news to tell.
    live.stop();
    try {
      await api('POST', '/api/logout');
    } finally {
      loadMe();
    }
  };
  return (
    <div class={`shell ${menuOpen ? 'menu-open' : ''}`}>
      <a
        class="skip-link"
        href="#main"
        onClick={(e) => {
          e.preventDefault();
          document.getElementById('main')?.focus();
        }}
      >
        {t('skip_to_content')}
      </a>
      <header class="topbar">
        <button
          type="button"
          class="menu-button"
          aria-expanded={menuOpen}
          aria-controls="sidenav"
          onClick={() => {
            setMenuOpen(!menuOpen);
            // The menu comes after the screen in the Tab order: opening it takes the keyboard there.
            if (!menuOpen) requestAnimationFrame(() => document.querySelector<HTMLElement>('.sidenav .nav-item')?.focus());
          }}
          data-testid="menu-button"
        >
          ☰ <span class="menu-label">{t('menu')}</span>
        </button>
        <a
          class="brand"
          href="/"
          onClick={(e) => {
            e.preventDefault();
            navigate('/nodes');
          }}
        >
          <img src="/norvelcom.svg" alt="Norvelcom" height={22} />
          <span class="brand-name">Tolvareen</span>
        </a>
        <span class="spacer" />
        <ConnIndicator />
        <a class="topbar-link" href={`/manual/user_manual_${lang}.html`} target="_blank" rel="noopener">
          {t('nav_manual')}
        </a>
        <select
          class="lang"
          aria-label="Sprache / Language"
          value={lang}
          onChange={(e) => setLang((e.currentTarget as HTMLSelectElement).value as 'de' | 'en')}
        >
          <option value="de">DE</option>
          <option value="en">EN</option>
        </select>
        {!me.local ? (
          <button class="btn-small" data-testid="logout" onClick={logout}>
            {t('logout')}
          </button>
        ) : null}
      </header>
      <main class="content" id="main" tabIndex={-1}>
        <ConnRefusal />
        <Screen path={path} me={me} />
      </main>
      {/* After the screen in the page's order (the grid places it on the left): Tab reaches a
          screen's controls past the top bar only, not through every navigation entry first. */}
      <nav class="sidenav" id="sidenav" aria-label={t('nav_main')}>
        {NAV.map((n, i) => (
          <Fragment key={n.path}>
            {n.facility && !NAV[i - 1]?.facility ? <div class="nav-group" role="presentation">{t('nav_facility')}</div> : null}
            {!n.facility && NAV[i - 1]?.facility ? <div class="nav-sep" /> : null}
            <a
              href={n.path}
              class={`nav-item ${isCurrent(n.path) ? 'active' : ''} ${n.facility ? 'nav-facility' : ''}`}
              aria-current={isCurrent(n.path) ? 'page' : undefined}
              onClick={(e) => {
                e.preventDefault();
                setMenuOpen(false);
                navigate(n.path);
                // The keyboard goes on in the chosen screen, not through the rest of the navigation.
                if (location.pathname === n.path) document.getElementById('main')?.focus({ preventScroll: true });
              }}
            >
              {t(n.key)}
            </a>
          </Fragment>
        ))}
        {/* On a phone the top bar has no room for it (Log out needs the room): the manual is here. */}
        <a class="nav-manual" href={`/manual/user_manual_${lang}.html`} target="_blank" rel="noopener">
          {t('nav_manual')}
        </a>
        <img class="company" src="/kestrabond.svg" alt="Kestrabond" />
      </nav>
      <StaleSaveHost />
      <QuestionHost />
      <SlowWait />
      {relogin ? (
        <Relogin
          endedWhy={endedWhy}
          onLoggedIn={() => {
            setRelogin(false);
            void loadMe();
          }}
          onDiscard={() => {
            setRelogin(false);
            void loadMe();
          }}
          onClose={() => setRelogin(false)}
        />
      ) : null}
    </div>
  );
}
