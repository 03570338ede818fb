// End-to-end test of the audio monitor: GStreamer sends an 8-channel L24 stream with a tone on
// channel 3 to a multicast group on a veth pair, the real service turns a channel pair into
// Opus over WebRTC, and the monitor screen in headless Chromium plays and meters it. Runs
// inside a private network namespace (nothing leaves it).
//
// usage: node monitor.mjs --service <exe> --chromium <exe> --artifacts <dir>
import { spawn, spawnSync } from 'node:child_process';
import dgram from 'node:dgram';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { misfits } from './fitCheck.mjs';
import { Checks, chromiumArgs, freePort, HANG_MS, openApp, parseArgs, reenterInNamespace, sanitizerReports, SKIP, vethPair, waitFor, WEBRTC_LOOPBACK } from './support.mjs';
import { closeBrowser, launchChromium, screenshot } from './browser.mjs';

const GROUP = '239.255.80.1';
const RTP_PORT = 5004;
const args = parseArgs();
reenterInNamespace('TVQ_E2E_NS', vethPair('tvq-mon-a', 'tvq-mon-b', '10.78.0'));
if (spawnSync('gst-inspect-1.0', ['rtpL24pay']).status !== 0) {
  console.log('SKIP: GStreamer rtpL24pay not installed');
  process.exit(SKIP);
}

const { chromium } = await import('playwright-core');
const artifacts = path.resolve(args.artifacts || path.join(os.tmpdir(), 'tvq-e2e-monitor'));
fs.mkdirSync(artifacts, { recursive: true });
const checks = new Checks();
const check = checks.check.bind(checks);
const step = checks.step.bind(checks);
// The service joins on both ends of the veth pair; the sender only on tvq-mon-b.
const groupJoined = () => spawnSync('ip', ['maddr', 'show', 'dev', 'tvq-mon-a']).stdout.toString().includes(GROUP);

// --- the stream: 8 channels at 48 kHz, a 1 kHz tone at -6 dBFS on channel 3 only ---------------
const mono = 'audio/x-raw,channels=1,rate=48000';
const gstArgs = [
  '-q', 'interleave', 'name=i', '!', 'audioconvert', '!', 'audio/x-raw,format=S24BE,channels=8,rate=48000', '!', 'rtpL24pay', '!',
  'udpsink', `host=${GROUP}`, `port=${RTP_PORT}`, 'multicast-iface=tvq-mon-b',
];
for (let ch = 0; ch < 8; ch++)
  gstArgs.push('audiotestsrc', 'is-live=true', ...(ch === 2 ? ['wave=sine', 'freq=1000', 'volume=0.5'] : ['wave=silence']), '!', mono, '!', `i.sink_${ch}`);
const gst = spawn('gst-launch-1.0', gstArgs, { stdio: ['ignore', 'ignore', 'inherit'] });

// --- the service -------------------------------------------------------------------------------
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tvq-e2e-monitor-'));
const root = path.join(tmp, 'Kestrabond', 'Norvelcom', 'Tolvareen');
fs.mkdirSync(path.join(root, 'config'), { recursive: true });
const port = await freePort();
fs.writeFileSync(
  path.join(root, 'config', 'tolvareen.cfg'),
  ['[http]', 'host = 127.0.0.1', `port = ${port}`, '[audio]', 'interface = 127.0.0.1', ''].join('\n'),
);
const serviceLog = fs.openSync(path.join(artifacts, 'service-stdout.log'), 'w');
const svc = spawn(args.service, [], { env: { ...process.env, PROGRAMDATA: tmp }, stdio: ['ignore', serviceLog, serviceLog] });
let svcExited = false;
svc.on('exit', () => (svcExited = true));
const base = `http://127.0.0.1:${port}`;
const logText = () => {
  try {
    return fs.readFileSync(path.join(root, 'data', 'tolvareen.log'), 'utf8');
  } catch {
    return '';
  }
};

let browser;
try {
  await waitFor(async () => !svcExited && (await fetch(`${base}/health`)).ok, HANG_MS, 'the service');
  browser = await launchChromium(chromium, {
    executablePath: args.chromium || '/usr/bin/chromium',
    args: chromiumArgs(WEBRTC_LOOPBACK),
  }, artifacts);
  const page = await (await browser.newContext({ locale: 'en-US', viewport: { width: 1200, height: 1000 } })).newPage();
  page.setDefaultTimeout(HANG_MS);
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  await openApp(page, base + '/monitor');
  await page.waitForSelector('[data-testid=monitor-screen]');
  check('the pick list falls back to the typed form', (await page.locator('[data-testid=monitor-no-streams]').count()) === 1);

  const errorText = () => page.locator('[data-testid=monitor-error]').textContent();
  await step('a start without group and port shows the service\'s text', async () => {
    await page.fill('[data-testid=monitor-group]', '');
    await page.fill('[data-testid=monitor-port]', '');
    await page.click('[data-testid=monitor-play]');
    await waitFor(async () => (await errorText())?.includes('missing multicast/port'), HANG_MS, 'missing multicast/port');
  });
  await step('a 44.1 kHz start shows the service\'s text', async () => {
    await page.fill('[data-testid=monitor-group]', GROUP);
    await page.fill('[data-testid=monitor-port]', String(RTP_PORT));
    await page.selectOption('[data-testid=monitor-rate]', '44100');
    await page.click('[data-testid=monitor-play]');
    await waitFor(async () => (await errorText())?.includes('only 48 kHz sources supported'), HANG_MS, 'only 48 kHz sources supported');
  });
  await screenshot(page, { path: path.join(artifacts, 'monitor-error.png') });

  const dbOf = async (side) => parseFloat(await page.locator(`[data-testid=monitor-meter] [data-side=${side}]`).getAttribute('data-db'));
  const packets = async () => Number(await page.locator('[data-testid=monitor-packets]').getAttribute('data-packets'));
  const energy = async () => Number(await page.locator('[data-testid=monitor-packets]').getAttribute('data-energy'));
  // How the page's audio element fares: its state and how often the stream was attached to it.
  const audioState = async () => {
    const meter = page.locator('[data-testid=monitor-meter]');
    return `audio ${await meter.getAttribute('data-audio')}, attached ${await meter.getAttribute('data-attached')}`;
  };
  // A wait whose timeout says how the audio element fared meanwhile.
  const withAudio = (wait) => wait.catch(async (e) => {
    throw new Error(`${e.message} (${await audioState()})`);
  });
  const play = async (left, right) => {
    // by value: the labels count channels from 1
    await page.selectOption('[data-testid=monitor-left]', { value: String(left - 1) });
    await page.selectOption('[data-testid=monitor-right]', { value: String(right - 1) });
    await page.click('[data-testid=monitor-play]');
  };
  const LOUD = -30;
  const SILENT = -60;

  await page.selectOption('[data-testid=monitor-rate]', '48000');
  await page.selectOption('[data-testid=monitor-codec]', 'L24');
  await page.fill('[data-testid=monitor-channels]', '8');
  const started = Date.now();
  await play(3, 1);
  await step('the session reaches "connected"', () =>
    waitFor(async () => (await page.locator('[data-testid=monitor-state]').getAttribute('data-state')) === 'connected', HANG_MS, 'connected'));
  // How soon the sound comes is a figure, not a check: a busy machine may take longer.
  await step('packets with audio energy arrive', async () => {
    await withAudio(waitFor(async () => (await packets()) > 0 && (await energy()) > 0, HANG_MS, 'energy')).catch(async (e) => {
      throw new Error(`${e.message} (packets ${await packets()}, energy ${await energy()})`);
    });
    console.log(`INFO audio energy ${Date.now() - started} ms after play (${await audioState()})`);
  });
  check('no error shown while playing', (await page.locator('[data-testid=monitor-error]').count()) === 0);
  check('the service joined the group', groupJoined());
  await step('left = 3 hears the tone on the left only', () =>
    withAudio(waitFor(async () => (await dbOf('L')) > LOUD && (await dbOf('R')) < SILENT, HANG_MS, 'L loud, R silent')));
  await screenshot(page, { path: path.join(artifacts, 'monitor-playing.png') });
  console.log(`INFO first session: ${await audioState()}`);

  await play(1, 2);
  await step('channels 1 and 2 are silent', async () => {
    await waitFor(async () => (await page.locator('[data-testid=monitor-state]').getAttribute('data-state')) === 'connected', HANG_MS, 'connected again');
    // Silence proves something only once the new session's audio reaches the meter: play() reset
    // the packet count, so wait until it has grown by a second of packets (50 a second) after
    // "connected" (a late reading of the old session can only be a single value).
    const atConnect = await packets();
    await waitFor(async () => (await packets()) >= atConnect + 50, HANG_MS, `a second of the new session's packets (from ${atConnect})`);
    await waitFor(async () => (await dbOf('L')) < SILENT && (await dbOf('R')) < SILENT, HANG_MS, `both silent (L ${await dbOf('L')}, R ${await dbOf('R')})`);
  });
  await play(2, 3);
  await step('right = 3 hears the tone on the right only', () =>
    withAudio(waitFor(async () => (await dbOf('R')) > LOUD && (await dbOf('L')) < SILENT, HANG_MS, 'R loud, L silent')));

  // The browser refuses the next two play() calls: the screen says so with the browser's words,
  // asks again, and the tone then plays. The session before is stopped first, so that no check of
  // its player (a stalled element is attached afresh) takes the refusals.
  await page.click('[data-testid=monitor-stop]');
  await waitFor(async () => (await page.locator('[data-testid=monitor-meter]').getAttribute('data-audio')) === 'none', HANG_MS, 'the player of the session before to end');
  await page.evaluate(() => {
    const play = HTMLMediaElement.prototype.play;
    let refusals = 2;
    HTMLMediaElement.prototype.play = function () {
      if (refusals-- > 0) return Promise.reject(new DOMException('play() refused by the test', 'NotAllowedError'));
      return play.call(this);
    };
  });
  await play(3, 1);
  await step('a refused play() is shown with its reason and tried again until the tone plays', async () => {
    const refusedNotice = page.locator('[data-testid=monitor-play-refused]');
    await waitFor(async () => (await refusedNotice.textContent())?.includes('NotAllowedError: play() refused by the test'), HANG_MS, 'the refusal on screen');
    await screenshot(page, { path: path.join(artifacts, 'monitor-play-refused.png') });
    const meter = page.locator('[data-testid=monitor-meter]');
    await withAudio(waitFor(async () => (await meter.getAttribute('data-audio')) === 'playing', HANG_MS, 'playing'));
    if ((await refusedNotice.count()) !== 0) throw new Error('the refusal is still shown while the audio plays');
    await withAudio(waitFor(async () => (await dbOf('L')) > LOUD && (await dbOf('R')) < SILENT, HANG_MS, 'L loud, R silent'));
    const attached = Number(await meter.getAttribute('data-attached'));
    if (attached < 3) throw new Error(`attached ${attached} times, expected at least 3 (two refusals, then playing)`);
  });

  await step('while playing, the monitor fits a phone and a laptop with no control cut', async () => {
    const found = [];
    for (const [width, height] of [[390, 844], [1280, 800]]) {
      await page.setViewportSize({ width, height });
      for (const f of await page.evaluate(misfits)) found.push(`${width} px: ${f}`);
      await screenshot(page, { path: path.join(artifacts, `monitor-fit-${width}.png`) });
    }
    await page.setViewportSize({ width: 1200, height: 1000 });
    if (found.length) throw new Error(found.join(' | '));
  });

  // With SAP discovery on, an announcement of the stream fills the pick list.
  await step('a SAP announcement of the stream can be picked', async () => {
    const on = await fetch(`${base}/api/discovery/sap`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ enabled: true }) });
    if (!on.ok) throw new Error(`enabling SAP: HTTP ${on.status}`);
    const sdp = ['v=0', 'o=- 1 1 IN IP4 10.78.0.2', 's=Tone on 3', `c=IN IP4 ${GROUP}/32`, 't=0 0', `m=audio ${RTP_PORT} RTP/AVP 96`, 'a=rtpmap:96 L24/48000/8', ''].join('\r\n');
    const sap = Buffer.concat([Buffer.from([0x20, 0, 0x12, 0x34, 10, 78, 0, 2]), Buffer.from('application/sdp\0'), Buffer.from(sdp)]);
    const sock = dgram.createSocket('udp4');
    await new Promise((r) => sock.bind(0, '10.78.0.2', r));
    sock.setMulticastInterface('10.78.0.2');
    try {
      await waitFor(async () => {
        sock.send(sap, 9875, '239.255.255.255');
        return (await page.locator('[data-testid=monitor-stream] option', { hasText: 'Tone on 3' }).count()) === 1;
      }, HANG_MS, 'the stream in the pick list');
    } finally {
      sock.close();
    }
    await page.fill('[data-testid=monitor-group]', '');
    await page.fill('[data-testid=monitor-channels]', '2');
    await page.selectOption('[data-testid=monitor-stream]', { label: `Tone on 3 (${GROUP}:${RTP_PORT}, L24, 8 ch)` });
    if ((await page.inputValue('[data-testid=monitor-group]')) !== GROUP) throw new Error('group not filled');
    if ((await page.inputValue('[data-testid=monitor-channels]')) !== '8') throw new Error('channels not filled');
  });

  await page.close();
  await step('closing the page leaves the group', () => waitFor(async () => !groupJoined(), HANG_MS, 'ip maddr without the group'));
  await step('every receive thread ends', () =>
    waitFor(async () => {
      const text = logText();
      const begun = text.split(`monitor RX ${GROUP}:`).length - 1;
      // At least one session for each play here; a session the browser lost is asked for again.
      return begun >= 4 && text.split(`monitor RX stopped ${GROUP}`).length - 1 === begun;
    }, HANG_MS, 'as many "monitor RX stopped" as sessions'));
  check('no page errors', pageErrors.length === 0, pageErrors.join('; '));
} catch (e) {
  check('monitor e2e run', false, e.stack || String(e));
} finally {
  await closeBrowser(browser);
  svc.kill('SIGTERM');
  await new Promise((r) => (svcExited ? r() : svc.once('exit', r)));
  const reports = sanitizerReports(path.join(artifacts, 'service-stdout.log'));
  checks.check('the service reported no sanitizer finding', reports.length === 0, reports.join(' | '));
  gst.kill('SIGTERM');
  fs.copyFileSync(path.join(root, 'data', 'tolvareen.log'), path.join(artifacts, 'tolvareen.log'));
  fs.rmSync(tmp, { recursive: true, force: true });
}
checks.finish();
