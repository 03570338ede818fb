// A Dante device's control port for the browser tests: channel counts, channel pages,
// subscribe and unsubscribe, with the device's receive channels changed by routing.
import dgram from 'node:dgram';

export function startFakeDante(address, port, { tx, rx }) {
  const state = { tx: [...tx], rx: rx.map((c) => ({ ...c })), requests: [] };
  const sock = dgram.createSocket('udp4');
  const u16 = (b, at, v) => b.writeUInt16BE(v & 0xffff, at);
  const header = (seq, op, result, size) => {
    const b = Buffer.alloc(size);
    b[0] = 0x27;
    b[1] = 0xff;
    u16(b, 4, seq);
    u16(b, 6, op);
    u16(b, 8, result);
    return b;
  };
  const textAt = (b, at) => {
    let end = at;
    while (end < b.length && b[end] !== 0) end++;
    return b.subarray(at, end).toString('latin1');
  };
  sock.on('message', (req, from) => {
    if (req.length < 8) return;
    const seq = req.readUInt16BE(4);
    const op = req.readUInt16BE(6);
    state.requests.push(op);
    let out;
    if (op === 0x1000) {
      out = header(seq, op, 1, 24);
      u16(out, 12, state.tx.length);
      u16(out, 14, state.rx.length);
    } else if (op === 0x2000 || op === 0x3000) {
      const first = req.readUInt16BE(12);
      const isRx = op === 0x3000;
      const all = isRx ? state.rx : state.tx;
      const size = isRx ? 20 : 8;
      const page = all.slice(first - 1, first - 1 + 16);
      const head = header(seq, op, 1, 12 + page.length * size);
      const texts = [];
      let offset = head.length;
      const add = (text) => {
        if (!text) return 0;
        const at = offset;
        const bytes = Buffer.concat([Buffer.from(text, 'latin1'), Buffer.alloc(1)]);
        texts.push(bytes);
        offset += bytes.length;
        return at;
      };
      page.forEach((c, i) => {
        const at = 12 + i * size;
        u16(head, at, first + i);
        if (isRx) {
          u16(head, at + 6, add(c.txChannel));
          u16(head, at + 8, add(c.txDevice));
          u16(head, at + 10, add(c.name));
          u16(head, at + 14, c.status || 0);
        } else {
          u16(head, at + 6, add(c));
        }
      });
      out = Buffer.concat([head, ...texts]);
    } else if (op === 0x3010 && req.length >= 54) {
      const ch = state.rx[req.readUInt16BE(12) - 1];
      if (ch) Object.assign(ch, { txChannel: textAt(req, req.readUInt16BE(14)), txDevice: textAt(req, req.readUInt16BE(16)), status: 9 });
      out = header(seq, op, 1, 10);
    } else if (op === 0x3014 && req.length >= 16) {
      const ch = state.rx[req.readUInt16BE(14) - 1];
      if (ch) Object.assign(ch, { txChannel: '', txDevice: '', status: 0 });
      out = header(seq, op, 1, 10);
    } else {
      return;
    }
    u16(out, 2, out.length);
    sock.send(out, from.port, from.address);
  });
  return new Promise((resolve, reject) => {
    sock.once('error', reject);
    sock.bind(port, address, () => resolve({ state, close: () => sock.close() }));
  });
}
