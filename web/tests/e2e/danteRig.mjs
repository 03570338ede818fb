// What a browser test of the Dante screens stands on: a private network with a veth pair
// (tvq-dante-a, the service's side; tvq-dante-b, the devices' side), a fake device's control
// port, mDNS announcements, and the service with its Dante controller on tvq-dante-a.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import readline from 'node:readline';
import { startFakeDante } from './danteFake.mjs';
import { HANG_MS, startService, vethPair, waitFor } from './support.mjs';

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

  const svc = await startService(name, service, artifacts, ['[dante]', 'interface = tvq-dante-a']);
  const base = svc.base;

  const stop = async () => {
    const reports = await svc.stop();
    mdns.stdin.end();
    mdns.kill();
    fake.close();
    fs.rmSync(svc.tmp, { recursive: true, force: true });
    return reports;
  };
  try {
    await waitFor(async () => !svc.exited && (await fetch(`${base}/health`)).ok, HANG_MS, 'the service');
  } catch (e) {
    await stop();
    throw e;
  }
  return { base, fake, stop };
}
