"""A device that answers its check but never its writes, beside a healthy device on one source
(a row of late_answers_table_test).

One UDP source writes each value to an HTTP device that answers `GET /` (the node's check) in
0.05 s and holds every write far past the 5 s deadline, and then to a healthy device, once a
second. The healthy device's writes lag at most two deadlines at every firing, the half-silent
device's writes are refused with the reason once it is failing, and once it answers its writes
again it is written again within seconds. TVQ_HALF_SILENT_FIRINGS gives the firings (20 here,
30 for the full figures)."""
import os
import time

from late_answers import DEADLINE, ONSET_MARGIN, WRITTEN_AGAIN_BOUND, RecordingDevice, Row, Sources, fire_beside, \
    rejected
from running_service import HANG_SECONDS, service_output

FIRINGS = int(os.environ.get("TVQ_HALF_SILENT_FIRINGS", "20"))


def refusal_lines(svc):
    """The log's lines of writes refused because their device is failing (with the reason)."""
    return [line for line in service_output(svc).splitlines() if "the device is failing: " in line]


def half_silent_row(rate=1.0, count=FIRINGS):
    """One source whose rules write to the half-silent and a healthy device at `rate` a second."""
    def run(port, tmp, row):
        half = RecordingDevice()
        healthy = RecordingDevice(answer=0.0)
        sources = Sources(port, 1)
        try:
            half.hold_writes()
            half_node, firings = fire_beside(port, row, sources, healthy, half.port, "half-silent", rate, count)
            lags = [lag for _, lag in firings]
            refused = refusal_lines(row.svc)  # the healthy device is never failing
            waited = rejected(row.svc, half_node) - len(refused)

            # The device answers its writes again: a value a second until one arrives.
            half.answer_writes()
            answers_at = time.monotonic()
            again = None
            n = 0
            while again is None:
                if time.monotonic() - answers_at > HANG_SECONDS:
                    raise AssertionError("the device answers its writes again but is never written again")
                sources.send(0, f"again{n}")
                n += 1
                until = time.monotonic() + 1 / rate
                while again is None and time.monotonic() < until:
                    arrived = [t for t in (half.arrived_at(f"again{i}") for i in range(n)) if t]
                    if arrived:
                        again = min(arrived) - answers_at
                    time.sleep(0.05)
            row.figures = (f"healthy lag per firing {' '.join(f'{lag:.1f}' for lag in lags)} s (at most "
                           f"{max(lags):.2f} s, {max(lags) / DEADLINE:.2f} deadlines); half-silent: {waited} writes "
                           f"waited, {len(refused)} refused with the reason; written again {again:.2f} s after it "
                           f"answers again")
            if max(lags) > 2 * DEADLINE + ONSET_MARGIN:
                row.problems.append(f"the healthy writes lagged {max(lags):.2f} s")
            if not refused:
                row.problems.append("no write to the half-silent device was refused as failing")
            elif "no answer within" not in refused[0]:
                row.problems.append(f"a refusal without the device's reason: {refused[0][-300:]}")
            if again > WRITTEN_AGAIN_BOUND:
                row.problems.append(f"written again only {again:.2f} s after it answers again")
        finally:
            sources.close()
            healthy.close()
            half.close()
    return Row(f"a source's rules to a device answering only its check and a healthy one at {rate:g}/s"), run
