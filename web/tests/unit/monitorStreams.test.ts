import { describe, expect, it } from 'vitest';
import { isMulticastGroup, startRequest, streamFromSdp, streamsFromPackets } from '../../src/logic/monitorStreams';

const SDP = ['v=0', 'o=- 1 1 IN IP4 10.0.0.5', 's=Studio A mix', 'c=IN IP4 239.69.1.2/32', 't=0 0', 'm=audio 5004 RTP/AVP 98', 'a=rtpmap:98 L24/48000/8', ''].join('\r\n');

describe('monitor streams from discovery', () => {
  it('reads group, port and format of an SDP', () => {
    expect(streamFromSdp(SDP)).toEqual({ key: '239.69.1.2:5004', name: 'Studio A mix', group: '239.69.1.2', port: 5004, codec: 'L24', sampleRate: 48000, channels: 8 });
  });
  it.each([
    ['unicast connection', SDP.replace('239.69.1.2/32', '10.0.0.9')],
    ['no audio section', SDP.replace('m=audio 5004 RTP/AVP 98', '')],
    ['compressed format', SDP.replace('L24/48000/8', 'opus/48000/2')],
    ['rtpmap of another payload', SDP.replace('a=rtpmap:98', 'a=rtpmap:99')],
  ])('skips %s', (_name, sdp) => {
    expect(streamFromSdp(sdp)).toBeNull();
  });
  it('lists each stream once from SAP packets only', () => {
    const list = streamsFromPackets([
      { kind: 'sap', body: SDP },
      { kind: 'sap', body: SDP.replace('Studio A mix', 'old name') },
      { kind: 'livewire', body: SDP },
      { kind: 'sap', body: SDP.replace('239.69.1.2', '239.69.1.3').replace('L24/48000/8', 'L16/48000/2'), sender: 'x' },
      { kind: 'sap' },
    ]);
    expect(list.map((s) => [s.key, s.name, s.codec, s.channels])).toEqual([
      ['239.69.1.2:5004', 'Studio A mix', 'L24', 8],
      ['239.69.1.3:5004', 'Studio A mix', 'L16', 2],
    ]);
  });
});

describe('the start request', () => {
  it.each([
    ['239.0.0.1', true],
    ['224.0.0.0', true],
    ['240.0.0.1', false],
    ['10.0.0.1', false],
    ['239.1.1', false],
    ['239.1.1.256', false],
    ['', false],
  ])('%s is a multicast group: %s', (g, ok) => expect(isMulticastGroup(g)).toBe(ok));

  const form = { group: '239.1.2.3', port: '5004', codec: 'L24', sampleRate: 48000, channels: '8', left: 2, right: 0 };
  it('carries the typed stream and the 0-based channel pair', () => {
    expect(startRequest(form)).toEqual({
      request: { type: 'tolvareen.monitor.start', multicastIp: '239.1.2.3', port: 5004, codec: 'L24', sampleRate: 48000, channels: 8, left: 2, right: 0 },
    });
  });
  it('leaves empty fields for the service to refuse', () => {
    expect(startRequest({ ...form, group: ' ', port: '' })).toMatchObject({ request: { multicastIp: '', port: 0 } });
    expect(startRequest({ ...form, sampleRate: 44100 })).toMatchObject({ request: { sampleRate: 44100 } });
  });
  it.each([
    [{ group: '10.1.1.1' }, 'group'],
    [{ port: '80' }, 'port'],
    [{ port: '70000' }, 'port'],
    [{ port: 'x' }, 'port'],
    [{ channels: '0' }, 'channels'],
    [{ channels: '65' }, 'channels'],
  ])('refuses %o', (change, error) => expect(startRequest({ ...form, ...change })).toEqual({ error }));
});
