import { useEffect, useRef, useState } from 'preact/hooks';
import { t } from '../i18n';
import { live } from '../live';
import { useLive } from '../hooks';
import { nodeReason } from '../logic/outcomes';
import { dbText, LevelTable, meterPercent, parseLevel, type ChannelMeter } from '../logic/levels';

// Live level meters of one DHD node: one row per channel with a bar per side and its
// peak hold. Subscribes the node's levels while shown (again after every reconnect).
export function LevelMeters(props: { nodeId: string }) {
  const l = useLive(['nodes', 'log']);
  const table = useRef(new LevelTable());
  const [rows, setRows] = useState<ChannelMeter[]>([]);

  useEffect(() => {
    const { nodeId } = props;
    table.current.clear();
    setRows([]);
    let frame = 0;
    const subscribe = () => live.send({ type: 'tolvareen.dhd.levels.subscribe', nodeId });
    const offOpen = live.onOpen(subscribe);
    const offLevels = live.onType('tolvareen.dhd.levels', (msg) => {
      if (msg.nodeId !== nodeId) return;
      const reading = parseLevel(msg.payload);
      if (!reading) return;
      table.current.apply(reading, performance.now());
      // Many channels arrive per push: draw once per animation frame.
      if (!frame) frame = requestAnimationFrame(() => {
        frame = 0;
        setRows(table.current.list());
      });
    });
    subscribe();
    return () => {
      offOpen();
      offLevels();
      cancelAnimationFrame(frame);
      live.send({ type: 'tolvareen.dhd.levels.unsubscribe', nodeId });
    };
  }, [props.nodeId]);

  // Levels come only from a connected console: say so instead of waiting for them.
  const state = l.nodeStates.get(props.nodeId);
  if (rows.length === 0 && state && state !== 'connected') {
    const node = l.nodes.find((n) => n.id === props.nodeId);
    const reason = node ? nodeReason(node, l.log)?.text : undefined;
    return (
      <p class="notice notice-warn" role="status" data-testid="level-meters-empty">
        {t('levels_console_not_connected')}
        {reason ? `: ${reason}` : ''}
      </p>
    );
  }
  if (rows.length === 0) return <p class="muted" data-testid="level-meters-empty">{t('levels_waiting')}</p>;
  return (
    <div class="meters" data-testid="level-meters">
      {rows.map((m) => (
        <div class="meter-row" key={m.channel} data-channel={m.channel}>
          <div class="meter-label">
            <span class="mono">{m.channel}</span> {m.name} <span class="muted small">{m.mode}</span>
          </div>
          {(
            [
              ['L', m.left, m.peakLeft],
              ['R', m.right, m.peakRight],
            ] as const
          ).map(([side, level, peak]) => (
            <div class="meter" key={side} data-side={side}>
              <span class="meter-side muted small">{side}</span>
              <div class="meter-track">
                <div class="meter-bar" style={{ width: `${meterPercent(level)}%` }} />
                <div class="meter-peak" style={{ left: `${meterPercent(peak)}%` }} />
              </div>
              <span class="meter-db mono small">{dbText(level)}</span>
            </div>
          ))}
        </div>
      ))}
    </div>
  );
}
