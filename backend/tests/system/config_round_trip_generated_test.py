#!/usr/bin/env python3
"""What REST stores, the export carries and the import takes back, made from the input check table.

The table printer (TVQ_INPUT_CHECK_TABLE, the input-check-table tool) gives every record the
configuration file carries and what each member accepts. From it each member gets its edge
values: empty, the longest text (multi-byte characters at the very limit), a text of multi-byte
characters only, the control and bidi characters its kind takes, the smallest and largest
number, each switch text and each value of a member that takes a fixed set. The values a
member accepts are stored through REST (many in one record), exported, imported into the
service holding only other records (append: those stay) and then in its place (replace), and
each export is compared with the first. Every value the table refuses is refused by REST and
by the import, each naming the member; a member every stored record holds is refused by the
import when absent or null.

Only how REST sets a member is written here (which route, under which request member), and
the members no route sets; a member the table gains without a route fails the test.

Runs in a network namespace of its own with only loopback.
Usage: config_round_trip_generated_test.py <path of norvelcom-tolvareen-svc>"""
import copy
import json
import os
import shutil
import subprocess
import sys
import tempfile
import uuid

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import HANG_SECONDS, free_port, in_private_network, start_service, stop
from config_round_trip_table_test import FORMAT, export, send

MIXED = "é€🎧"  # two, three and four bytes
LARGE = 64 * 1024  # values past this get a record of their own: a REST body holds at most 8 MiB
IMPORT_BATCH_BYTES = 24 * 1024 * 1024
IMPORT_BATCH_ENTRIES = 20  # the import names at most 25 faults
REFUSED_SWITCH_TEXTS = ("off", "no", "maybe")
# The service says nothing while it takes in or builds a whole document of ~29 MB: alone a few
# seconds, but beside other suites on a loaded 2-core machine one import took 64 s. Only a hang
# is silent this long.
DOCUMENT_SECONDS = 5 * HANG_SECONDS


def new_id():
    return str(uuid.uuid4())


def fill(size, tail):
    """A text of exactly `size` bytes: ASCII, then as much of `tail` (repeated) as fits at its end."""
    text, used = "", 0
    while True:
        ch = tail[len(text) % len(tail)]
        n = len(ch.encode())
        if used + n > size:
            break
        text, used = text + ch, used + n
        if len(text) >= 4096:
            break
    return "x" * (size - used) + text


def multi_byte_only(size):
    """`size` bytes of multi-byte characters; the last bytes that no character fits are 'é' and ASCII."""
    text = MIXED * (size // 9)
    rest = size - len(text.encode())
    return text + "é" * (rest // 2) + "x" * (rest % 2)


ABSENT = object()  # an edge that leaves the member out of the entry


class Edge:
    def __init__(self, label, sent, exported=None, refused=False, import_only=False):
        self.label, self.sent, self.refused = label, sent, refused
        self.exported = sent if exported is None else exported
        self.import_only = import_only  # a route leaves a member it is not sent as it was


def absent_edges(member):
    """A member every stored record holds: an import entry without it, or with null, is refused."""
    if member.get("absent") != "refused":
        return []
    return [Edge("absent", ABSENT, refused=True, import_only=True),
            Edge("null", None, refused=True, import_only=True)]


def text_edges(member):
    """The edges of a free text member: accepted ones and refused ones."""
    limit, kind = member["maxBytes"], member["kind"]
    controls, out = member["controls"], []
    out.append(Edge("empty", "", refused=member["empty"] == "refused"))
    if kind == "cron":  # the scheduler's fields, apart by every separator the kind takes
        base = "0 6 * * 1-5"
        pad = (controls * limit)[: limit - len(base)]
        out += [Edge("longest", base + pad), Edge("past", base + pad + " ", refused=True),
                Edge("escape", base + "\x1b", refused=True)]
        return out
    prefix = "--" if kind == "code" else ""  # a Lua comment: code of a rule in mode "lua" compiles
    out.append(Edge("longest", prefix + fill(limit - len(prefix), MIXED)))
    if limit <= 8192:
        out.append(Edge("multi-byte-only", multi_byte_only(limit)))
    out.append(Edge("past", "x" * (limit + 1), refused=True))
    out.append(Edge("past-by-a-multi-byte-character", "x" * (limit - 1) + "é", refused=True))
    if controls == "any":
        out.append(Edge("control-characters", prefix + "[[a\tb\nc\r\x01\x7f\x00d]]"))
    else:
        out.append(Edge("control-character", "a\x1bb", refused=True))
        if controls:
            out.append(Edge("allowed-controls", "a" + controls + "b"))
    if "bidiRefused" in member:
        out.append(Edge("bidi", prefix + "[[a\u202eb]]" if prefix else "a\u202eb", refused=member["bidiRefused"]))
    if kind == "destination":
        code_limit = member["inlineScriptMaxBytes"]
        for script in member["inlineScriptPrefixes"]:
            out.append(Edge(f"inline-{script}longest", script + fill(code_limit - len(script), MIXED)))
            out.append(Edge(f"inline-{script}lines", script + "a\n\tb\r\n"))
        out.append(Edge("inline-past", member["inlineScriptPrefixes"][0] + "c" * code_limit, refused=True))
    return out


def edges(member):
    kind = member["kind"]
    if kind == "port":
        low, high = member["min"], member["max"]
        return [Edge("min", low), Edge("max", high), Edge("max-as-text", str(high), exported=high),
                Edge("below", low - 1, refused=True), Edge("above", high + 1, refused=True),
                Edge("flag", True, refused=True)]
    if kind == "switch":
        out = [Edge("flag-true", True), Edge("flag-false", False), Edge("number-0", 0, exported=False),
               Edge("number-2", 2, exported=True)]
        for meant, texts in ((True, member["switchTexts"]["on"]), (False, member["switchTexts"]["off"])):
            for text in texts:
                out.append(Edge(f"text-{text!r}", text, exported=meant))
                if text.upper() != text:
                    out.append(Edge(f"text-{text.upper()!r}", text.upper(), exported=meant))
        out += [Edge(f"text-{text}", text, refused=True) for text in REFUSED_SWITCH_TEXTS]
        return out
    if kind == "ruleMode":
        return ([Edge(f"value-{v}", v) for v in member["values"]] +
                [Edge("empty", "", exported=member["emptyStoredAs"]),
                 Edge("other-case", member["values"][2].capitalize(), refused=True),
                 Edge("unknown", "mode", refused=True)])
    if kind == "options":  # the node kind judges the content: the test kind takes none
        return [Edge("empty-object", {}, exported=None)]
    out = text_edges(member) + absent_edges(member)
    if "values" in member:  # a name read as one of a few values, any other text as the first
        other = member["otherTextsStoredAs"]
        for edge in out:
            if not edge.refused:
                edge.exported = edge.sent if edge.sent in member["values"] else other
        out += [Edge(f"value-{v}", v) for v in member["values"]]
    return out


# How REST sets each record's members. `base(i)` gives the members of record i that the edges
# do not set; `route` maps a member to the call that sets it when that is not the record's own.


class Kind:
    not_set = {}  # member: why no route sets it (the export carries the stored default)
    request_key = {}  # member: the member of the request that carries it

    def __init__(self, section):
        self.section = section


class Nodes(Kind):
    def base(self, i):
        return {"name": f"node-{i}", "ip": "127.0.0.1", "port": 9000}

    def store(self, port, members):
        body = {"type": "osc", **members}
        status, answer = send(port, "POST", "/api/nodes", body)
        return (answer["id"], None) if status == 201 else (None, answer.get("error"))



class DataPoints(Kind):
    route = "store"
    settings = ()

    def base(self, i):
        return {"name": f"{self.route}-{i}", "protocol": "udp", "ip": "127.0.0.1", "path": f"/{self.route}-{i}"}

    def store(self, port, members):
        made = {k: v for k, v in members.items() if k not in self.settings}
        status, answer = send(port, "POST", f"/api/store/{self.route}", made)
        if status != 200:
            return None, answer.get("error")
        made_id = answer["id"]
        for key in self.settings:
            if key not in members:
                continue
            if key == "logEnabled":
                call = ("/api/store/log", {"kind": "rule", "id": made_id, "enabled": members[key]})
            else:
                call = (f"/api/store/{key}", {"kind": "rule", "id": made_id, key: members[key]})
            status, answer = send(port, "POST", *call)
            if status != 200:  # "ok" false: the setting was so already
                return None, answer.get("error")
        return made_id, None



class Rules(DataPoints):
    route = "rule"
    settings = ("mode", "code", "active", "logEnabled")
    request_key = {"logEnabled": "enabled"}


class Tasks(Kind):
    def base(self, i):
        return {"name": f"task-{i}", "cron": "0 6 * * 1-5", "targetId": "group-1"}

    def store(self, port, members):
        status, answer = send(port, "POST", "/api/scheduled-tasks", self.base(0))
        assert status == 201, answer
        made = answer["id"]
        status, answer = send(port, "PUT", f"/api/scheduled-tasks/{made}", members)
        if status == 200:
            return made, None
        send(port, "DELETE", f"/api/scheduled-tasks/{made}")
        return None, answer.get("error")



class Groups(Kind):
    not_set = {"isDefault": "no route sets it; a group is made and changed without it"}

    def base(self, i):
        return {"name": f"group-{i}"}

    def store(self, port, members):
        status, answer = send(port, "POST", "/api/routing-groups", {"name": "made"})
        assert status == 201, answer
        made = answer["id"]
        status, answer = send(port, "PUT", f"/api/routing-groups/{made}", members)
        if status == 200:
            return made, None
        send(port, "DELETE", f"/api/routing-groups/{made}")
        return None, answer.get("error")



class Subs(Kind):
    """Subscriptions go in one group's "subs" list; a refused one in a group of its own."""

    def base(self, i):
        return {"kind": "dante", "rxDevice": f"rx-{i}", "rxChannel": f"{i}", "txDevice": "TX", "txChannel": "1"}

    def store_all(self, port, subs):
        status, group = send(port, "POST", "/api/routing-groups", {"name": "subscriptions"})
        assert status == 201, group
        status, answer = send(port, "PUT", f"/api/routing-groups/{group['id']}", {"subs": subs})
        assert status == 200, f"subs refused: {answer}"
        return group["id"]

    def store(self, port, members):
        status, group = send(port, "POST", "/api/routing-groups", {"name": "one subscription"})
        assert status == 201, group
        status, answer = send(port, "PUT", f"/api/routing-groups/{group['id']}", {"subs": [members]})
        send(port, "DELETE", f"/api/routing-groups/{group['id']}")
        return (group["id"], None) if status == 200 else (None, answer.get("error"))



class GlobalVars(Kind):
    def base(self, i):
        return {"name": f"var-{i}", "value": ""}

    def store(self, port, members, index=998):
        status, answer = send(port, "PUT", f"/api/vars/{index}", members)
        return (index, None) if status == 200 else (None, answer.get("error"))



KINDS = {"nodes": Nodes, "rules": Rules, "variables": DataPoints, "scheduledTasks": Tasks,
         "routingGroups": Groups, "routingGroups.subs": Subs, "globalVars": GlobalVars}


class Record:
    """One stored record: the members sent and what the export must show."""

    def __init__(self, section, members, expected, labels):
        self.section, self.members, self.expected, self.labels = section, members, expected, labels
        self.id = None


def plan(section, members):
    """The records of a section: record i holds edge i of each member (a large value alone in its
    record), and the refused edges one by one."""
    kind = KINDS[section](section)
    keys = [m["key"] for m in members]
    assert set(keys) >= set(kind.not_set), f"{section}: {set(kind.not_set) - set(keys)} not in the table"
    by_key = {m["key"]: [e for e in edges(m) if not e.refused] for m in members if m["key"] not in kind.not_set}
    refused = [(m["key"], e) for m in members if m["key"] not in kind.not_set for e in edges(m) if e.refused]
    small = {k: [e for e in v if len(json.dumps(e.sent)) <= LARGE] for k, v in by_key.items()}
    large = [(k, e) for k, v in by_key.items() for e in v if len(json.dumps(e.sent)) > LARGE]
    records = []
    rows = max(len(v) for v in small.values())
    for i in range(rows):
        sent, expected, labels = kind.base(len(records)), {}, []
        for key, values in small.items():
            if i < len(values):
                sent[key] = values[i].sent
                labels.append(f"{key}={values[i].label}")
        expected = {k: exported_of(by_key, k, v) for k, v in sent.items()}
        records.append(Record(section, sent, expected, labels))
    for key, edge in large:
        sent = {**kind.base(len(records)), key: edge.sent}
        expected = {k: exported_of(by_key, k, v) for k, v in sent.items()}
        records.append(Record(section, sent, expected, [f"{key}={edge.label}"]))
    return kind, records, refused


def exported_of(by_key, key, sent):
    for edge in by_key.get(key, []):
        if edge.sent == sent and type(edge.sent) is type(sent):
            return edge.exported
    return sent  # a base value


def entries_of(doc, section):
    """The section's entries by id (global variables by index)."""
    if section == "routingGroups.subs":
        return {(g["id"], s["rxDevice"], s["rxChannel"]): s for g in doc["routingGroups"] for s in g["subs"]}
    if section == "globalVars":
        return {e["index"]: e for e in doc["globalVars"]}
    return {e["id"]: e for e in doc[section]}


def check_stored(doc, kind, records):
    found = entries_of(doc, kind.section)
    for record in records:
        if record.id is None:
            continue
        entry = found.get(record.id)
        if kind.section == "globalVars" and not record.members.get("name") and not record.members.get("value"):
            assert entry is None, f"globalVars {record.id}: an empty slot is exported: {entry}"
            continue
        assert entry is not None, f"{kind.section} {record.labels}: not in the export"
        for key, value in record.expected.items():
            got = entry.get(key, {} if key == "options" else None)
            if value is None and key == "options":
                value = {}
            assert got == value, (f"{kind.section} {record.labels}: {key} exported as {str(got)[:80]!r}, "
                                  f"sent {str(record.members[key])[:80]!r}")
        for key in kind.not_set:
            assert key in entry, f"{kind.section}: {key} not exported"


def names_member(message, key, request_key):
    return message is not None and (f"{request_key} " in message or f"{request_key}+" in message or
                                    f"+{request_key}" in message or f"/{request_key}" in message or
                                    f"{request_key}/" in message or
                                    (key == "mode" and message.startswith("unknown mode")))


def refuse_by_rest(port, kind, refused):
    for key, edge in refused:
        if edge.import_only:
            continue
        request_key = kind.request_key.get(key, key)
        members = {**kind.base(900), key: edge.sent}
        made, message = kind.store(port, members)
        assert made is None, f"{kind.section}.{key} {edge.label}: stored"
        assert names_member(message, key, request_key), \
            f"{kind.section}.{key} {edge.label}: REST answered {str(message)[:200]!r}"


def with_edge(members, key, edge):
    out = {**members, key: edge.sent}
    if edge.sent is ABSENT:
        del out[key]
    return out


def import_entries(kind, key, edge, template):
    entry = copy.deepcopy(template)
    if kind.section == "routingGroups.subs":
        entry["id"] = new_id()
        entry["subs"] = [with_edge(entry["subs"][0], key, edge)]
        return "routingGroups", entry, f'.subs[0]: "{key}"'
    if "id" in entry:
        entry["id"] = new_id()
    entry = with_edge(entry, key, edge)
    return kind.section, entry, "unknown mode" if key == "mode" else f'"{key}"'


def refuse_by_import(port, plans, exported):
    """Each refused value in an import entry: the import refuses it naming the member, and the
    configuration stays as it was."""
    faults = []
    for kind, records, refused in plans:
        template = exported_template(exported, kind, records)
        for key, edge in refused:
            section, entry, named = import_entries(kind, key, edge, template)
            faults.append((section, entry, named, f"{kind.section}.{key} {edge.label}"))
    batch, size = [], 0
    for fault in faults + [None]:
        grows = 0 if fault is None else len(json.dumps(fault[1]))
        if batch and (fault is None or len(batch) == IMPORT_BATCH_ENTRIES or size + grows > IMPORT_BATCH_BYTES):
            sections = {}
            for section, entry, _, _ in batch:
                sections.setdefault(section, []).append(entry)
            status, report = send(port, "POST", "/api/config/import",
                                  {"mode": "append", "config": {**FORMAT, **sections}}, timeout=DOCUMENT_SECONDS)
            assert status == 400, f"import of refused values answered {status}: {str(report)[:300]}"
            errors = report.get("errors") or [report.get("error")]
            place = {}
            for section, entry, named, label in batch:
                index = place.setdefault(section, 0)
                place[section] += 1
                expected = f"{section}[{index}]" + ("" if named.startswith(".") else ": ") + named
                assert any(e.startswith(expected) for e in errors), f"{label}: no {expected!r} in {errors}"
            batch, size = [], 0
        if fault is not None:
            batch.append(fault)
            size += grows


def exported_template(doc, kind, records):
    """An exported entry of the section whose members are all the base's (or the first)."""
    if kind.section == "routingGroups.subs":
        group = next(g for g in doc["routingGroups"] if g["subs"])
        return {**group, "subs": [group["subs"][0]]}
    entries = entries_of(doc, kind.section)
    for record in records:
        if record.id in entries:
            return entries[record.id]
    raise AssertionError(f"{kind.section}: nothing exported")


def filler():
    """Records the service holds before the export is appended: they stay."""
    return {**FORMAT,
            "nodes": [{"id": new_id(), "type": "osc", "name": "filler", "ip": "127.0.0.1", "port": 9001}],
            "rules": [{"id": new_id(), "name": "filler", "protocol": "udp", "ip": "127.0.0.1", "path": "/filler",
                       "value": "", "destination": "", "mode": "1:1", "code": "", "active": False,
                       "logEnabled": False}],
            "variables": [{"id": new_id(), "name": "filler", "protocol": "udp", "ip": "127.0.0.1",
                           "path": "/filler", "value": "f", "variable": ""}],
            "scheduledTasks": [{"id": new_id(), "name": "filler", "enabled": True, "logEnabled": False,
                                "cron": "0 6 * * *", "action": "routing-group", "targetId": "g", "payload": ""}],
            "routingGroups": [{"id": new_id(), "name": "filler", "description": "", "isDefault": False,
                               "logEnabled": False, "subs": [{"kind": "dante", "rxDevice": "F", "rxChannel": "1",
                                                              "txDevice": "", "txChannel": ""}]}],
            "globalVars": [{"index": 999, "name": "filler", "value": "f"}]}


SECTIONS = ("nodes", "rules", "variables", "scheduledTasks", "routingGroups", "globalVars")


def comparable(doc):
    out = {k: v for k, v in doc.items() if k != "exportedAt"}
    for section in SECTIONS:
        out[section] = sorted(doc[section], key=lambda e: str(e.get("id", e.get("index"))))
    return out


def imported(port, mode, config):
    status, report = send(port, "POST", "/api/config/import", {"mode": mode, "config": config},
                          timeout=DOCUMENT_SECONDS)
    assert status == 200 and report.get("ok"), f"{mode} import refused: {str(report)[:500]}"
    assert report["skipped"] == [], f"{mode} import skipped: {report['skipped']}"
    return report


def main():
    service = os.path.abspath(sys.argv[1])
    outer = in_private_network()
    if outer is not None:
        return outer
    printer = os.environ.get("TVQ_INPUT_CHECK_TABLE") or os.path.join(os.path.dirname(service), "backend", "tests",
                                                                      "input-check-table")
    table = json.loads(subprocess.run([printer], check=True, capture_output=True, timeout=HANG_SECONDS).stdout)
    assert {r["section"] for r in table["records"]} == set(KINDS), f"record kinds: {table['records']}"
    tmp = tempfile.mkdtemp(prefix="tvq-trip-gen-")
    proc = None
    try:
        port = free_port()
        proc = start_service(service, tmp, port)
        plans = [plan(r["section"], r["members"]) for r in table["records"]]
        for kind, records, refused in plans:
            if isinstance(kind, Subs):
                group = kind.store_all(port, [r.members for r in records])
                for record in records:
                    record.id = (group, record.members["rxDevice"], record.members["rxChannel"])
            else:
                for index, record in enumerate(records):
                    extra = {"index": index} if isinstance(kind, GlobalVars) else {}
                    record.id, message = kind.store(port, record.members, **extra)
                    assert message is None, f"{kind.section} {record.labels}: REST refused: {message}"
            refuse_by_rest(port, kind, refused)
        first = export(port, DOCUMENT_SECONDS)
        for kind, records, _ in plans:
            check_stored(first, kind, records)
        empty_crons = [t["name"] for t in first["scheduledTasks"] if t["cron"] == ""]
        warned = [f'task "{name}" never fires: its cron is empty' for name in empty_crons]
        assert warned, "no task with an empty cron was stored"

        # Into a service holding other records: they stay beside the appended ones.
        others = filler()
        imported(port, "replace", others)
        report = imported(port, "append", first)
        assert all(w in report["warnings"] for w in warned), f"warnings: {report['warnings']}"
        appended = export(port, DOCUMENT_SECONDS)
        for section in SECTIONS:
            for key, entry in entries_of(first, section).items():
                assert entries_of(appended, section).get(key) == entry, f"{section} {key}: appended otherwise"
            for key, entry in entries_of(others, section).items():
                assert key in entries_of(appended, section), f"{section} {key}: the append dropped it"
        # In its place: the same document again.
        report = imported(port, "replace", first)
        assert all(w in report["warnings"] for w in warned), f"warnings: {report['warnings']}"
        assert comparable(export(port, DOCUMENT_SECONDS)) == comparable(first), "the export of the replace differs"

        refuse_by_import(port, plans, first)
        assert comparable(export(port, DOCUMENT_SECONDS)) == comparable(first), "a refused import changed the configuration"
        # What was stored is read back whole after a restart (zero bytes in values included).
        stop(proc)
        proc = start_service(service, tmp, port)
        assert comparable(export(port, DOCUMENT_SECONDS)) == comparable(first), "the export after a restart differs"
        for kind, records, refused in plans:
            values = sum(len(r.labels) for r in records)
            print(f"{kind.section}: {values} values in {len(records)} records stored and round, "
                  f"{len(refused)} refused by both")
        return 0
    finally:
        stop(proc)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
