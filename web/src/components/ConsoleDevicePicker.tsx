// Picks a D&R USB console for the node's device field from the devices the service sees.
// The field stays free text: the list only fills it in (serial when the device has one,
// else its VID:PID).
import { useEffect, useState } from 'preact/hooks';
import { api, errorText } from '../api';
import { t } from '../i18n';

interface UsbDevice {
  serial: string;
  name: string;
  usb: string;
}
interface UsbDeviceList {
  ok: boolean;
  devices: UsbDevice[];
  others: UsbDevice[];
}

export const CONSOLE_KINDS: Record<string, 'airence' | 'airlite'> = { 'dr-airence': 'airence', 'dr-airlite': 'airlite' };

export function deviceFieldFor(d: UsbDevice): string {
  return d.serial || d.usb;
}

function label(d: UsbDevice): string {
  return `${d.name} — ${d.usb}${d.serial ? ` [${d.serial}]` : ''}`;
}

export function ConsoleDevicePicker(props: { console: 'airence' | 'airlite'; value: string; onPick: (v: string) => void }) {
  const [list, setList] = useState<UsbDeviceList | null>(null);
  const [err, setErr] = useState<string | null>(null);
  const [round, setRound] = useState(0);

  useEffect(() => {
    let live = true;
    setErr(null);
    api<UsbDeviceList>('GET', `/api/${props.console}/devices`)
      .then((l) => live && setList({ ok: !!l?.ok, devices: l?.devices ?? [], others: l?.others ?? [] }))
      .catch((e) => live && setErr(errorText(e)));
    return () => {
      live = false;
    };
  }, [props.console, round]);

  const all = list ? [...list.devices, ...list.others] : [];
  const chosen = all.find((d) => deviceFieldFor(d) === props.value);
  const note = err ?? (list && !list.ok ? t('usb_unavailable') : list && all.length === 0 ? t('usb_none_found') : null);

  return (
    <div class="field" data-testid="usb-picker">
      <span class="field-label">{t('usb_pick')}</span>
      <div class="row-actions">
        <select
          name="usb-device"
          aria-label={t('usb_pick')}
          value={chosen ? deviceFieldFor(chosen) : ''}
          disabled={all.length === 0}
          onChange={(e) => props.onPick(e.currentTarget.value)}
        >
          <option value="">{t('usb_pick_none')}</option>
          {list && list.devices.length > 0 ? (
            <optgroup label={t('usb_consoles')}>
              {list.devices.map((d) => (
                <option value={deviceFieldFor(d)} key={`c-${label(d)}`}>
                  {label(d)}
                </option>
              ))}
            </optgroup>
          ) : null}
          {list && list.others.length > 0 ? (
            <optgroup label={t('usb_others')}>
              {list.others.map((d) => (
                <option value={deviceFieldFor(d)} key={`o-${label(d)}`}>
                  {label(d)}
                </option>
              ))}
            </optgroup>
          ) : null}
        </select>
        <button type="button" onClick={() => setRound(round + 1)}>
          {t('usb_refresh')}
        </button>
      </div>
      {note ? <span class="field-hint" data-testid="usb-picker-note">{note}</span> : null}
    </div>
  );
}
