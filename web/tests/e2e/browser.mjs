// Chromium for the browser tests: started and ended within deadlines.
//
// On a loaded two-core machine a start of Chromium now and then stalls (the browser never answers
// its pipe, or its first page never opens) and a close now and then never returns. Neither is the
// app under test, but either held a test until ctest's timeout. A start is therefore proved by
// opening one page; a start that does not come within its deadline is said, its processes killed
// and tried again. A close that does not come within its deadline kills the processes.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const LAUNCH_MS = 90_000;
const FIRST_PAGE_MS = 60_000;
const CLOSE_MS = 30_000;
const ATTEMPTS = 3;
const SHOT_MS = 20_000;
const SHOT_ATTEMPTS = 3;

let launches = 0;
const started = new WeakMap();
const liveMarkers = new Set();

// Resolves as `promise`, or rejects naming `what` when `ms` pass first.
export function withDeadline(promise, ms, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took over ${ms / 1000} s`)), ms);
  });
  promise.catch(() => undefined);
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// The browser of one launch carries its marker on its command line (Chromium ignores the switch)
// and leads a process group of its own, which holds its helpers.
function killProcesses(marker) {
  const found = spawnSync('pgrep', ['-f', '--', marker], { encoding: 'utf8' }).stdout ?? '';
  for (const pid of found.split('\n').filter(Boolean).map(Number)) {
    for (const target of [-pid, pid]) {
      try {
        process.kill(target, 'SIGKILL');
      } catch {
        /* gone already */
      }
    }
  }
}

function forget(launch) {
  liveMarkers.delete(launch.marker);
  killProcesses(launch.marker);
  launch.log?.end();
  fs.rmSync(launch.home, { recursive: true, force: true });
}

// chromium.launch(options) with the deadlines above. Each launch has a config and cache folder of
// its own (no crash database shared between browsers). With `artifacts`, every browser call the test
// makes is logged, started and ended, to `chromium-<n>.log` there, so a stall names its call.
export async function launchChromium(chromium, options = {}, artifacts = null) {
  for (let attempt = 1; ; attempt++) {
    const n = ++launches;
    const launch = {
      marker: `--tvq-test-browser=${process.pid}-${n}`,
      home: fs.mkdtempSync(path.join(os.tmpdir(), 'tvq-chromium-')),
      log: artifacts ? fs.createWriteStream(path.join(artifacts, `chromium-${n}.log`)) : null,
    };
    liveMarkers.add(launch.marker);
    const logger = launch.log && {
      isEnabled: (name) => name === 'api',
      log: (name, severity, message) => launch.log.write(`${new Date().toISOString()} ${message}\n`),
    };
    try {
      const browser = await withDeadline(
        chromium.launch({
          ...options,
          executablePath: options.executablePath || '/usr/bin/chromium',
          timeout: LAUNCH_MS,
          args: [...(options.args ?? []), '--disable-breakpad', launch.marker],
          env: { ...process.env, XDG_CONFIG_HOME: launch.home, XDG_CACHE_HOME: launch.home, ...options.env },
          ...(logger ? { logger } : {}),
        }),
        LAUNCH_MS + 10_000,
        'Chromium\'s start',
      );
      started.set(browser, launch);
      const context = await withDeadline(browser.newContext(), FIRST_PAGE_MS, 'Chromium\'s first context');
      await withDeadline(context.newPage(), FIRST_PAGE_MS, 'Chromium\'s first page');
      await withDeadline(context.close(), FIRST_PAGE_MS, 'closing Chromium\'s first page');
      return browser;
    } catch (e) {
      console.log(`INFO Chromium start ${attempt} of ${ATTEMPTS} failed: ${String(e?.message ?? e).split('\n')[0]}`);
      forget(launch);
      if (attempt === ATTEMPTS) throw e;
    }
  }
}

// Closes a browser of launchChromium (null: nothing to close); one that does not close in time is
// killed. Never throws: it runs in the tests' finally blocks.
export async function closeBrowser(browser) {
  if (!browser) return;
  try {
    await withDeadline(browser.close(), CLOSE_MS, 'closing Chromium');
  } catch (e) {
    console.log(`INFO ${String(e?.message ?? e).split('\n')[0]}; its processes are killed`);
  }
  const launch = started.get(browser);
  if (launch) forget(launch);
}

// page.screenshot(options) for the artifacts. On a loaded two-core machine headless Chromium now
// and then makes no frame for a capture (one held its 60 s while the next, taken at once after,
// came in half a second). A picture is not the app under test: a capture that does not come is
// asked again, and one that never comes is said, not failed; any other error is thrown.
export async function screenshot(page, options) {
  for (let attempt = 1; ; attempt++) {
    try {
      return await page.screenshot({ timeout: SHOT_MS, ...options });
    } catch (e) {
      if (e?.name !== 'TimeoutError') throw e;
      const where = options?.path ? path.basename(options.path) : 'a screenshot';
      if (attempt === SHOT_ATTEMPTS) {
        console.log(`INFO ${where} not taken: Chromium made no frame in ${SHOT_ATTEMPTS} tries of ${SHOT_MS / 1000} s`);
        return undefined;
      }
    }
  }
}

// What this test's Chromium processes are doing, one line per process: its type, nice value, CPU
// seconds, and its threads grouped by state and kernel wait (R running, S sleeping, D in the
// kernel's uninterruptible wait). Taken when a step waits unusually long, so a failure on a
// machine we cannot look at says whether the browser was starved, blocked or busy.
export function chromiumThreadStates() {
  const mine = new Set();
  for (const marker of liveMarkers) {
    const found = spawnSync('pgrep', ['-f', '--', marker], { encoding: 'utf8' }).stdout ?? '';
    for (const pid of found.split('\n').filter(Boolean)) mine.add(pid);
  }
  const children = new Map();
  for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const ppid = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1];
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(pid);
    } catch {
      /* gone */
    }
  }
  const all = [...mine];
  for (let i = 0; i < all.length; i++) for (const c of children.get(all[i]) ?? []) all.push(c);
  const lines = [];
  for (const pid of all) {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const type = /--type=([a-z-]+)/.exec(cmd)?.[1] ?? 'browser';
      const f = (s) => s.slice(s.lastIndexOf(')') + 2).split(' ');
      const p = f(fs.readFileSync(`/proc/${pid}/stat`, 'utf8'));
      const cpu = ((Number(p[11]) + Number(p[12])) / 100).toFixed(1);
      const threads = new Map();
      for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
        try {
          const state = f(fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8'))[0];
          const wchan = fs.readFileSync(`/proc/${pid}/task/${tid}/wchan`, 'utf8').trim() || '-';
          const name = fs.readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim();
          // Sleeping threads are counted; any other is named with where it waits.
          const k = state === 'S' ? 'S' : `${state} ${name} ${wchan}`;
          threads.set(k, (threads.get(k) ?? 0) + 1);
        } catch {
          /* ended */
        }
      }
      lines.push(`${type} ${pid} nice ${p[16]} cpu ${cpu}s: ${[...threads].map(([k, n]) => `${n}×${k}`).join(', ')}`);
    } catch {
      /* gone */
    }
  }
  return lines;
}
