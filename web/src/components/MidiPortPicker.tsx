// Picks a MIDI port for the USB-MIDI node's device field from the ports the service sees.
// The node looks the name up in its input and output lists, so one name serves both
// directions of a device; the field stays free text.
import { useEffect, useState } from 'preact/hooks';
import { api, errorText } from '../api';
import { t } from '../i18n';

interface MidiPort {
  index: number;
  name: string;
}
interface MidiPortList {
  ok: boolean;
  inputs: MidiPort[];
  outputs: MidiPort[];
}

export const MIDI_KIND = 'usb-midi';

// ALSA names end in the port's client:port address ("... 28:0"), which changes when the device is
// plugged in again; the node matches a part of the name, so the field keeps the name without it.
export function midiFieldFor(name: string): string {
  return name.replace(/\s+\d+:\d+$/, '');
}

export function MidiPortPicker(props: { value: string; onPick: (name: string) => void }) {
  const [list, setList] = useState<MidiPortList | null>(null);
  const [err, setErr] = useState<string | null>(null);
  const [round, setRound] = useState(0);

  useEffect(() => {
    let live = true;
    setErr(null);
    api<MidiPortList>('GET', '/api/midi/ports')
      .then((l) => live && setList({ ok: !!l?.ok, inputs: l?.inputs ?? [], outputs: l?.outputs ?? [] }))
      .catch((e) => live && setErr(errorText(e)));
    return () => {
      live = false;
    };
  }, [round]);

  const inputs = list?.inputs ?? [];
  const outputs = list?.outputs ?? [];
  const names = [...inputs, ...outputs].map((p) => midiFieldFor(p.name));
  const note = err ?? (list && !list.ok ? t('midi_unavailable') : list && names.length === 0 ? t('midi_none_found') : null);
  const group = (label: string, ports: MidiPort[], key: string) =>
    ports.length > 0 ? (
      <optgroup label={label}>
        {ports.map((p) => (
          <option value={midiFieldFor(p.name)} key={`${key}-${p.index}`}>
            {p.name}
          </option>
        ))}
      </optgroup>
    ) : null;

  return (
    <div class="field" data-testid="midi-picker">
      <span class="field-label">{t('midi_pick')}</span>
      <div class="row-actions">
        <select
          name="midi-port"
          aria-label={t('midi_pick')}
          value={names.includes(props.value) ? props.value : ''}
          disabled={names.length === 0}
          onChange={(e) => props.onPick(e.currentTarget.value)}
        >
          <option value="">{t('usb_pick_none')}</option>
          {group(t('midi_inputs'), inputs, 'in')}
          {group(t('midi_outputs'), outputs, 'out')}
        </select>
        <button type="button" onClick={() => setRound(round + 1)}>
          {t('usb_refresh')}
        </button>
      </div>
      {note ? (
        <span class="field-hint" data-testid="midi-picker-note">
          {note}
        </span>
      ) : null}
    </div>
  );
}
