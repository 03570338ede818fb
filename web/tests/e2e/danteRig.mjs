// What a browser test of the Dante screens stands on: a private network with a veth pair
// (tvq-dante-a, the service's side; tvq-dante-b, the devices' side), a fake device's control
// port, mDNS announcements, and the service with its Dante controller on tvq-dante-a.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { startFakeDante } from './danteFake.mjs';
import { freePort, HANG_MS, sanitizerReports, vethPair, waitFor } from './support.mjs';

export const DEVICE_IP = '10.21.0.2';

// The commands reenterInNamespace runs before the test.
export const DANTE_NETWORK = [
  ...vethPair('tvq-dante-a', 'tvq-dante-b', '10.21.0'),
  'ip route add 224.0.0.0/4 dev tvq-dante-a',
  // Both ends live in this namespace: accept datagrams from our own addresses.
  'sysctl -qw net.ipv4.conf.all.accept_local=1 net.ipv4.conf.all.rp_filter=0',
  'sysctl -qw net.ipv4.conf.tvq-dante-a.accept_local=1 net.ipv4.conf.tvq-dante-b.accept_local=1',
  'sysctl -qw net.ipv4.conf.tvq-dante-a.rp_filter=0 net.ipv4.conf.tvq-dante-b.rp_filter=0',
];

// device: the fake's channels ({tx, rx}) on DEVICE_IP:4440; announce: the mDNS peer's specs;
// name: the prefix of the service's log in artifacts. Resolves once the service answers.
export async function startDanteRig({ service, peer, artifacts, name, device, announce }) {
  const fake = await startFakeDante(DEVICE_IP, 4440, device);
  const mdns = spawn('/usr/bin/python3', [peer, DEVICE_IP, ...announce], { stdio: ['pipe', 'pipe', 'inherit'] });
  await new Promise((resolve) => readline.createInterface({ input: mdns.stdout }).once('line', resolve));

  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), `tvq-e2e-${name}-`));
  const root = path.join(tmp, 'Kestrabond', 'Norvelcom', 'Tolvareen');
  fs.mkdirSync(path.join(root, 'config'), { recursive: true });
  const port = await freePort();
  fs.writeFileSync(path.join(root, 'config', 'tolvareen.cfg'), ['[http]', 'host = 127.0.0.1', `port = ${port}`, '[dante]', 'interface = tvq-dante-a', ''].join('\n'));
  const logFile = path.join(artifacts, `${name}-service-stdout.log`);
  const log = fs.openSync(logFile, 'w');
  const svc = spawn(service, [], { env: { ...process.env, PROGRAMDATA: tmp }, stdio: ['ignore', log, log] });
  let exited = false;
  svc.on('exit', () => (exited = true));
  const base = `http://127.0.0.1:${port}`;

  const stop = async () => {
    svc.kill('SIGTERM');
    await new Promise((r) => (exited ? r() : svc.once('exit', r)));
    mdns.stdin.end();
    mdns.kill();
    fake.close();
    fs.rmSync(tmp, { recursive: true, force: true });
    return sanitizerReports(logFile);
  };
  try {
    await waitFor(async () => !exited && (await fetch(`${base}/health`)).ok, HANG_MS, 'the service');
  } catch (e) {
    await stop();
    throw e;
  }
  return { base, fake, stop };
}
